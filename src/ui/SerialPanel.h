// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/DeviceWatcher.h"
#include "serial/PortResolver.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace torvane {

class CommPort;
class LinkSession;
class Reconnector;

// Where the serial devices come from: the watcher says when to look again, listDevices what
// is present, stableLinkDir how people know the adapters. Tests put fakes here.
struct SerialDeviceSource {
    std::unique_ptr<DeviceWatcher> watcher;
    std::function<QStringList()> listDevices;
    QString stableLinkDir;

    static SerialDeviceSource system();
};

// The serial settings panel ("串口设置") and the life of the window's one port: opening and
// closing, the device each COMn stands for, loss and reconnection, and the line events noted
// in both logs. It holds the port and the link session over it; received bytes go from the
// port straight to the session.
class SerialPanel : public QObject {
    Q_OBJECT
public:
    SerialPanel(SerialDeviceSource devices, QStatusBar& status, QObject* parent = nullptr);
    ~SerialPanel() override;

    CommPort& port() { return *m_port; }
    const CommPort& port() const { return *m_port; }
    LinkSession& session() { return *m_session; }

    // The panel's frame (Frame4) with its controls, made once.
    QGroupBox* buildFrame();
    // Opens the port when it is closed, closes it when it is open: the buttons' own clicks.
    void openOrClose();
    // The device a port name ("COM3") stands for now, or an empty text.
    QString deviceForPort(const QString& portName) const;
    // Where a line event ("串口已断开") is written: by default on top of both logs.
    using LineEventWriter = std::function<void(const QString& line)>;
    void setLineEventWriter(LineEventWriter writer) { m_writeLineEvent = std::move(writer); }

Q_SIGNALS:
    // The port was opened, by the user or by reconnection.
    void opened();
    // The port was closed by the user or lost.
    void closed();

private:
    void onOpenClicked();
    void onCloseClicked();
    void onPortLost(const QString& message);
    void onReconnected();
    void onDeviceChanged(const QString& device);
    void portOpened();
    void noteLineEvent(const QString& what);
    void setPanelOpen(bool open);
    void rescanDevices();
    PortResolver portResolver() const;
    void refreshPortDevice();
    void showProblem(const QString& text);
    // A line of this panel's own, shown again in the new language after a switch.
    void showLine(std::function<QString()> render);
    QWidget* dialogParent() const;

    QStatusBar& m_status;
    SerialDeviceSource m_devices;
    QStringList m_presentDevices;
    PortResolver::StableLinks m_stableLinks;
    CommPort* m_port = nullptr;
    LinkSession* m_session = nullptr;
    Reconnector* m_reconnector = nullptr;
    QGroupBox* m_frame = nullptr;
    QComboBox* m_combo1 = nullptr;      // port number
    QComboBox* m_combo2 = nullptr;      // speed
    QLabel* m_portDevice = nullptr;     // PortDeviceLabel
    QPushButton* m_command32 = nullptr; // open
    QPushButton* m_command33 = nullptr; // close
    QCheckBox* m_checkReconnect = nullptr;
    LineEventWriter m_writeLineEvent;
};

} // namespace torvane
