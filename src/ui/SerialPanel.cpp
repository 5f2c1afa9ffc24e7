// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SerialPanel.h"

#include "link/LinkSession.h"
#include "serial/CommPort.h"
#include "serial/Reconnector.h"
#include "ui/CombinedLog.h"
#include "ui/Language.h"
#include "ui/StatusLine.h"
#include "ui/widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStatusBar>
#include <QTime>

namespace torvane {

namespace {

// Looks up an environment variable given as a QString. It is converted to Latin-1 because
// qEnvironmentVariable takes a char pointer, and the result is empty when the variable is unset.
// portResolver passes it to PortResolver as its lookup.
QString environmentValue(const QString& name) {
    return qEnvironmentVariable(name.toLatin1().constData());
}

} // namespace

// Builds the real device source from three parts: a watcher of serial devices that also watches
// each TORVANE_COMn path, a lister that asks Qt for the present ports on every call, and
// /dev/serial/by-id as the directory of stable links.
SerialDeviceSource SerialDeviceSource::system() {
    std::unique_ptr<DeviceWatcher> watcher = watchSerialDevices();
    // A TORVANE_COMn link may live outside /dev; its coming and going is seen there.
    for (int n = 1; n <= 9; ++n) {
        if (const QString path = environmentValue(QStringLiteral("TORVANE_COM%1").arg(n));
            !path.isEmpty()) {
            watcher->watchName(path);
        }
    }
    // The lister is a function rather than a list, so each rescanDevices gets the ports present at
    // that moment.
    return {std::move(watcher),
            [] {
                QStringList devices;
                for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
                    devices << info.systemLocation();
                }
                return devices;
            },
            QStringLiteral("/dev/serial/by-id")};
}

// Construction order matters. The port comes first, then the session over it, then the panel's
// rescan on watcher changes, and only then the reconnector, which listens to the same watcher. The
// signals that tie them together are connected last.
SerialPanel::SerialPanel(SerialDeviceSource devices, QStatusBar& status, QObject* parent)
    : QObject(parent), m_status(status), m_devices(std::move(devices)) {
    setObjectName(QStringLiteral("SerialPanel"));
    // CommPort gets a function from a port number to a device path. Each call rescans and then
    // resolves with a PortResolver built from that fresh scan.
    m_port = new CommPort(
        [this](int portNumber) {
            // Opening is rare: look once more in case a change went unnoticed.
            rescanDevices();
            return portResolver().deviceFor(portNumber);
        },
        this);
    m_port->serialPort().setObjectName(QStringLiteral("MSComm1"));
    m_session = new LinkSession(*m_port, this);
    // Holding starts on, in step with the reconnect checkbox, which buildFrame checks by default
    // and whose toggle handler changes both together.
    m_session->setHoldWhileAway(true);
    // Before the reconnector's: a device that comes back is judged against the list of now.
    connect(m_devices.watcher.get(), &DeviceWatcher::devicesChanged, this,
            &SerialPanel::rescanDevices);
    // The reconnector reopens through m_port->reopen and compares devices by USB identity. It
    // reports back through reconnected, reopenFailed and deviceChanged, handled below.
    m_reconnector = new Reconnector(
        *m_devices.watcher, [this](const QString& device) { return m_port->reopen(device); },
        DeviceIdentity::usbIdentityOf, this);

    connect(m_port, &CommPort::portLost, this, &SerialPanel::onPortLost);
    connect(m_reconnector, &Reconnector::reconnected, this, &SerialPanel::onReconnected);
    connect(m_reconnector, &Reconnector::reopenFailed, this, &SerialPanel::showProblem);
    connect(m_reconnector, &Reconnector::deviceChanged, this, &SerialPanel::onDeviceChanged);
    // The status lines are passed as functions so that showLine can render them again later.
    connect(m_session, &LinkSession::sentWhileAway, this, [this] {
        showLine([] { return tr("串口已断开，命令未发送：等待设备重新接入后自动重连"); });
    });
    connect(m_session, &LinkSession::sentWhileClosed, this,
            [this] { showLine([] { return tr("串口未打开，命令未发送"); }); });
    // A network port that reconnects by itself is reported to the reconnector. A change in the
    // server's answer refreshes the device label, which shows that answer.
    connect(&m_port->networkPort(), &NetworkPort::reconnected, m_reconnector,
            &Reconnector::networkReturned);
    connect(&m_port->networkPort(), &NetworkPort::answerChanged, this,
            &SerialPanel::refreshPortDevice);
    connect(m_port, &CommPort::bytesArrived, m_session, &LinkSession::receive);
    // Bytes may gather in a flood only between whole replies, where no silence is measured.
    m_port->setReadsMayWait([this] { return !m_session->gatherer().holdsBytes(); });
}

