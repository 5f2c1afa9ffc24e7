// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"

#include "link/LinkSession.h"
#include "link/SessionClock.h"
#include "link/TextParsing.h"
#include "serial/CommPort.h"
#include "tools/SessionPollLink.h"
#include "ui/Language.h"
#include "ui/LogPane.h"
#include "ui/ParameterSetDialog.h"
#include "ui/ReplyTargets.h"
#include "ui/ScreenPacer.h"
#include "ui/SessionTools.h"
#include "ui/WindowSettings.h"
#include "ui/monitor/MonitorPage.h"
#include "ui/panels/Catalogue.h"
#include "ui/panels/CommandButtons.h"
#include "ui/panels/CommandListPanel.h"
#include "ui/panels/Panels.h"
#include "ui/panels/RawToolsPanel.h"
#include "ui/widgets/BlankRunLabel.h"
#include "ui/widgets/Lamp.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace torvane {

namespace {

constexpr int kMainPage = 2;
// A title bar and borders, as most window managers draw them.
constexpr QMargins kFrameAllowance(4, 30, 4, 4);

// The maker's logo, drawn rather than shipped as an image.
QPixmap drawLogo(const QString& line) {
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
    painter.drawText(QRect(150, 0, 120, 51), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                     line);
    return logo;
}

} // namespace

FrmMain::FrmMain(QWidget* parent) : FrmMain(SerialDeviceSource::system(), parent) {}

FrmMain::FrmMain(SerialDeviceSource devices, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    bindText(this, [this] {
        setWindowTitle(tr("Torvane数控MODBUS调试工具FOR R7731/R5531/R5532/R5533/R5534/PX-2等系列"));
    });

    m_serial = new SerialPanel(std::move(devices), *statusBar(), this);
    m_session = &m_serial->session();
    m_sessionTools = new SessionTools(
        m_session->receiveLog(), m_session->sendLog(), *statusBar(),
        [this](const QString& text) { showProblem(text); }, this);
    // Before the monitor's poll link: a written frame is stamped in the log first.
    connect(m_session, &LinkSession::frameWritten, this, [this](const Transmission& transmission) {
        m_sessionTools->frameSent(transmission, port().deviceName(), transmission.handedAt);
    });
    // Made before the controls it updates; it holds them by QPointer.
    m_pacer = new ScreenPacer(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildInformationPage(0), QString());
    m_tabs->addTab(buildInformationPage(1), QString());
    m_tabs->addTab(buildMainPage(), QString());
    m_tabs->addTab(buildProtocolPage(), QString());
    // Small screens scroll the monitor rather than hold the window taller than they are.
    auto* monitorScroll = new QScrollArea;
    monitorScroll->setObjectName(QStringLiteral("MonitorPageScroll"));
    monitorScroll->setWidget(buildMonitorPage());
    monitorScroll->setWidgetResizable(true);
    monitorScroll->setFrameShape(QFrame::NoFrame);
    m_tabs->addTab(monitorScroll, QString());
    bindText(m_tabs, [tabs = m_tabs] {
        const char* const kTitles[] = {QT_TRANSLATE_NOOP("Workbench", "闭环步进驱动器"),
                                       QT_TRANSLATE_NOOP("Workbench", "运动控制方案"),
                                       QT_TRANSLATE_NOOP("Workbench", "TorvaneMODBUS调试工具"),
                                       QT_TRANSLATE_NOOP("Workbench", "通讯协议"),
                                       QT_TRANSLATE_NOOP("Workbench", "实时监视")};
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, uiText(kTitles[i]));
        }
    });
    m_tabs->setCurrentIndex(kMainPage);
    setCentralWidget(m_tabs);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addPermanentWidget(m_listPanel->runStatus());

    wireWindow();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        fitInto(available);
        const QRect outer = QRect(QPoint(), size()).marginsAdded(kFrameAllowance);
        move(available.center() - outer.center() + outer.topLeft() - QPoint());
    }
}

