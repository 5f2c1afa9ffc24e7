#include "ui/FrmMain.h"

#include "link/LinkSession.h"
#include "link/SessionClock.h"
#include "link/TextParsing.h"
#include "serial/CommPort.h"
#include "serial/PortResolver.h"
#include "serial/Reconnector.h"
#include "ui/LogPane.h"
#include "ui/ScreenPacer.h"
#include "ui/SessionTools.h"
#include "ui/monitor/MonitorPage.h"
#include "ui/monitor/WindowPollLink.h"
#include "ui/panels/CommandButtons.h"
#include "ui/panels/CommandListPanel.h"
#include "ui/panels/Panels.h"
#include "ui/panels/RawToolsPanel.h"
#include "ui/widgets/Lamp.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSerialPortInfo>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMainPage = 2;

QString environmentValue(const QString& name) {
    return qEnvironmentVariable(name.toLatin1().constData());
}

// The maker's logo, drawn rather than shipped as an image.
QPixmap drawLogo() {
    QPixmap logo(275, 51);
    logo.fill(QColor(0, 64, 128));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(10, 0, 150, 51), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Torvane"));
    font.setPointSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(150, 0, 120, 51), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("闭环步进驱动"));
    return logo;
}

} // namespace

SerialDeviceSource SerialDeviceSource::system() {
    std::unique_ptr<DeviceWatcher> watcher = watchSerialDevices();
    // A TORVANE_COMn link may live outside /dev; its coming and going is seen there.
    for (int n = 1; n <= 9; ++n) {
        if (const QString path = environmentValue(QStringLiteral("TORVANE_COM%1").arg(n));
            !path.isEmpty()) {
            watcher->watchDirectory(QFileInfo(path).absolutePath());
        }
    }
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

FrmMain::FrmMain(QWidget* parent) : FrmMain(SerialDeviceSource::system(), parent) {}

FrmMain::FrmMain(SerialDeviceSource devices, QWidget* parent)
    : QMainWindow(parent), m_devices(std::move(devices)) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(
        QStringLiteral("Torvane数控MODBUS调试工具FOR R7731/R5531/R5532/R5533/R5534/PX-2等系列"));

    m_port = new CommPort(
        [this](int portNumber) {
            // Opening is rare: look once more in case a change went unnoticed.
            rescanDevices();
            return portResolver().deviceFor(portNumber);
        },
        this);
    m_session = new LinkSession(*m_port, this);
    m_session->setHoldWhileAway(true);
    m_sessionTools = new SessionTools(
        m_session->receiveLog(), m_session->sendLog(), *statusBar(),
        [this](const QString& text) { showProblem(text); }, this);
    m_reconnector = new Reconnector(
        *m_devices.watcher, [this](const QString& device) { return m_port->reopen(device); }, this);
    // Made before the controls it updates; it holds them by QPointer.
    m_pacer = new ScreenPacer(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildInformationPage(0), QStringLiteral("闭环步进驱动器"));
    m_tabs->addTab(buildInformationPage(1), QStringLiteral("运动控制方案"));
    m_tabs->addTab(buildMainPage(), QStringLiteral("TorvaneMODBUS调试工具"));
    m_tabs->addTab(buildProtocolPage(), QStringLiteral("通讯协议"));
    m_tabs->addTab(buildMonitorPage(), QStringLiteral("实时监视"));
    m_tabs->setCurrentIndex(kMainPage);
    setCentralWidget(m_tabs);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    wireWindow();

    // At least the classic 981 x 711 client area; larger when the screen has room for every
    // panel without scrolling (the panels need more room with this platform's fonts).
    const QSize content =
        m_mainPage->sizeHint() + QSize(8, m_tabs->tabBar()->sizeHint().height() + 8);
    QSize size(std::max(981, content.width()),
               std::max(711, content.height()) + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size() - QSize(16, 48));
        resize(size);
        move(available.center() - rect().center());
    } else {
        resize(size);
    }
}

FrmMain::~FrmMain() = default;

TransmitQueue& FrmMain::transmitQueue() {
    return m_session->transmitQueue();
}

LogModel& FrmMain::receiveLog() {
    return m_session->receiveLog();
}

LogModel& FrmMain::sendLog() {
    return m_session->sendLog();
}

void FrmMain::showProblem(const QString& text) {
    statusBar()->showMessage(text);
}

