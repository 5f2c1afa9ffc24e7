// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LogModel.h"
#include "tools/FormState.h"
#include "ui/Language.h"
#include "ui/SerialPanel.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QTabWidget;

namespace torvane {

class CommandButtons;
class CommandListPanel;
class CommPort;
class LinkSession;
class MonitorPage;
class PollLink;
class ReplyView;
class ScreenPacer;
class SessionTools;
class TopRows;
class TransmitQueue;
struct Frame;
struct ReplyDecoding;

// The workbench's one window: it assembles the pages and panels and holds the state they
// share. The serial panel owns the port and its LinkSession; the window shows the session.
class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);
    explicit FrmMain(SerialDeviceSource devices, QWidget* parent = nullptr);
    ~FrmMain() override;

    // The one road to the line (LinkSession::send): maps in PLC mode, queues, logs and counts
    // once written. Frames are dropped while the port is closed. An unlogged frame (a poll
    // query) is counted but kept out of the send log.
    void SendComm(const QByteArray& frame, bool logged = true);
    // Shows one whole reply the session has logged and decoded: values, texts and lamps (at
    // the screen's pace, see screenPacer()).
    qint16 CommRec(const QByteArray& chunk, const ReplyDecoding& decoding, const Frame& reply);
    // Bytes from the serial port, handed to the session to be gathered into replies. The
    // port hands them over itself (SerialPanel); this is for callers holding bytes.
    void MSComm1_OnComm(const QByteArray& bytes);

    FormState& state() { return m_state; }
    LinkSession& session() { return *m_session; }
    CommPort& port() { return m_serial->port(); }
    SerialPanel& serialPanel() { return *m_serial; }
    TransmitQueue& transmitQueue();
    LogModel& receiveLog();
    LogModel& sendLog();
    SessionTools& sessionTools() { return *m_sessionTools; }
    // Replies reach boxes, lamps, counters and log panes through it, at the screen's pace;
    // apply() shows what is pending now.
    ScreenPacer& screenPacer() { return *m_pacer; }

    // Says what went wrong in the status bar.
    void showProblem(const QString& text);

    // Sizes the window for every panel of the main page, within `available` (a screen's
    // available area, frame included) and moves it inside; what does not fit scrolls.
    void fitInto(const QRect& available);

    // A control of the window by its documented name.
    template <typename T> T* control(const QString& name) const {
        return findChild<T*>(name, Qt::FindChildrenRecursively);
    }

protected:
    // A changed command list that was never saved is not lost without a question.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildMainPage();
    // Marked sources: the block's title and the spoken names of its counter and clear button.
    struct LogCaptions {
        const char* title;
        const char* counterSpokenName;
        const char* clearSpokenName;
    };
    QWidget* buildLogBlock(const LogCaptions& captions, const QString& titleName,
                           const QString& counterName, const QString& clearName,
                           const QString& paneName, LogModel& model);
    QWidget* buildMonitorPage();
    void wireWindow();
    // Keys that work from anywhere in the window: Esc stop, F2 port, Ctrl+L clear logs,
    // Ctrl+F find in a log.
    void wireShortcuts();

    // Switches the window's language at once and keeps the choice in the selector.
    void chooseLanguage(UiLanguage language);

    FormState m_state;
    SerialPanel* m_serial = nullptr;
    LinkSession* m_session = nullptr;
    CommandButtons* m_commands = nullptr;
    SessionTools* m_sessionTools = nullptr;
    ScreenPacer* m_pacer = nullptr;
    MonitorPage* m_monitor = nullptr;
    PollLink* m_pollLink = nullptr;
    QWidget* m_mainPage = nullptr;
    QTabWidget* m_tabs = nullptr;
    TopRows* m_topRows = nullptr;
    CommandListPanel* m_listPanel = nullptr;
    std::unique_ptr<ReplyView> m_replies;
};

} // namespace torvane