void FrmMain::fitInto(const QRect& available) {
    // Room for every panel without scrolling, never more than the screen offers: the rest
    // scrolls. Before the window is shown its frame is not known; room is left for a title
    // bar, so the window keeps its size once the frame is known.
    const QRect outerNow = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(std::max(kFrameAllowance.left(), inner.left() - outerNow.left()),
                         std::max(kFrameAllowance.top(), inner.top() - outerNow.top()),
                         std::max(kFrameAllowance.right(), outerNow.right() - inner.right()),
                         std::max(kFrameAllowance.bottom(), outerNow.bottom() - inner.bottom()));
    // The tab widget's strip and the frame around its pages.
    const QSize content =
        m_mainPage->sizeHint() +
        QSize(8, m_tabs->tabBar()->sizeHint().height() + 8 + statusBar()->sizeHint().height());
    // It never shrinks under the user, but never outgrows the screen either.
    const QSize wanted = isVisible() ? content.expandedTo(size()) : content;
    resize(wanted.boundedTo(available.marginsRemoved(frame).size()));
    const QRect outer = geometry().marginsAdded(frame);
    const int x = std::clamp(outer.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    move(pos() + QPoint(x, y) - outer.topLeft());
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
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);

    auto* left = new QVBoxLayout;
    left->setSpacing(1);
    left->addWidget(buildTopRows());
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_serial->buildFrame());
    auto* busSetup =
        makeFrame(QStringLiteral("Frame1"), QT_TRANSLATE_NOOP("Workbench", "基本命令"));
    buildBusSetupPanel(*busSetup);
    portRow->addWidget(busSetup);
    left->addLayout(portRow);
    auto* parameters =
        makeFrame(QStringLiteral("Frame2"), QT_TRANSLATE_NOOP("Workbench", "参数设置与查询"));
    buildParameterPanel(*parameters);
    left->addWidget(parameters);
    auto* motion = makeFrame(QStringLiteral("Frame3"), QT_TRANSLATE_NOOP("Workbench", "运动控制"));
    buildMotionPanel(*motion);
    left->addWidget(motion);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto* automation = makeFrame(QStringLiteral("Frame6"),
                                 QT_TRANSLATE_NOOP("Workbench", "高级自动控制功能(HEX格式)"));
    m_listPanel = new CommandListPanel(*automation, m_state, *m_session,
                                       [this](const QString& message) { showProblem(message); });
    // The list asks for no height of its own: it takes what the left column leaves, so no
    // band opens under a panel.
    QWidget* list = automation->findChild<QWidget*>(QStringLiteral("List1"));
    list->setSizePolicy(list->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    middle->addWidget(automation, 1);
    auto* other = makeFrame(QStringLiteral("Frame5"), QT_TRANSLATE_NOOP("Workbench", "其他"));
    buildOtherPanel(*other);
    middle->addWidget(other);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("Picture1"));
    bindText(picture, [picture] {
        picture->setPixmap(drawLogo(uiText(QT_TRANSLATE_NOOP("Workbench", "闭环步进驱动"))));
    });
    picture->setFixedSize(275, 51);
    picture->setAccessibleName(QStringLiteral("Torvane"));
    right->addWidget(picture);
    right->addWidget(m_sessionTools->buildRow());
    right->addWidget(buildLogBlock({QT_TRANSLATE_NOOP("Workbench", "接收内容："),
                                    QT_TRANSLATE_NOOP("Workbench", "接收内容：字节数"),
                                    QT_TRANSLATE_NOOP("Workbench", "接收内容：清空")},
                                   QStringLiteral("Label1"), QStringLiteral("Label45"),
                                   QStringLiteral("Command36"), QStringLiteral("RichTextBox1"),
                                   m_session->receiveLog()),
                     1);
    right->addWidget(buildLogBlock({QT_TRANSLATE_NOOP("Workbench", "发送内容："),
                                    QT_TRANSLATE_NOOP("Workbench", "发送内容：字节数"),
                                    QT_TRANSLATE_NOOP("Workbench", "发送内容：清空")},
                                   QStringLiteral("Label2"), QStringLiteral("Label44"),
                                   QStringLiteral("Command6"), QStringLiteral("RichTextBox2"),
                                   m_session->sendLog()),
                     1);
    auto* rawTools = new QWidget;
    rawTools->setObjectName(QStringLiteral("RawTools"));
    new RawToolsPanel(*rawTools, m_state, *m_session,
                      {[this](const QString& entry) { return m_listPanel->record(entry); },
                       [this] { m_check2->setChecked(false); },
                       [this](const QString& message) { showProblem(message); }});
    right->addWidget(rawTools);

    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(right, 0, 2, 3, 1);
    auto* closedLoop =
        makeFrame(QStringLiteral("Frame7"), QT_TRANSLATE_NOOP("Workbench", "闭环控制"));
    buildClosedLoopPanel(*closedLoop);
    grid->addWidget(closedLoop, 1, 0, 1, 2);
    // Height beyond what the panels need goes to the logs and under the closed-loop panel.
    grid->setRowStretch(2, 1);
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
    // The language row keeps its fixed places (the selector stands over the caption's blank
    // part) beside the tabs; the mode and address rows, with the PLC row beside them, follow
    // their captions.
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("TopRows"));
    top->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);

    auto* languageRow = new QWidget;
    languageRow->setObjectName(QStringLiteral("LanguageRow"));
    languageRow->setFixedSize(432, 24);
    // The caption names the language in both scripts, so anyone can find the selector.
    constexpr int kSelectorWidth = 74;
    auto* label31 = new BlankRunLabel(kSelectorWidth, languageRow);
    label31->setObjectName(QStringLiteral("Label31"));
    bindCaption(label31, QT_TRANSLATE_NOOP("Workbench", "语言(Language):                     "
                                                        "Version 5.5 for R77(55)系列"));
    label31->move(0, 4);
    m_combo10 =
        makeCombo(QStringLiteral("Combo10"), {QStringLiteral("中文"), QStringLiteral("English")},
                  QString(), languageRow, false);
    // Placed by hand, so neither follows a new caption by itself.
    bindText(label31, [label31, languageRow, combo = m_combo10] {
        label31->adjustSize();
        combo->setGeometry(label31->x() + label31->blankStart(), 0, kSelectorWidth, 22);
        languageRow->setFixedWidth(std::max(432, label31->width()));
    });
    m_combo10->setAccessibleName(QStringLiteral("语言(Language)"));
    // Top left, before the page tabs, where the strip has room: the panels gain a row. The
    // tab widget sizes its corner by the size hint, which a layout gives the fixed row.
    auto* corner = new QWidget;
    corner->setObjectName(QStringLiteral("LanguageCorner"));
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(4, 1, 6, 1);
    cornerLayout->addWidget(languageRow);
    m_tabs->setCornerWidget(corner, Qt::TopLeftCorner);

    auto* modeLabel =
        makeLabel(QStringLiteral("Label18"), QT_TRANSLATE_NOOP("Workbench", "选择通讯模式:"), top);
    m_combo7 = makeCombo(QStringLiteral("Combo7"),
                         {QStringLiteral("Modbus RTU"), QStringLiteral("Modbus ASC")},
                         QStringLiteral("Modbus RTU"), top);
    m_combo7->setFixedWidth(128);
    labelFor(modeLabel, m_combo7);

    m_check2 = new QCheckBox(top);
    m_check2->setObjectName(QStringLiteral("Check2"));
    bindCaption(m_check2, QT_TRANSLATE_NOOP("Workbench", "PLC标准协议"));
    m_option3 = new QRadioButton(top);
    m_option3->setObjectName(QStringLiteral("Option3"));
    bindCaption(m_option3, QT_TRANSLATE_NOOP("Workbench", "读"));
    m_option4 = new QRadioButton(top);
    m_option4->setObjectName(QStringLiteral("Option4"));
    bindCaption(m_option4, QT_TRANSLATE_NOOP("Workbench", "写"));
    auto* options = new QButtonGroup(top);
    options->addButton(m_option3);
    options->addButton(m_option4);
    m_option3->setChecked(true);

    auto* addressLabel = makeLabel(QStringLiteral("Label40"),
                                   QT_TRANSLATE_NOOP("Workbench", "设备操作地址(Hex)："), top);
    auto* text23 = makeEdit(QStringLiteral("Text23"), QStringLiteral("1"), top);
    text23->setFixedWidth(94);
    labelFor(addressLabel, text23);

    m_command3 = makeButton(QStringLiteral("Command3"),
                            QT_TRANSLATE_NOOP("Workbench", "设寄存器映射地址"), nullptr, top);
    m_text34 = makeEdit(QStringLiteral("Text34"), QStringLiteral("0"), top);
    m_text34->setFixedWidth(66);
    bindSpokenName(m_text34, QT_TRANSLATE_NOOP("Workbench", "寄存器映射地址"));

    grid->addWidget(modeLabel, 0, 0);
    grid->addWidget(m_combo7, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_check2, 0, 2);
    grid->addWidget(m_option3, 0, 3);
    grid->addWidget(m_option4, 0, 4);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(text23, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_command3, 1, 2);
    grid->addWidget(m_text34, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(5, 1);

    auto* parameterSets = makeButton(QStringLiteral("ParameterSetButton"),
                                     QT_TRANSLATE_NOOP("Workbench", "参数集…"), nullptr, top);
    connect(parameterSets, &QPushButton::clicked, this, [this] {
        auto* dialog = findChild<ParameterSetDialog*>();
        if (dialog == nullptr) {
            dialog = new ParameterSetDialog(*this, this);
        }
        dialog->show();
        dialog->raise();
    });
    grid->addWidget(parameterSets, 1, 4, Qt::AlignLeft);

    onPlcModeToggled(false);
    return top;
}