QWidget* FrmMain::buildMainPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(buildTopRows());
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(buildSerialPanel());
    auto* busSetup = makeFrame(QStringLiteral("Frame1"), QStringLiteral("基本命令"));
    buildBusSetupPanel(*busSetup);
    portRow->addWidget(busSetup);
    left->addLayout(portRow);
    auto* parameters = makeFrame(QStringLiteral("Frame2"), QStringLiteral("参数设置与查询"));
    buildParameterPanel(*parameters);
    left->addWidget(parameters);
    auto* motion = makeFrame(QStringLiteral("Frame3"), QStringLiteral("运动控制"));
    buildMotionPanel(*motion);
    left->addWidget(motion);
    left->addStretch(1);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto* automation =
        makeFrame(QStringLiteral("Frame6"), QStringLiteral("高级自动控制功能(HEX格式)"));
    new CommandListPanel(*automation, m_state, *m_session,
                         [this](const QString& message) { showProblem(message); });
    m_list1 = automation->findChild<QListWidget*>(QStringLiteral("List1"));
    middle->addWidget(automation);
    auto* other = makeFrame(QStringLiteral("Frame5"), QStringLiteral("其他"));
    buildOtherPanel(*other);
    middle->addWidget(other);
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(drawLogo());
    picture->setFixedSize(275, 51);
    picture->setAccessibleName(QStringLiteral("Torvane"));
    right->addWidget(picture);
    right->addWidget(m_sessionTools->buildRow());
    right->addWidget(buildLogBlock(QStringLiteral("接收内容："), QStringLiteral("Label1"),
                                   QStringLiteral("Label45"), QStringLiteral("Command36"),
                                   QStringLiteral("RichTextBox1"), m_session->receiveLog()),
                     1);
    right->addWidget(buildLogBlock(QStringLiteral("发送内容："), QStringLiteral("Label2"),
                                   QStringLiteral("Label44"), QStringLiteral("Command6"),
                                   QStringLiteral("RichTextBox2"), m_session->sendLog()),
                     1);
    auto* rawTools = new QWidget;
    rawTools->setObjectName(QStringLiteral("RawTools"));
    new RawToolsPanel(*rawTools, m_state, *m_session,
                      {[this](const QString& entry) { m_list1->addItem(entry); },
                       [this] { m_check2->setChecked(false); },
                       [this](const QString& message) { showProblem(message); }});
    right->addWidget(rawTools);

    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(right, 0, 2, 2, 1);
    auto* closedLoop = makeFrame(QStringLiteral("Frame7"), QStringLiteral("闭环控制"));
    buildClosedLoopPanel(*closedLoop);
    grid->addWidget(closedLoop, 1, 0, 1, 2);
    grid->setColumnStretch(2, 1);

    m_mainPage = page;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("MainPageScroll"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QWidget* FrmMain::buildTopRows() {
    // Fixed positions, as the PLC row stands at fixed places beside the mode and address.
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("TopRows"));
    top->setFixedSize(440, 78);

    auto* language = makeLabel(QStringLiteral("Label31"),
                               QStringLiteral("语言(Language):                     "
                                              "Version 5.5 for R77(55)系列"),
                               top);
    language->move(4, 6);
    auto* combo10 = makeCombo(QStringLiteral("Combo10"), {QStringLiteral("中文")},
                              QStringLiteral("中文"), top, false);
    combo10->setGeometry(104, 2, 74, 22);
    combo10->setAccessibleName(QStringLiteral("语言(Language)"));

    auto* modeLabel = makeLabel(QStringLiteral("Label18"), QStringLiteral("选择通讯模式:"), top);
    modeLabel->move(4, 31);
    m_combo7 = makeCombo(QStringLiteral("Combo7"),
                         {QStringLiteral("Modbus RTU"), QStringLiteral("Modbus ASC")},
                         QStringLiteral("Modbus RTU"), top);
    m_combo7->setGeometry(96, 27, 128, 22);
    modeLabel->setBuddy(m_combo7);
    m_combo7->setAccessibleName(modeLabel->text());

    m_check2 = new QCheckBox(QStringLiteral("PLC标准协议"), top);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check2->setGeometry(232, 28, 100, 20);
    m_option3 = new QRadioButton(QStringLiteral("读"), top);
    m_option3->setObjectName(QStringLiteral("Option3"));
    m_option3->setGeometry(333, 28, 46, 20);
    m_option4 = new QRadioButton(QStringLiteral("写"), top);
    m_option4->setObjectName(QStringLiteral("Option4"));
    m_option4->setGeometry(381, 28, 46, 20);
    auto* options = new QButtonGroup(top);
    options->addButton(m_option3);
    options->addButton(m_option4);
    m_option3->setChecked(true);

    auto* addressLabel =
        makeLabel(QStringLiteral("Label40"), QStringLiteral("设备操作地址(Hex)："), top);
    addressLabel->move(4, 55);
    auto* text23 = makeEdit(QStringLiteral("Text23"), QStringLiteral("1"), top);
    text23->setGeometry(130, 52, 94, 22);
    addressLabel->setBuddy(text23);
    text23->setAccessibleName(QStringLiteral("设备操作地址(Hex)"));

    m_command3 =
        makeButton(QStringLiteral("Command3"), QStringLiteral("设寄存器映射地址"), QString(), top);
    m_command3->setGeometry(232, 51, 130, 24);
    m_text34 = makeEdit(QStringLiteral("Text34"), QStringLiteral("0"), top);
    m_text34->setGeometry(368, 52, 66, 22);
    m_text34->setAccessibleName(QStringLiteral("寄存器映射地址"));

    onPlcModeToggled(false);
    return top;
}