SerialPanel::~SerialPanel() = default;

// Creates the selectors, buttons and label that setPanelOpen, refreshPortDevice, onOpenClicked and
// dialogParent read. Those controls exist only after this call.
QGroupBox* SerialPanel::buildFrame() {
    m_frame = makeFrame(QStringLiteral("Frame4"), QT_TRANSLATE_NOOP("Workbench", "串口设置"));
    auto* grid = new QGridLayout(m_frame);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);

    // COM1 to COM9, the same numbers system() looks up as TORVANE_COM1 to TORVANE_COM9.
    QStringList ports;
    for (int n = 1; n <= 9; ++n) {
        ports << QStringLiteral("COM%1").arg(n);
    }
    auto* label8 = makeLabel(QStringLiteral("Label8"), QT_TRANSLATE_NOOP("Workbench", "串口号："));
    m_combo1 = makeCombo(QStringLiteral("Combo1"), ports, QStringLiteral("COM1"));
    // Starts empty. Its text comes from refreshPortDevice, which is bound to it below through
    // bindText.
    m_portDevice = makeLabel(QStringLiteral("PortDeviceLabel"), QString());
    m_portDevice->setMinimumWidth(90);
    // An adapter's name with its serial number is long: wrap it into the row below.
    m_portDevice->setWordWrap(true);
    bindText(m_portDevice, [this] { refreshPortDevice(); });
    auto* label9 = makeLabel(QStringLiteral("Label9"), QT_TRANSLATE_NOOP("Workbench", "波特率："));
    // The chosen speed becomes the first field of the settings text in onOpenClicked. For example,
    // 9600 gives "9600,n,8,1".
    m_combo2 = makeCombo(QStringLiteral("Combo2"),
                         {QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                          QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                          QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                          QStringLiteral("56000"), QStringLiteral("57600"),
                          QStringLiteral("115200"), QStringLiteral("128000")},
                         QStringLiteral("9600"));
    labelFor(label8, m_combo1);
    labelFor(label9, m_combo2);
    auto* label10 = makeLabel(QStringLiteral("Label10"),
                              QT_TRANSLATE_NOOP("Workbench", "起始/终止位为1,无硬件奇偶校验"));
    m_command32 = makeButton(QStringLiteral("Command32"), QT_TRANSLATE_NOOP("Workbench", "打开"));
    m_command33 = makeButton(QStringLiteral("Command33"), QT_TRANSLATE_NOOP("Workbench", "关闭"));
    // Only Open is usable while the port is closed. setPanelOpen swaps the two buttons' states
    // from here on.
    m_command33->setEnabled(false);
    m_command32->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    m_command33->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    bindToolTip(m_command32, QT_TRANSLATE_NOOP("Workbench", "打开串口（F2 或 Alt+O）"));
    bindToolTip(m_command33, QT_TRANSLATE_NOOP("Workbench", "关闭串口（F2 或 Alt+C）"));
    m_checkReconnect = new QCheckBox;
    m_checkReconnect->setObjectName(QStringLiteral("CheckReconnect"));
    bindCaption(m_checkReconnect, QT_TRANSLATE_NOOP("Workbench", "自动重连"));
    // Checked by default, matching the session's hold set in the constructor and the network retry
    // set below.
    m_checkReconnect->setChecked(true);

    grid->addWidget(label8, 0, 0);
    grid->addWidget(m_combo1, 0, 1);
    // Spans rows 0 and 1 of column 2, so a wrapped device name uses the space beside the speed
    // row.
    grid->addWidget(m_portDevice, 0, 2, 2, 1);
    grid->addWidget(label9, 1, 0);
    grid->addWidget(m_combo2, 1, 1);
    grid->addWidget(label10, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_command32);
    buttons->addWidget(m_command33);
    buttons->addWidget(m_checkReconnect);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(m_command32, &QPushButton::clicked, this, &SerialPanel::onOpenClicked);
    connect(m_command33, &QPushButton::clicked, this, &SerialPanel::onCloseClicked);
    // A network port tries its server again by itself, while reconnection is wanted.
    m_port->networkPort().setRetry(m_checkReconnect->isChecked());
    // Keeps three settings in step with the box: network retry, the reconnector, and the session's
    // holding while the port is away.
    connect(m_checkReconnect, &QCheckBox::toggled, this, [this](bool on) {
        m_port->networkPort().setRetry(on);
        m_reconnector->setEnabled(on);
        // Without reconnection a paused run goes on as with any closed port.
        m_session->setHoldWhileAway(on);
    });
    // Choosing another port number shows the device it stands for. refreshPortDevice ignores the
    // selector while the port is open.
    connect(m_combo1, &QComboBox::currentTextChanged, this, &SerialPanel::refreshPortDevice);
    // Adapters come and go; look again only when the system says so (connected above).
    rescanDevices();
    return m_frame;
}

