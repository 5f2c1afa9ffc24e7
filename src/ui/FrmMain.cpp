// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"

#include "link/LinkSession.h"
#include "link/TextParsing.h"
#include "serial/CommPort.h"
#include "tools/SessionPollLink.h"
#include "ui/CombinedLog.h"
#include "ui/InfoPages.h"
#include "ui/Language.h"
#include "ui/LogFindBar.h"
#include "ui/LogPane.h"
#include "ui/ReplyView.h"
#include "ui/ScreenPacer.h"
#include "ui/SessionTools.h"
#include "ui/SpokenNames.h"
#include "ui/StatusLine.h"
#include "ui/StopKey.h"
#include "ui/TopRows.h"
#include "ui/WindowSettings.h"
#include "ui/monitor/MonitorPage.h"
#include "ui/panels/Catalogue.h"
#include "ui/panels/CommandButtons.h"
#include "ui/panels/CommandListPanel.h"
#include "ui/panels/Panels.h"
#include "ui/panels/RawToolsPanel.h"
#include "ui/widgets/CompactRows.h"
#include "ui/widgets/DropDownNames.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace torvane {

namespace {

constexpr int kMainPage = 2;
// A title bar and borders, as most window managers draw them.
constexpr QMargins kFrameAllowance(4, 30, 4, 4);

} // namespace

FrmMain::FrmMain(QWidget* parent) : FrmMain(SerialDeviceSource::system(), parent) {}