QGroupBox* FrmMain::buildSerialPanel() {
    auto* frame = makeFrame(QStringLiteral("Frame4"), QStringLiteral("串口设置"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(3);

    QStringList ports;
    for (int n = 1; n <= 9; ++n) {
        ports << QStringLiteral("COM%1").arg(n);
    }
    auto* label8 = makeLabel(QStringLiteral("Label8"), QStringLiteral("串口号："));
    m_combo1 = makeCombo(QStringLiteral("Combo1"), ports, QStringLiteral("COM1"));
    m_portDevice = makeLabel(QStringLiteral("PortDeviceLabel"), QString());
    m_portDevice->setMinimumWidth(90);
    // An adapter's name with its serial number is long: wrap it into the row below.
    m_portDevice->setWordWrap(true);
    auto* label9 = makeLabel(QStringLiteral("Label9"), QStringLiteral("波特率："));
    m_combo2 = makeCombo(QStringLiteral("Combo2"),
                         {QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                          QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                          QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                          QStringLiteral("56000"), QStringLiteral("57600"),
                          QStringLiteral("115200"), QStringLiteral("128000")},
                         QStringLiteral("9600"));
    labelFor(label8, m_combo1);
    labelFor(label9, m_combo2);
    auto* label10 =
        makeLabel(QStringLiteral("Label10"), QStringLiteral("起始/终止位为1,无硬件奇偶校验"));
    m_command32 = makeButton(QStringLiteral("Command32"), QStringLiteral("打开"));
    m_command33 = makeButton(QStringLiteral("Command33"), QStringLiteral("关闭"));
    m_command33->setEnabled(false);
    m_checkReconnect = new QCheckBox(QStringLiteral("自动重连"));
    m_checkReconnect->setObjectName(QStringLiteral("CheckReconnect"));
    m_checkReconnect->setChecked(true);

    grid->addWidget(label8, 0, 0);
    grid->addWidget(m_combo1, 0, 1);
    grid->addWidget(m_portDevice, 0, 2, 2, 1);
    grid->addWidget(label9, 1, 0);
    grid->addWidget(m_combo2, 1, 1);
    grid->addWidget(label10, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_command32);
    buttons->addWidget(m_command33);
    buttons->addWidget(m_checkReconnect);
    grid->addLayout(buttons, 3, 0, 1, 3);
    return frame;
}

QWidget* FrmMain::buildLogBlock(const QString& title, const QString& titleName,
                                const QString& counterName, const QString& clearName,
                                const QString& paneName, LogModel& model) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* titleLabel = makeLabel(titleName, title);
    auto* counter = makeLabel(counterName, QStringLiteral("0"));
    // A fixed size keeps each new count from relaying out the whole page.
    counter->setFixedSize(80, counter->sizeHint().height());
    auto* clear = makeButton(clearName, QStringLiteral("清空内容"), title + QStringLiteral("清空"));
    row->addWidget(titleLabel);
    row->addWidget(counter);
    row->addStretch(1);
    row->addWidget(clear);
    column->addLayout(row);
    auto* pane = new LogPane(paneName, model, *counter, title + QStringLiteral("字节数"));
    pane->setMinimumSize(275, 150);
    labelFor(titleLabel, pane);
    column->addWidget(pane, 1);

    connect(clear, &QPushButton::clicked, &model, &LogModel::clear);
    connect(pane, &LogPane::refreshWanted, m_pacer,
            [this, pane] { m_pacer->refreshLater(pane, [pane] { pane->refresh(); }); });
    connect(pane, &LogPane::saveRequested, m_sessionTools,
            [this, &model] { m_sessionTools->saveLogs(&model); });
    return block;
}

QWidget* FrmMain::buildInformationPage(int page) {
    static const char* const kLines[2][8] = {
        {"1. 闭环步进驱动器 R7731", "2. 闭环步进驱动器 R5531", "3. 闭环步进驱动器 R5532",
         "4. 闭环步进驱动器 R5533", "5. 闭环步进驱动器 R5534", "6. 一体化闭环步进电机 PX-2",
         "7. 两相混合式步进电机", "8. 编码器与连接电缆"},
        {"1. RS-485 多轴总线控制", "2. MODBUS RTU/ASCII 通讯", "3. PLC 标准寄存器映射",
         "4. IO 取代命令（输入组合触发运动）", "5. CAN 总线扩展", "6. 闭环位置反馈与齿轮比",
         "7. 原点搜索与限位保护", "8. 调试工具与技术支持"}};
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    auto* heading =
        new QLabel(page == 0 ? QStringLiteral("产品系列") : QStringLiteral("运动控制与通讯方案"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    for (const char* line : kLines[page]) {
        column->addWidget(new QLabel(QString::fromUtf8(line)));
    }
    column->addStretch(1);
    return widget;
}

QWidget* FrmMain::buildProtocolPage() {
    auto* document = new QTextBrowser;
    document->setObjectName(QStringLiteral("RichTextBox3"));
    document->setAccessibleName(QStringLiteral("通讯协议"));
    QFile file(QStringLiteral(":/protocol.html"));
    if (file.open(QIODevice::ReadOnly)) {
        document->setHtml(QString::fromUtf8(file.readAll()));
    }
    return document;
}

QWidget* FrmMain::buildMonitorPage() {
    auto* link = new WindowPollLink(
        *this, [this](const QByteArray& frame, bool logged) { SendComm(frame, logged); }, this);
    MonitorPage::Window window;
    window.address = [this] {
        return quint8(ParseHexText(control<QLineEdit>(QStringLiteral("Text23"))->text()));
    };
    window.setSpeed = [this](qint32 baud) {
        if (!m_port->isOpen() || !m_port->serialPort().setBaudRate(baud)) {
            return false;
        }
        // The gatherer's gap and the queue's window follow the new speed.
        m_session->portOpened();
        return true;
    };
    window.useDrive = [this, set = window.setSpeed](quint8 address, qint32 baud) {
        control<QLineEdit>(QStringLiteral("Text23"))
            ->setText(QString::number(address, 16).toUpper());
        control<QComboBox>(QStringLiteral("Combo2"))->setCurrentText(QString::number(baud));
        set(baud);
    };
    window.dialogParent = [this] { return this; };
    m_monitor = new MonitorPage(*link, window);
    m_session->setGate([this](const QByteArray& frame, std::function<void()> sendLater) {
        return m_monitor->holdForLater(frame, std::move(sendLater));
    });
    m_session->setQuietReplies(
        [this](const QByteArray& chunk) { return m_monitor->takeQuietReply(chunk); });
    return m_monitor;
}

void FrmMain::wireWindow() {
    m_command81 = control<QPushButton>(QStringLiteral("Command81"));
    m_command88 = control<QPushButton>(QStringLiteral("Command88"));

    connect(m_check2, &QCheckBox::toggled, this, &FrmMain::onPlcModeToggled);
    connect(m_check2, &QCheckBox::toggled, this, &FrmMain::pushLinkSettings);
    connect(m_option3, &QRadioButton::toggled, this, &FrmMain::pushLinkSettings);
    connect(m_text34, &QLineEdit::textChanged, this, &FrmMain::pushLinkSettings);

    m_commands = new CommandButtons(*this, m_state, *m_session,
                                    [this](const QString& message) { showProblem(message); });
    m_commands->connectButtons();

    connect(m_combo7, &QComboBox::currentTextChanged, this, &FrmMain::onModeTextChanged);
    connect(m_combo7, &QComboBox::currentTextChanged, this, &FrmMain::pushLinkSettings);
    onModeTextChanged(m_combo7->currentText());
    pushLinkSettings();

    connect(m_tabs, &QTabWidget::tabBarDoubleClicked, this, [this] {
        m_state.K1State = false;
        m_state.K2State = false;
    });

    connect(m_command32, &QPushButton::clicked, this, &FrmMain::onOpenClicked);
    connect(m_command33, &QPushButton::clicked, this, &FrmMain::onCloseClicked);
    connect(m_port, &CommPort::portLost, this, &FrmMain::onPortLost);
    connect(m_reconnector, &Reconnector::reconnected, this, &FrmMain::onReconnected);
    connect(m_session, &LinkSession::sentWhileAway, this, [this] {
        showProblem(QStringLiteral("串口已断开，命令未发送：等待设备重新接入后自动重连"));
    });
    connect(m_reconnector, &Reconnector::reopenFailed, this, &FrmMain::showProblem);
    connect(m_checkReconnect, &QCheckBox::toggled, this, [this](bool on) {
        m_reconnector->setEnabled(on);
        // Without reconnection a paused run goes on as with any closed port.
        m_session->setHoldWhileAway(on);
    });
    connect(m_port, &CommPort::bytesArrived, this, &FrmMain::MSComm1_OnComm);
    connect(m_session, &LinkSession::replyDecoded, this, &FrmMain::CommRec);
    connect(m_session, &LinkSession::frameWritten, this, [this](const Transmission& transmission) {
        m_sessionTools->frameSent(transmission, m_port->deviceName(), SessionClock::now());
    });

    connect(m_combo1, &QComboBox::currentTextChanged, this, &FrmMain::refreshPortDevice);
    // Adapters come and go; look again only when the system says so.
    connect(m_devices.watcher.get(), &DeviceWatcher::devicesChanged, this, &FrmMain::rescanDevices);
    rescanDevices();
}

void FrmMain::onModeTextChanged(const QString& text) {
    const bool rtu = text == QStringLiteral("Modbus RTU");
    m_command81->setEnabled(rtu);
    m_command88->setEnabled(rtu);
}

void FrmMain::onPlcModeToggled(bool on) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_command3, m_option3, m_option4, m_text34}) {
        widget->setEnabled(on);
    }
}