void SerialPanel::openOrClose() {
    (m_port->isOpen() ? m_command33 : m_command32)->click();
}

QWidget* SerialPanel::dialogParent() const {
    // Uses m_frame, so this needs buildFrame to have run.
    return m_frame->window();
}

void SerialPanel::showProblem(const QString& text) {
    // A plain status message. Unlike showLine, it is not rendered again later.
    m_status.showMessage(text);
}

void SerialPanel::showLine(std::function<QString()> render) {
    showStatus(m_status, std::move(render));
}

void SerialPanel::onOpenClicked() {
    // The settings are always the chosen speed followed by ",n,8,1". A port that is already open
    // is closed before the selected one is tried.
    QString settings = m_combo2->currentText() + QStringLiteral(",n,8,1");
    m_port->close();
    // portNumberFromName gives 0 for a name it cannot read, which is refused here. "COM3", for
    // example, gives 3.
    const int number = PortResolver::portNumberFromName(m_combo1->currentText());
    if (number == 0) {
        m_port->close();
        QMessageBox::information(dialogParent(), QString(), tr("请选择正确的串口名"));
        return;
    }
    qint16 portNumber = static_cast<qint16>(number);
    // OpenCommPort returns an empty text on success and a description of the problem otherwise.
    const QString problem = m_port->OpenCommPort(portNumber, settings);
    if (!problem.isEmpty()) {
        // The panel stays Closed: a port that did not open must not look open.
        showProblem(problem);
        QMessageBox::warning(dialogParent(), tr("串口设置"), problem);
        return;
    }
    // The port, device and settings are captured by value, so later renderings show the port as it
    // was opened.
    showLine([portNumber, device = m_port->deviceName(), settings] {
        return tr("已打开 COM%1（%2），%3").arg(portNumber).arg(device, settings);
    });
    // The reconnector is given the port's lasting name and the device now in use, which lets it
    // recognise the same device when it comes back.
    m_reconnector->portOpened(portResolver().lastingNameFor(portNumber), m_port->deviceName());
    portOpened();
}

// Shared by the user's open and by reconnection. The session is told first, then the controls are
// locked, then listeners get opened.
void SerialPanel::portOpened() {
    m_session->portOpened();
    setPanelOpen(true);
    Q_EMIT opened();
}

void SerialPanel::onReconnected() {
    // The selectors show what is open again, whatever was picked meanwhile.
    m_combo1->setEditText(m_port->portName());
    // Takes the speed from the port's settings. For example, "9600,n,8,1" gives "9600".
    m_combo2->setEditText(m_port->settings().section(u',', 0, 0));
    // The devices were listed for the change that brought the device back.
    refreshPortDevice();
    noteLineEvent(tr("串口已重新连接"));
    showLine(
        [name = m_port->portName(), device = m_port->deviceName(), settings = m_port->settings()] {
            return tr("串口已重新连接：%1（%2），%3").arg(name, device, settings);
        });
    portOpened();
}

void SerialPanel::onDeviceChanged(const QString& device) {
    // A different device appeared where the lost one was. Nothing is reopened. The event is noted
    // in the logs, and the status line names the lasting port and describes the newcomer.
    noteLineEvent(tr("设备已更换，未重新打开"));
    showLine([name = m_reconnector->lastingName(), other = portResolver().describe(device)] {
        return tr("设备已更换，未重新打开：%1 现在是另一个设备（%2）。"
                  "原设备接回后自动重新连接；要使用这个设备，请确认后手动打开串口。")
            .arg(name, other);
    });
}

