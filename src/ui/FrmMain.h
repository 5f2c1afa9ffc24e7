#pragma once

#include "link/LogModel.h"
#include "link/ReplyGatherer.h"
#include "serial/DeviceWatcher.h"
#include "serial/PortResolver.h"
#include "tools/FormState.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class CommandButtons;
class CommandListPanel;
class CommPort;
class MonitorPage;
class TransmitQueue;
struct Transmission;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// Where the serial devices come from: the watcher says when to look again, listDevices what
// is present, stableLinkDir how people know the adapters. Tests put fakes here.
struct SerialDeviceSource {
    std::unique_ptr<DeviceWatcher> watcher;
    std::function<QStringList()> listDevices;
    QString stableLinkDir;

    static SerialDeviceSource system();
};

// The workbench's one window: pages, the controls that belong to no panel, the serial port
// and the state the panels share.
class FrmMain : public QMainWindow, public FormState {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);
    explicit FrmMain(SerialDeviceSource devices, QWidget* parent = nullptr);
    ~FrmMain() override;

    // The one road to the line: queues the frame (mapped in PLC mode) towards the port; it is
    // logged and counted when the port has written it. A stop jumps the queue, dropping what
    // waits. Frames are dropped while the port is closed. An unlogged frame (a poll query)
    // is counted but kept out of the send log; while polling, other frames wait for the
    // query in flight to end.
    void SendComm(const QByteArray& frame, bool logged = true);
    // Handles one whole reply: its plain-language line, decoded values and lamps, its dumps
    // in the receive log and its count in Label45.
    qint16 CommRec(const QByteArray& chunk);

    CommPort& port() { return *m_port; }
    TransmitQueue& transmitQueue() { return *m_transmit; }
    LogModel& receiveLog() { return m_receiveLog; }
    LogModel& sendLog() { return m_sendLog; }

    // Says what went wrong in the status bar.
    void showProblem(const QString& text);

    // A control of the window by its documented name.
    template <typename T> T* control(const QString& name) const {
        return findChild<T*>(name, Qt::FindChildrenRecursively);
    }

private:
    QWidget* buildMainPage();
    QWidget* buildTopRows();
    QGroupBox* buildSerialPanel();
    QWidget* buildLogBlock(const QString& title, const QString& titleName,
                           const QString& counterName, const QString& clearName,
                           const QString& paneName, LogModel& model);
    QWidget* buildInformationPage(int page);
    QWidget* buildProtocolPage();
    QWidget* buildMonitorPage();
    void wireWindow();

    void onModeTextChanged(const QString& text);
    void onPlcModeToggled(bool on);
    void MSComm1_OnComm(const QByteArray& bytes);
    QWidget* replyTarget(const char* name);
    void onWritten(const Transmission& transmission);
    void noteDropped(int frames);
    void onOpenClicked();
    void onCloseClicked();
    void onPortLost(const QString& message);
    void setPanelOpen(bool open);
    void rescanDevices();
    PortResolver portResolver() const;
    void refreshPortDevice();

    CommPort* m_port = nullptr;
    TransmitQueue* m_transmit = nullptr;
    CommandListPanel* m_listPanel = nullptr;
    CommandButtons* m_commands = nullptr;
    MonitorPage* m_monitor = nullptr;
    QWidget* m_mainPage = nullptr;
    LogModel m_receiveLog;
    LogModel m_sendLog;
    ReplyGatherer m_gatherer;
    SerialDeviceSource m_devices;
    QStringList m_presentDevices;
    PortResolver::StableLinks m_stableLinks;
    QHash<const char*, QWidget*> m_replyTargets;
};