void FrmMain::pushLinkSettings() {
    m_session->setSettings({modeFromText(m_combo7->currentText()), m_check2->isChecked(),
                            m_text34->text(), m_option3->isChecked()});
}

void FrmMain::SendComm(const QByteArray& frame, bool logged) {
    m_session->send(frame, logged);
}

void FrmMain::MSComm1_OnComm(const QByteArray& bytes) {
    m_session->receive(bytes);
}

QWidget* FrmMain::replyTarget(const char* name) {
    // Replies arrive up to a thousand times a second: look each target up once.
    auto it = m_replyTargets.find(name);
    if (it == m_replyTargets.end()) {
        it = m_replyTargets.insert(name, control<QWidget>(QLatin1String(name)));
    }
    return it.value();
}

qint16 FrmMain::CommRec(const QByteArray& chunk, const ReplyDecoding& decoding) {
    // Shown at the screen's pace: a flood of replies repaints 30 times a second, not 1000.
    for (const auto& update : decoding.texts) {
        m_pacer->setText(replyTarget(update.control), update.text);
    }
    for (const auto& update : decoding.lamps) {
        m_pacer->setLamp(qobject_cast<Lamp*>(replyTarget(update.lamp)), update.on);
    }
    // The gatherer's reply time holds while the reply is being handed on.
    m_sessionTools->replyReceived(chunk, decoding.logLine, m_session->gatherer().plcMode(),
                                  m_port->deviceName(), m_session->gatherer().replyStartedAt());
    return 0;
}

