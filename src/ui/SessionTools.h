// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/CaptureFile.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QWidget;

namespace torvane {

class LogModel;
struct Transmission;

// What keeps a session beyond the panes: the time in front of each log entry ("时间戳"),
// the capture of every frame to a CSV file ("记录到文件…") with its state in the status bar,
// with an optional size limit per file and the number of files kept, and saving the logs as
// they stand ("保存日志…").
class SessionTools : public QObject {
    Q_OBJECT
public:
    // Asks for a file name to write; the empty text means cancelled.
    using AskFileName = std::function<QString(const QString& title, const QString& filter)>;
    using Report = std::function<void(const QString& message)>;

    SessionTools(LogModel& receiveLog, LogModel& sendLog, QStatusBar& statusBar, Report report,
                 QWidget* parent);

    // The rows above the logs: the time stamp box and "保存日志…"; the capture button with its
    // size limit and number of files kept.
    QWidget* buildRow();
    // Replaces the file dialogs (tests answer them without a display).
    void setFileNameAsker(AskFileName ask) { m_askFileName = std::move(ask); }
    CaptureFile& capture() { return m_capture; }

    // A frame handed to the port at `at` reached the driver and has just been logged in the
    // send log.
    void frameSent(const Transmission& transmission, const QString& port, qint64 at);
    // A reply whose first byte was read at `at` has just been logged in the receive log;
    // `captureLine` is its untranslated line.
    void replyReceived(const Frame& reply, const QString& captureLine, bool plcMode,
                       const QString& port, qint64 at);

    // Writes the receive and send logs (or only `only`) to a file the user names.
    void saveLogs(const LogModel* only = nullptr);

private:
    void stamp(LogModel& log, qint64 at);
    void onCaptureClicked();
    void onCaptureFailed(const QString& message);
    void showCaptureState();

    LogModel& m_receiveLog;
    LogModel& m_sendLog;
    QStatusBar& m_statusBar;
    Report m_report;
    QWidget* m_parent;
    AskFileName m_askFileName;
    CaptureFile m_capture;
    QCheckBox* m_timestamps = nullptr;
    QPushButton* m_captureButton = nullptr;
    QSpinBox* m_captureLimit = nullptr;
    QSpinBox* m_captureFiles = nullptr;
    QLabel* m_captureState = nullptr;
    QTimer m_stateRefresh;
};

} // namespace torvane