void SerialPanel::noteLineEvent(const QString& what) {
    // Builds one line of the form "hh:mm:ss what" ending in "\n\r", for example "12:00:00 串口已断开".
    // It goes to the writer set by setLineEventWriter if there is one, and otherwise to both
    // session logs.
    const QString line = QStringLiteral("%1 %2\n\r")
                             .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), what);
    if (m_writeLineEvent) {
        m_writeLineEvent(line);
        return;
    }
    writeToBoth(m_session->sendLog(), m_session->receiveLog(), line);
}

void SerialPanel::onCloseClicked() {
    // The reconnector is told first, so a close by the user is not treated as a device to wait
    // for. Then the port, the session and listeners follow, and the status message is cleared.
    m_reconnector->portClosed();
    m_port->close();
    m_session->portClosed();
    Q_EMIT closed();
    setPanelOpen(false);
    m_status.clearMessage();
}

void SerialPanel::onPortLost(const QString& message) {
    // The session has already dropped its queue and what it gathered.
    Q_EMIT closed();
    // portLost reports whether the reconnector will wait for the same device to return. If it
    // will, a status line is enough. If not, the loss is reported as a problem.
    const bool waiting = m_reconnector->portLost();
    setPanelOpen(false);
    noteLineEvent(tr("串口已断开"));
    if (waiting) {
        showLine([name = m_reconnector->lastingName()] {
            return tr("串口设备 %1 已断开，串口已关闭；同一设备重新接入后自动重新连接").arg(name);
        });
        return;
    }
    showProblem(message);
    // open() shows the box without blocking inside this signal handler, and WA_DeleteOnClose frees
    // the box once it is dismissed.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("串口设置"), message, QMessageBox::Ok,
                                dialogParent());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SerialPanel::setPanelOpen(bool open) {
    // The selectors and the Open button work only while the port is closed. On closing, the label
    // goes back to the device of the selected port.
    m_combo1->setEnabled(!open);
    m_combo2->setEnabled(!open);
    m_command32->setEnabled(!open);
    m_command33->setEnabled(open);
    if (!open) {
        refreshPortDevice();
    }
}

void SerialPanel::rescanDevices() {
    // An empty lister gives an empty list. The stable links are read again on every scan, and the
    // label then shows the new state.
    m_presentDevices = m_devices.listDevices ? m_devices.listDevices() : QStringList();
    m_stableLinks = PortResolver::readStableLinks(m_devices.stableLinkDir);
    refreshPortDevice();
}

QString SerialPanel::deviceForPort(const QString& portName) const {
    const int number = PortResolver::portNumberFromName(portName);
    // Gives an empty text for names with no port number, for example anything other than "COMn".
    return number != 0 ? portResolver().deviceFor(number) : QString();
}

PortResolver SerialPanel::portResolver() const {
    // Built fresh on every call from the last scan, so its answers are only as recent as the last
    // rescanDevices.
    return PortResolver(m_presentDevices, m_stableLinks, environmentValue);
}

void SerialPanel::refreshPortDevice() {
    const PortResolver resolver = portResolver();
    // While open, the label names the device in use, whatever the selector shows.
    QString device = m_port->deviceName();
    if (!m_port->isOpen()) {
        const int number = PortResolver::portNumberFromName(m_combo1->currentText());
        device = number != 0 ? resolver.deviceFor(number) : QString();
    }
    QString tip = tr("所选串口号对应的设备");
    if (const QString link = resolver.stableLinkOf(device); !link.isEmpty()) {
        tip += u'\n' + link;
    }
    m_portDevice->setText(device.isEmpty() ? tr("（无设备）") : resolver.describe(device));
    m_portDevice->setToolTip(tip);
    // A serial device server: its address, and what it said of the line.
    if (m_port->isNetwork() && !m_port->networkPort().answer().isEmpty()) {
        // For a network port that has answered, the label reads "device（answer）". The full text is
        // also copied into the tip.
        m_portDevice->setText(tr("%1（%2）").arg(device, m_port->networkPort().answer()));
        // A long address does not fit the label's width: the tool tip keeps it whole.
        m_portDevice->setToolTip(tip + u'\n' + m_portDevice->text());
    }
}

} // namespace torvane