void FrmMain::onOpenClicked() {
    QString settings = m_combo2->currentText() + QStringLiteral(",n,8,1");
    m_port->close();
    const int number = PortResolver::portNumberFromName(m_combo1->currentText());
    if (number == 0) {
        m_port->close();
        QMessageBox::information(this, QString(), QStringLiteral("请选择正确的串口名"));
        return;
    }
    qint16 portNumber = static_cast<qint16>(number);
    const QString problem = m_port->OpenCommPort(portNumber, settings);
    if (!problem.isEmpty()) {
        // The panel stays Closed: a port that did not open must not look open.
        showProblem(problem);
        QMessageBox::warning(this, QStringLiteral("串口设置"), problem);
        return;
    }
    showProblem(QStringLiteral("已打开 COM%1（%2），%3")
                    .arg(portNumber)
                    .arg(m_port->deviceName(), settings));
    m_reconnector->portOpened(portResolver().lastingNameFor(portNumber));
    portOpened();
}

void FrmMain::portOpened() {
    m_session->portOpened();
    setPanelOpen(true);
}

void FrmMain::onReconnected() {
    // The selectors show what is open again, whatever was picked meanwhile.
    control<QComboBox>(QStringLiteral("Combo1"))->setEditText(m_port->portName());
    control<QComboBox>(QStringLiteral("Combo2"))
        ->setEditText(m_port->settings().section(u',', 0, 0));
    rescanDevices();
    control<QLabel>(QStringLiteral("PortDeviceLabel"))
        ->setText(portResolver().describe(m_port->deviceName()));
    noteLineEvent(QStringLiteral("串口已重新连接"));
    showProblem(QStringLiteral("串口已重新连接：%1（%2），%3")
                    .arg(m_port->portName(), m_port->deviceName(), m_port->settings()));
    portOpened();
}