FrmMain::FrmMain(SerialDeviceSource devices, QWidget* parent) : QMainWindow(parent) {
    nameDropDownsByCaption();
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
    m_replies = std::make_unique<ReplyView>(*this, *m_pacer);
    m_topRows = new TopRows(*this, *m_session);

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
    followLanguage(*statusBar());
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
    const QMargins shownFrame(inner.left() - outerNow.left(), inner.top() - outerNow.top(),
                              outerNow.right() - inner.right(), outerNow.bottom() - inner.bottom());
    const QMargins frame(std::max(kFrameAllowance.left(), shownFrame.left()),
                         std::max(kFrameAllowance.top(), shownFrame.top()),
                         std::max(kFrameAllowance.right(), shownFrame.right()),
                         std::max(kFrameAllowance.bottom(), shownFrame.bottom()));
    // The tab widget's strip and the frame around its pages.
    const QSize content =
        m_mainPage->sizeHint() +
        QSize(8, m_tabs->tabBar()->sizeHint().height() + 8 + statusBar()->sizeHint().height());
    // It never shrinks under the user, but never outgrows the screen either.
    const QSize wanted = isVisible() ? content.expandedTo(size()) : content;
    resize(wanted.boundedTo(available.marginsRemoved(frame).size()));
    // A shown window is placed by the frame it has, none without a window manager, so a refit
    // that fits does not move it.
    const QRect outer = geometry().marginsAdded(isVisible() ? shownFrame : frame);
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
    left->addWidget(m_topRows->build(*m_tabs));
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
    right->addWidget(makeLogo());
    QWidget* sessionRow = m_sessionTools->buildRow();
    right->addWidget(sessionRow);
    QWidget* receiveBlock = buildLogBlock({QT_TRANSLATE_NOOP("Workbench", "接收内容："),
                                           QT_TRANSLATE_NOOP("Workbench", "接收内容：字节数"),
                                           QT_TRANSLATE_NOOP("Workbench", "接收内容：清空")},
                                          QStringLiteral("Label1"), QStringLiteral("Label45"),
                                          QStringLiteral("Command36"),
                                          QStringLiteral("RichTextBox1"), m_session->receiveLog());
    right->addWidget(receiveBlock, 1);
    QWidget* sendBlock = buildLogBlock({QT_TRANSLATE_NOOP("Workbench", "发送内容："),
                                        QT_TRANSLATE_NOOP("Workbench", "发送内容：字节数"),
                                        QT_TRANSLATE_NOOP("Workbench", "发送内容：清空")},
                                       QStringLiteral("Label2"), QStringLiteral("Label44"),
                                       QStringLiteral("Command6"), QStringLiteral("RichTextBox2"),
                                       m_session->sendLog());
    right->addWidget(sendBlock, 1);
    auto* combined = new CombinedLog(m_session->receiveLog(), m_session->sendLog(), this);
    m_serial->setLineEventWriter([combined](const QString& line) { combined->noteInBoth(line); });
    QWidget* combinedBlock = buildLogBlock(
        {QT_TRANSLATE_NOOP("Workbench", "收发内容："),
         QT_TRANSLATE_NOOP("Workbench", "收发内容：字节数"),
         QT_TRANSLATE_NOOP("Workbench", "收发内容：清空")},
        QStringLiteral("CombinedLabel"), QStringLiteral("CombinedCounter"),
        QStringLiteral("CombinedClear"), QStringLiteral("CombinedLogPane"), combined->model());
    right->addWidget(combinedBlock, 2);
    showCombinedLog(*sessionRow->findChild<QCheckBox*>(QStringLiteral("CombinedLogCheck")),
                    *receiveBlock, *sendBlock, *combinedBlock);
    auto* rawTools = new QWidget;
    rawTools->setObjectName(QStringLiteral("RawTools"));
    new RawToolsPanel(*rawTools, m_state, *m_session,
                      {[this](const QString& entry) { return m_listPanel->record(entry); },
                       [this] { m_topRows->plcModeOff(); },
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

    compactRows(*page);
    m_mainPage = page;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("MainPageScroll"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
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
    // A fixed size keeps each new count from relaying out the whole page, and a background of
    // its own from painting the page behind it with every count.
    counter->setFixedSize(80, counter->sizeHint().height());
    counter->setAutoFillBackground(true);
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
    column->addWidget(new LogFindBar(*pane, captions.title));

    connect(clear, &QPushButton::clicked, &model, &LogModel::clear);
    connect(pane, &LogPane::refreshWanted, m_pacer,
            [this, pane] { m_pacer->refreshLater(pane, [pane] { return pane->catchUp(); }); });
    connect(pane, &LogPane::saveRequested, m_sessionTools,
            [this, &model] { m_sessionTools->saveLogs(&model); });
    return block;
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
            showProblem(reading.problem);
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
    m_session->setGate([this](const Frame& frame, std::function<void()> sendLater) {
        return m_monitor->holdForLater(frame, std::move(sendLater));
    });
    m_session->setQuietReplies(
        [this](const Frame& reply) { return m_monitor->takeQuietReply(reply); });
    return m_monitor;
}

void FrmMain::wireWindow() {
    m_commands = new CommandButtons(*this, m_state, *m_session,
                                    [this](const QString& message) { showProblem(message); });
    m_commands->connectButtons();

    m_topRows->wire();

    connect(m_tabs, &QTabWidget::tabBarDoubleClicked, this, [this] {
        m_state.K1State = false;
        m_state.K2State = false;
    });

    connect(m_session, &LinkSession::replyDecoded, this, &FrmMain::CommRec);

    QComboBox& selector = m_topRows->languageSelector();
    selector.setCurrentIndex(currentLanguage() == UiLanguage::English ? 1 : 0);
    connect(&selector, &QComboBox::activated, this, [this](int index) {
        chooseLanguage(index == 1 ? UiLanguage::English : UiLanguage::Chinese);
    });

    wireShortcuts();
    nameForScreenReaders(*this);
}

void FrmMain::wireShortcuts() {
    // Esc stops the drive at the current address from anywhere in the window, a text box
    // with the focus included: the button's own click, so it frames and logs as a click does.
    auto* stopNow = control<QPushButton>(QStringLiteral("Command23"));
    new StopKey(*this, *stopNow);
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
    wireFindShortcut(*this);
    // Where the focus is shows at a glance, in this window and its dialogs.
    FocusRing::install();
    for (const char* name : {"Command36", "Command6"}) {
        bindToolTip(control<QWidget>(QLatin1String(name)),
                    QT_TRANSLATE_NOOP("Workbench", "清空这个日志（Ctrl+L 清空两个日志）"));
    }
}

void FrmMain::chooseLanguage(UiLanguage language) {
    const bool switched = setLanguage(language);
    // The selector shows the language the window speaks, whether or not the switch worked.
    m_topRows->languageSelector().setCurrentIndex(currentLanguage() == UiLanguage::English ? 1 : 0);
    if (!switched) {
        showProblem(tr("无法加载所选语言的翻译"));
        return;
    }
    rememberLanguage(language);
    // Longer captions may need a wider window, within the screen it stands on; as the new
    // captions are laid out, so what they need is known.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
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

void FrmMain::SendComm(const QByteArray& frame, bool logged) {
    m_session->send(frame, logged);
}

void FrmMain::MSComm1_OnComm(const QByteArray& bytes) {
    // The port hands its bytes to the session itself; this takes the same road.
    m_session->receive(bytes);
}

qint16 FrmMain::CommRec(const QByteArray&, const ReplyDecoding& decoding, const Frame& reply) {
    m_replies->show(decoding);
    // The gatherer's reply time holds while the reply is being handed on.
    m_sessionTools->replyReceived(reply, decoding.captureLine, m_session->gatherer().plcMode(),
                                  port().deviceName(), m_session->gatherer().replyStartedAt());
    return 0;
}

} // namespace torvane