QWidget* FrmMain::buildLogBlock(const LogCaptions& captions, const QString& titleName,
                                const QString& counterName, const QString& clearName,
                                const QString& paneName, LogModel& model) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* titleLabel = makeLabel(titleName, captions.title);
    auto* counter = makeLabel(counterName, QStringLiteral("0"));
    // A fixed size keeps each new count from relaying out the whole page.
    counter->setFixedSize(80, counter->sizeHint().height());
    auto* clear =
        makeButton(clearName, QT_TRANSLATE_NOOP("Workbench", "清空内容"), captions.clearSpokenName);
    row->addWidget(titleLabel);
    row->addWidget(counter);
    row->addStretch(1);
    row->addWidget(clear);
    column->addLayout(row);
    auto* pane = new LogPane(paneName, model, *counter, captions.counterSpokenName);
    // Eight lines at the least, on any screen; what the screen has to spare goes to the logs.
    pane->setMinimumSize(275, pane->fontMetrics().lineSpacing() * 8 + 2 * pane->frameWidth() +
                                  2 * int(pane->document()->documentMargin()));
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
        {QT_TRANSLATE_NOOP("Workbench", "1. 闭环步进驱动器 R7731"),
         QT_TRANSLATE_NOOP("Workbench", "2. 闭环步进驱动器 R5531"),
         QT_TRANSLATE_NOOP("Workbench", "3. 闭环步进驱动器 R5532"),
         QT_TRANSLATE_NOOP("Workbench", "4. 闭环步进驱动器 R5533"),
         QT_TRANSLATE_NOOP("Workbench", "5. 闭环步进驱动器 R5534"),
         QT_TRANSLATE_NOOP("Workbench", "6. 一体化闭环步进电机 PX-2"),
         QT_TRANSLATE_NOOP("Workbench", "7. 两相混合式步进电机"),
         QT_TRANSLATE_NOOP("Workbench", "8. 编码器与连接电缆")},
        {QT_TRANSLATE_NOOP("Workbench", "1. RS-485 多轴总线控制"),
         QT_TRANSLATE_NOOP("Workbench", "2. MODBUS RTU/ASCII 通讯"),
         QT_TRANSLATE_NOOP("Workbench", "3. PLC 标准寄存器映射"),
         QT_TRANSLATE_NOOP("Workbench", "4. IO 取代命令（输入组合触发运动）"),
         QT_TRANSLATE_NOOP("Workbench", "5. CAN 总线扩展"),
         QT_TRANSLATE_NOOP("Workbench", "6. 闭环位置反馈与齿轮比"),
         QT_TRANSLATE_NOOP("Workbench", "7. 原点搜索与限位保护"),
         QT_TRANSLATE_NOOP("Workbench", "8. 调试工具与技术支持")}};
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    auto* heading = new QLabel;
    bindCaption(heading, page == 0 ? QT_TRANSLATE_NOOP("Workbench", "产品系列")
                                   : QT_TRANSLATE_NOOP("Workbench", "运动控制与通讯方案"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    for (const char* line : kLines[page]) {
        auto* label = new QLabel;
        bindCaption(label, line);
        column->addWidget(label);
    }
    column->addStretch(1);
    return widget;
}

QWidget* FrmMain::buildProtocolPage() {
    auto* document = new QTextBrowser;
    document->setObjectName(QStringLiteral("RichTextBox3"));
    bindSpokenName(document, QT_TRANSLATE_NOOP("Workbench", "通讯协议"));
    bindText(document, [document] {
        QFile file(currentLanguage() == UiLanguage::English ? QStringLiteral(":/protocol_en.html")
                                                            : QStringLiteral(":/protocol.html"));
        if (file.open(QIODevice::ReadOnly)) {
            document->setHtml(QString::fromUtf8(file.readAll()));
        }
    });
    return document;
}

QWidget* FrmMain::buildMonitorPage() {
    m_pollLink = new SessionPollLink(*m_session, this);
    connect(m_serial, &SerialPanel::opened, m_pollLink, &PollLink::opened);
    connect(m_serial, &SerialPanel::closed, m_pollLink, &PollLink::closed);
    MonitorPage::Window window;
    window.address = [this]() -> std::optional<quint8> {
        const AddressReading reading =
            readDeviceAddress(control<QLineEdit>(QStringLiteral("Text23"))->text());
        if (!reading.address) {
            showProblem(reading.problem.message);
        }
        return reading.address;
    };
    window.setSpeed = [this](qint32 baud) {
        if (!port().isOpen() || !port().setBaudRate(baud)) {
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
    window.press = [this](const char* button, const char* field, const QString& value) {
        if (field) {
            control<QLineEdit>(QLatin1String(field))->setText(value);
        }
        if (const CommandRow* row = findButton(QLatin1String(button))) {
            m_commands->perform(*row);
        }
    };
    window.report = [this](const QString& message) { showProblem(message); };
    m_monitor = new MonitorPage(*m_pollLink, window);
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

    connect(m_session, &LinkSession::replyDecoded, this, &FrmMain::CommRec);

    m_combo10->setCurrentIndex(currentLanguage() == UiLanguage::English ? 1 : 0);
    connect(m_combo10, &QComboBox::activated, this, [this](int index) {
        chooseLanguage(index == 1 ? UiLanguage::English : UiLanguage::Chinese);
    });

    wireShortcuts();
    nameForScreenReaders();
}

void FrmMain::nameForScreenReaders() {
    // Controls whose caption is shared with another, or says nothing alone (a value, "0"),
    // are named by their row as well, so a screen reader tells them apart.
    static const struct {
        const char* control;
        const char* name;
    } kNames[] = {
        {"Command18", QT_TRANSLATE_NOOP("Workbench", "位置运动：运动")},
        {"Command19", QT_TRANSLATE_NOOP("Workbench", "位置运动（方向、脉冲数）：运动")},
        {"Command20", QT_TRANSLATE_NOOP("Workbench", "恒速运动：运动")},
        {"Command21", QT_TRANSLATE_NOOP("Workbench", "恒速运动（方向、速度）：运动")},
        {"Command46", QT_TRANSLATE_NOOP("Workbench", "绝对位置：0")},
        {"Command47", QT_TRANSLATE_NOOP("Workbench", "相对位置：0")},
        {"Command74", QT_TRANSLATE_NOOP("Workbench", "闭环控制：绝对位置")},
        {"Command92", QT_TRANSLATE_NOOP("Workbench", "其他：加速度")},
        {"Command93", QT_TRANSLATE_NOOP("Workbench", "其他：减速度")},
        {"Text17", QT_TRANSLATE_NOOP("Workbench", "运动速度：查询值")},
        {"Text18", QT_TRANSLATE_NOOP("Workbench", "绝对位置：查询值")},
        {"Text19", QT_TRANSLATE_NOOP("Workbench", "相对位置：查询值")},
        {"Text32", QT_TRANSLATE_NOOP("Workbench", "运动因子：数值")},
        {"Text4", QT_TRANSLATE_NOOP("Workbench", "齿轮分子：数值")},
        {"Text39", QT_TRANSLATE_NOOP("Workbench", "齿轮分母：数值")},
        {"Combo3", QT_TRANSLATE_NOOP("Workbench", "位置运动：方向")},
        {"Combo4", QT_TRANSLATE_NOOP("Workbench", "恒速运动：方向")},
        {"Combo6", QT_TRANSLATE_NOOP("Workbench", "基本命令：波特率")},
        {"Combo9", QT_TRANSLATE_NOOP("Workbench", "CAN波特率：取值")},
        {"Combo11", QT_TRANSLATE_NOOP("Workbench", "控制方向：取值")},
        {"Combo12", QT_TRANSLATE_NOOP("Workbench", "编码方向：取值")},
    };
    for (const auto& entry : kNames) {
        if (QWidget* widget = control<QWidget>(QLatin1String(entry.control))) {
            bindSpokenName(widget, entry.name);
        }
    }
}

void FrmMain::wireShortcuts() {
    // Esc stops the drive at the current address from anywhere in the window, a text box
    // with the focus included: the button's own click, so it frames and logs as a click does.
    auto* stopNow = control<QPushButton>(QStringLiteral("Command23"));
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setObjectName(QStringLiteral("StopShortcut"));
    connect(stop, &QShortcut::activated, stopNow, &QPushButton::click);
    bindToolTip(stopNow,
                QT_TRANSLATE_NOOP("Workbench",
                                  "立即停止当前地址的驱动器。快捷键 Esc：在窗口任何位置都有效，"
                                  "输入框中也一样"));

    auto* openClose = new QShortcut(QKeySequence(Qt::Key_F2), this);
    openClose->setObjectName(QStringLiteral("PortShortcut"));
    connect(openClose, &QShortcut::activated, m_serial, &SerialPanel::openOrClose);

    auto* clearLogs = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    clearLogs->setObjectName(QStringLiteral("ClearLogsShortcut"));
    connect(clearLogs, &QShortcut::activated, this, [this] {
        m_session->receiveLog().clear();
        m_session->sendLog().clear();
    });
    for (const char* name : {"Command36", "Command6"}) {
        bindToolTip(control<QWidget>(QLatin1String(name)),
                    QT_TRANSLATE_NOOP("Workbench", "清空这个日志（Ctrl+L 清空两个日志）"));
    }
}

void FrmMain::chooseLanguage(UiLanguage language) {
    const bool switched = setLanguage(language);
    // The selector shows the language the window speaks, whether or not the switch worked.
    m_combo10->setCurrentIndex(currentLanguage() == UiLanguage::English ? 1 : 0);
    if (!switched) {
        showProblem(tr("无法加载所选语言的翻译"));
        return;
    }
    rememberLanguage(language);
    // Longer captions may need a wider window, within the screen it stands on.
    if (const QScreen* onScreen = screen()) {
        fitInto(onScreen->availableGeometry());
    }
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (m_listPanel->isModified() && !m_listPanel->entries().isEmpty()) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("命令列表"), tr("命令列表已修改，尚未保存。是否保存？"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Discard) {
            m_listPanel->discardList();
        } else if (answer != QMessageBox::Save || !m_listPanel->saveList()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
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
    // The port hands its bytes to the session itself; this takes the same road.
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
        m_pacer->setText(replyTarget(controlShowing(update.quantity)), update.text);
    }
    for (const auto& update : decoding.lamps) {
        m_pacer->setLamp(qobject_cast<Lamp*>(replyTarget(controlShowing(update.indicator))),
                         update.on);
    }
    // The gatherer's reply time holds while the reply is being handed on.
    m_sessionTools->replyReceived(chunk, decoding.captureLine, m_session->gatherer().plcMode(),
                                  port().deviceName(), m_session->gatherer().replyStartedAt());
    return 0;
}

} // namespace torvane