void FrmMain::noteLineEvent(const QString& what) {
    const QString line = QStringLiteral("%1 %2\n\r")
                             .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), what);
    for (LogModel* log : {&m_session->sendLog(), &m_session->receiveLog()}) {
        log->beginEntry();
        log->prepend(line);
    }
}

void FrmMain::onCloseClicked() {
    m_reconnector->portClosed();
    m_port->close();
    m_session->portClosed();
    setPanelOpen(false);
    statusBar()->clearMessage();
}

void FrmMain::onPortLost(const QString& message) {
    // The session has already dropped its queue and what it gathered.
    const bool waiting = m_reconnector->portLost(m_port->deviceName());
    setPanelOpen(false);
    noteLineEvent(QStringLiteral("串口已断开"));
    if (waiting) {
        showProblem(QStringLiteral("串口设备 %1 已断开，串口已关闭；设备重新接入后自动重新连接")
                        .arg(m_reconnector->lastingName()));
        return;
    }
    showProblem(message);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("串口设置"), message,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void FrmMain::setPanelOpen(bool open) {
    m_combo1->setEnabled(!open);
    m_combo2->setEnabled(!open);
    m_command32->setEnabled(!open);
    m_command33->setEnabled(open);
    if (!open) {
        refreshPortDevice();
    }
}

void FrmMain::rescanDevices() {
    m_presentDevices = m_devices.listDevices ? m_devices.listDevices() : QStringList();
    m_stableLinks = PortResolver::readStableLinks(m_devices.stableLinkDir);
    // While open, the label keeps naming the device in use.
    if (!m_port->isOpen()) {
        refreshPortDevice();
    }
}

QString FrmMain::deviceForPort(const QString& portName) const {
    const int number = PortResolver::portNumberFromName(portName);
    return number != 0 ? portResolver().deviceFor(number) : QString();
}

PortResolver FrmMain::portResolver() const {
    return PortResolver(m_presentDevices, m_stableLinks, environmentValue);
}

void FrmMain::refreshPortDevice() {
    const int number = PortResolver::portNumberFromName(m_combo1->currentText());
    const PortResolver resolver = portResolver();
    const QString device = number != 0 ? resolver.deviceFor(number) : QString();
    QString tip = QStringLiteral("所选串口号对应的设备");
    if (const QString link = resolver.stableLinkOf(device); !link.isEmpty()) {
        tip += u'\n' + link;
    }
    m_portDevice->setText(device.isEmpty() ? QStringLiteral("（无设备）")
                                           : resolver.describe(device));
    m_portDevice->setToolTip(tip);
}
