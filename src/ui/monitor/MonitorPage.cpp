// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/monitor/MonitorPage.h"

#include "link/SessionClock.h"
#include "tools/AddressList.h"
#include "ui/Language.h"
#include "ui/monitor/BusScanDialog.h"
#include "ui/monitor/MonitorCharts.h"
#include "ui/widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

namespace torvane {

namespace {

// One check box per pollable quantity. `name` becomes the box's object name and `caption` its
// text. The constructor builds the boxes in this array's order, so an index into m_quantityBoxes
// is the same index here.
struct QuantityBox {
    PollQuantity quantity;
    const char* name;
    const char* caption;
};
// The order counts: the constructor checks m_quantityBoxes[1] by index, which is the Absolute
// entry. Reordering the entries changes which quantity a fresh page starts with.
constexpr QuantityBox kQuantityBoxes[] = {
    {PollQuantity::Speed, "MonitorSpeed", QT_TRANSLATE_NOOP("Workbench", "运动速度")},
    {PollQuantity::Absolute, "MonitorAbsolute", QT_TRANSLATE_NOOP("Workbench", "绝对位置")},
    {PollQuantity::Relative, "MonitorRelative", QT_TRANSLATE_NOOP("Workbench", "相对位置")},
    {PollQuantity::ClosedLoopAbsolute, "MonitorClosedLoopAbsolute",
     QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置")},
    {PollQuantity::ClosedLoopRelative, "MonitorClosedLoopRelative",
     QT_TRANSLATE_NOOP("Workbench", "闭环相对位置")},
    {PollQuantity::MotionStatus, "MonitorMotionStatus", QT_TRANSLATE_NOOP("Workbench", "运动状态")},
    {PollQuantity::Inputs, "MonitorInputs", QT_TRANSLATE_NOOP("Workbench", "输入 IN1-IN5")},
    {PollQuantity::FollowingError, "MonitorFollowingError",
     QT_TRANSLATE_NOOP("Workbench", "跟随误差")},
};

// A choice of display span: the combo item's caption and the window length in seconds, which is
// stored as that item's data.
struct Span {
    const char* caption;
    int seconds;
};
// Items are added in this order and renamed by index in the span binding, so item i always takes
// its text from kSpans[i]. The first entry, 60 seconds, is the combo's initial current item.
constexpr Span kSpans[] = {{QT_TRANSLATE_NOOP("Workbench", "60 秒"), 60},
                           {QT_TRANSLATE_NOOP("Workbench", "5 分钟"), 300},
                           {QT_TRANSLATE_NOOP("Workbench", "10 分钟"), 600},
                           {QT_TRANSLATE_NOOP("Workbench", "30 分钟"), 1800},
                           {QT_TRANSLATE_NOOP("Workbench", "1 小时"), 3600}};

// Formats the timeout count for the status line. It is called afresh each time the status is
// shown, so the count is the round's current one.
QString timeoutsText(qint64 timeouts) {
    return uiText(QT_TRANSLATE_NOOP("Workbench", "超时：%1")).arg(timeouts);
}

// Joins the round's late-reply count and its current timeout limit in milliseconds. The
// constructor's binding uses this text, and so does each replyTimingChanged signal.
QString replyTimingText(const PollRound& round) {
    return uiText(QT_TRANSLATE_NOOP("Workbench", "迟到应答：%1，超时时限：%2 ms"))
        .arg(round.lateReplies())
        .arg(round.timeoutMs());
}

} // namespace

// m_scan reads m_window.setSpeed rather than the moved-from parameter. This works because m_window
// is declared before m_scan in the header, and members are initialised in declaration order.
// Swapping those two members would hand m_scan an empty function.
MonitorPage::MonitorPage(PollLink& link, Window window, QWidget* parent)
    : QWidget(parent), m_link(link), m_window(std::move(window)), m_round(link),
      m_scan(link, m_window.setSpeed) {
    setObjectName(QStringLiteral("MonitorPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);

    auto* side = new QVBoxLayout;
    auto* quantities = new QWidget;
    quantities->setObjectName(QStringLiteral("MonitorQuantities"));
    auto* boxes = new QVBoxLayout(quantities);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "监视量：")));
    // Each box carries its quantity as the int property "quantity", which chosenQuantities reads
    // back. The poll set therefore depends on that property and not on the box's position in the
    // list.
    for (const QuantityBox& entry : kQuantityBoxes) {
        auto* box = captioned(new QCheckBox, entry.caption);
        box->setObjectName(QLatin1String(entry.name));
        box->setProperty("quantity", int(entry.quantity));
        boxes->addWidget(box);
        m_quantityBoxes << box;
    }
    // Index 1 is kQuantityBoxes[1], PollQuantity::Absolute, so a new page polls the absolute
    // position until the user changes the boxes.
    m_quantityBoxes[1]->setChecked(true);
    side->addWidget(quantities);

    auto* settings = new QGridLayout;
    auto* periodLabel = captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "轮询周期(ms)："));
    settings->addWidget(periodLabel, 0, 0);
    m_period = new QSpinBox;
    m_period->setObjectName(QStringLiteral("MonitorPeriod"));
    // The range comes from PollRound's own limits. Any value the spin box allows is therefore one
    // setPeriodMs accepts, both live through the valueChanged connection and at start.
    m_period->setRange(PollRound::kMinPeriodMs, PollRound::kMaxPeriodMs);
    m_period->setValue(100);
    // 0: the next query as soon as the previous reply is complete.
    bindText(m_period, [this] {
        m_period->setSpecialValueText(uiText(QT_TRANSLATE_NOOP("Workbench", "尽快")));
    });
    labelFor(periodLabel, m_period);
    // Screen readers reach the spin box's own editor too.
    bindSpokenName(m_period->findChild<QLineEdit*>(),
                   QT_TRANSLATE_NOOP("Workbench", "轮询周期(ms)"));
    settings->addWidget(m_period, 0, 1);
    auto* spanLabel = captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "显示时长："));
    settings->addWidget(spanLabel, 1, 0);
    m_span = new QComboBox;
    m_span->setObjectName(QStringLiteral("MonitorSpan"));
    for (const Span& span : kSpans) {
        // Items start with empty text and the binding below names them. The seconds go in as item
        // data, which the currentIndexChanged handler reads back.
        m_span->addItem(QString(), span.seconds);
    }
    // Renaming the items keeps the chosen one: no index change, nothing cleared.
    bindText(m_span, [this] {
        for (int i = 0; i < m_span->count(); ++i) {
            m_span->setItemText(i, uiText(kSpans[i].caption));
        }
    });
    labelFor(spanLabel, m_span);
    settings->addWidget(m_span, 1, 1);
    settings->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "地址列表：")), 2, 0);
    m_addresses = new QLineEdit;
    m_addresses->setObjectName(QStringLiteral("MonitorAddresses"));
    // The placeholder describes chosenAddresses: a blank field polls only the window's current
    // address.
    bindText(m_addresses, [this] {
        m_addresses->setPlaceholderText(
            uiText(QT_TRANSLATE_NOOP("Workbench", "16进制地址，如 1-4,7；空：当前地址")));
        m_addresses->setAccessibleName(uiText(QT_TRANSLATE_NOOP("Workbench", "地址列表")));
    });
    settings->addWidget(m_addresses, 2, 1);
    side->addLayout(settings);

    m_logFrames = captioned(new QCheckBox, QT_TRANSLATE_NOOP("Workbench", "记录轮询帧"));
    m_logFrames->setObjectName(QStringLiteral("MonitorLogFrames"));
    side->addWidget(m_logFrames);

    auto* buttons = new QGridLayout;
    m_start = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "开始"));
    m_start->setObjectName(QStringLiteral("MonitorStart"));
    m_stop = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "停止"));
    m_stop->setObjectName(QStringLiteral("MonitorStop"));
    // Stop starts disabled. startPolling and stopPolling always flip Start, Stop and the address
    // field together, so only one of the two buttons is clickable at a time.
    m_stop->setEnabled(false);
    m_pause = new QPushButton;
    m_pause->setObjectName(QStringLiteral("MonitorPause"));
    m_pause->setCheckable(true);
    bindText(m_pause, [this] { showPauseCaption(); });
    auto* autoScale = captioned(new QCheckBox, QT_TRANSLATE_NOOP("Workbench", "自动缩放"));
    autoScale->setObjectName(QStringLiteral("MonitorAutoScale"));
    autoScale->setChecked(true);
    auto* clear = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "清除曲线"));
    clear->setObjectName(QStringLiteral("MonitorClear"));
    auto* csv = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "导出CSV…"));
    csv->setObjectName(QStringLiteral("MonitorExportCsv"));
    auto* png = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "导出图片…"));
    png->setObjectName(QStringLiteral("MonitorExportPng"));
    auto* scan = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "扫描总线…"));
    scan->setObjectName(QStringLiteral("MonitorScan"));
    buttons->addWidget(m_start, 0, 0);
    buttons->addWidget(m_stop, 0, 1);
    buttons->addWidget(m_pause, 1, 0);
    buttons->addWidget(autoScale, 1, 1);
    buttons->addWidget(clear, 2, 0);
    buttons->addWidget(csv, 3, 0);
    buttons->addWidget(png, 3, 1);
    // The scan button spans both columns of the last row.
    buttons->addWidget(scan, 4, 0, 1, 2);
    side->addLayout(buttons);

    m_timeouts = new QLabel;
    m_timeouts->setObjectName(QStringLiteral("MonitorTimeouts"));
    // m_status holds a function rather than a string, so the binding can call it again and redraw
    // the text in a new language. showStatus swaps in export errors, and later the timeouts again.
    m_status = [this] { return timeoutsText(m_round.timeouts()); };
    bindText(m_timeouts, [this] { m_timeouts->setText(m_status()); });
    side->addWidget(m_timeouts);
    m_replyTiming = new QLabel;
    m_replyTiming->setObjectName(QStringLiteral("MonitorReplyTiming"));
    bindText(m_replyTiming, [this] { m_replyTiming->setText(replyTimingText(m_round)); });
    side->addWidget(m_replyTiming);
    side->addStretch(1);
    row->addLayout(side);

    auto* plots = new QVBoxLayout;
    plots->addWidget(buildControlRow());
    m_charts = new MonitorCharts;
    m_charts->setObjectName(QStringLiteral("MonitorCharts"));
    plots->addWidget(m_charts, 1);
    row->addLayout(plots, 1);

    connect(m_start, &QPushButton::clicked, this, &MonitorPage::startPolling);
    connect(m_stop, &QPushButton::clicked, this, &MonitorPage::stopPolling);
    // Pausing is two-way. The button drives the charts, and pausedChanged drives the button back,
    // for example when startPolling or a span change unpauses. setChecked with an unchanged state
    // emits no toggled, so the loop ends there.
    connect(m_pause, &QPushButton::toggled, m_charts, &MonitorCharts::setPaused);
    connect(m_charts, &MonitorCharts::pausedChanged, this, [this](bool paused) {
        m_pause->setChecked(paused);
        showPauseCaption();
    });
    connect(autoScale, &QCheckBox::toggled, m_charts, &MonitorCharts::setAutoScale);
    connect(clear, &QPushButton::clicked, m_charts, &MonitorCharts::clear);
    // A new span resets the window length and the visible range, then unpauses so the plot follows
    // live data. For example, choosing the 5-minute item gives setWindowSeconds(300) and
    // setTimeRange(0, 300).
    connect(m_span, &QComboBox::currentIndexChanged, this, [this] {
        const int seconds = m_span->currentData().toInt();
        m_charts->setWindowSeconds(seconds);
        m_charts->setTimeRange(0, seconds);
        m_charts->setPaused(false);
    });
    connect(m_period, &QSpinBox::valueChanged, &m_round, &PollRound::setPeriodMs);
    // Quantities come and go while polling, from the next round on.
    for (QCheckBox* box : std::as_const(m_quantityBoxes)) {
        // Only a running round is updated here. An idle page needs nothing, because startPolling
        // reads the boxes itself.
        connect(box, &QCheckBox::toggled, this, [this] {
            if (m_round.isRunning()) {
                m_round.setQuantities(chosenQuantities());
            }
        });
    }
    // Both quiet flags are the inverse of the log box. The explicit setQuiet(true) calls below
    // match the box's unchecked start, since toggled does not fire for the initial state.
    connect(m_logFrames, &QCheckBox::toggled, this, [this](bool on) {
        m_round.setQuiet(!on);
        m_scan.setQuiet(!on);
    });
    m_round.setQuiet(true);
    m_scan.setQuiet(true);
    connect(csv, &QPushButton::clicked, this, &MonitorPage::exportCsv);
    connect(png, &QPushButton::clicked, this, &MonitorPage::exportPng);
    connect(scan, &QPushButton::clicked, this, &MonitorPage::openScan);
    connect(&m_round, &PollRound::sampled, this, &MonitorPage::onSample);
    connect(&m_round, &PollRound::timedOut, this, &MonitorPage::onTimeout);
    connect(&m_round, &PollRound::replyTimingChanged, this,
            [this] { m_replyTiming->setText(replyTimingText(m_round)); });
}

// The result follows kQuantityBoxes order, not the order of clicks. For example, checking Inputs
// and then Speed yields {Speed, Inputs}.
QList<PollQuantity> MonitorPage::chosenQuantities() const {
    QList<PollQuantity> chosen;
    for (const QCheckBox* box : m_quantityBoxes) {
        if (box->isChecked()) {
            chosen << PollQuantity(box->property("quantity").toInt());
        }
    }
    return chosen;
}

bool MonitorPage::logsPollFrames() const {
    return m_logFrames->isChecked();
}

// The poll round sees each reply first, and only replies it calls Other reach the scan. Late
// replies are always swallowed. Poll and scan answers are swallowed only while logging is off.
// Because of the && order, m_scan.offerReply is still called even when logging is on.
bool MonitorPage::takeQuietReply(const Frame& reply) {
    switch (m_round.offerReply(reply)) {
    case ReplyFate::Late:
        return true;
    case ReplyFate::Answer:
        return !logsPollFrames();
    case ReplyFate::Other:
        break;
    }
    return m_scan.offerReply(reply) && !logsPollFrames();
}

// Polling refuses to start with no quantity chosen, while already polling, or during a scan,
// because the round and the scan share the link. An empty quantity set returns silently; address
// problems are reported inside chosenAddresses.
void MonitorPage::startPolling() {
    const QList<PollQuantity> chosen = chosenQuantities();
    if (chosen.isEmpty() || m_round.isRunning() || m_scan.isRunning()) {
        return;
    }
    const std::optional<QList<quint8>> addresses = chosenAddresses();
    if (!addresses) {
        return;
    }
    // Addresses, period and quantities are set before start so the first round already uses them.
    // The charts are cleared before start so old and new samples never share a plot.
    m_round.setAddresses(*addresses);
    m_round.setPeriodMs(m_period->value());
    m_round.setQuantities(chosen);
    m_charts->clear();
    m_charts->setPaused(false);
    m_round.start();
    // Resets the status line to the timeout count, replacing any export error still shown.
    showStatus([this] { return timeoutsText(m_round.timeouts()); });
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // The address field stays locked while running because the addresses are read only here, at
    // start.
    m_addresses->setEnabled(false);
}

void MonitorPage::stopPolling() {
    m_round.stop();
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    m_addresses->setEnabled(true);
}

// Whitespace-only text counts as empty, so the window's single address is used. If the window has
// none, the result is nullopt and nothing is reported here. A parse failure passes the parser's
// problem text to report, when one is set.
std::optional<QList<quint8>> MonitorPage::chosenAddresses() const {
    if (m_addresses->text().trimmed().isEmpty()) {
        const std::optional<quint8> address = m_window.address();
        return address ? std::optional(QList<quint8>{*address}) : std::nullopt;
    }
    QString problem;
    const std::optional<QList<quint8>> list = parseAddressList(m_addresses->text(), &problem);
    if (!list && m_window.report) {
        m_window.report(problem);
    }
    return list;
}

QWidget* MonitorPage::buildControlRow() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("MonitorControls"));
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(0, 0, 0, 0);
    // The edit pointer is written through the reference. The button calls that follow therefore
    // capture an already-built m_moveValue or m_moveSpeed. Calling button before field would
    // capture nullptr.
    const auto field = [line](const char* name, const char* caption, QLineEdit*& edit) {
        line->addWidget(captioned(new QLabel, caption));
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setMaximumWidth(110);
        bindSpokenName(edit, caption);
        line->addWidget(edit);
    };
    // The value edit's text is read at click time, not at build time. A null edit sends an empty
    // QString, and nothing happens when press is unset.
    const auto button = [this, line](const char* name, const char* caption, const char* panelButton,
                                     const char* panelField, QLineEdit* value) {
        auto* pushButton = captioned(new QPushButton, caption);
        pushButton->setObjectName(QLatin1String(name));
        connect(pushButton, &QPushButton::clicked, this, [this, panelButton, panelField, value] {
            if (m_window.press) {
                m_window.press(panelButton, panelField, value ? value->text() : QString());
            }
        });
        line->addWidget(pushButton);
    };
    field("MonitorMoveValue", QT_TRANSLATE_NOOP("Workbench", "脉冲数/位置"), m_moveValue);
    button("MonitorMoveRelative", QT_TRANSLATE_NOOP("Workbench", "相对运动"), "Command18", "Text8",
           m_moveValue);
    button("MonitorMoveAbsolute", QT_TRANSLATE_NOOP("Workbench", "绝对运动"), "Command74", "Text8",
           m_moveValue);
    field("MonitorMoveSpeed", QT_TRANSLATE_NOOP("Workbench", "速度"), m_moveSpeed);
    button("MonitorRun", QT_TRANSLATE_NOOP("Workbench", "恒速运动"), "Command20", "Text10",
           m_moveSpeed);
    // No field and no value: press receives nullptr as the field and an empty text.
    button("MonitorSlowStop", QT_TRANSLATE_NOOP("Workbench", "减速停止"), "Command22", nullptr,
           nullptr);
    button("MonitorStopNow", QT_TRANSLATE_NOOP("Workbench", "立即停止"), "Command23", nullptr,
           nullptr);
    line->addStretch(1);
    return bar;
}

// The round's own timestamp, the second argument, is ignored. Each sample is placed at
// SessionClock::now() divided by 1000.
void MonitorPage::onSample(PollQuantity quantity, qint64, const QList<qint64>& values,
                           quint8 address) {
    // The logs' and the capture file's clock, so a plot reads against them.
    m_charts->addSample(address, quantity, SessionClock::now() / 1000, values);
}

// A timeout puts the timeout count back on the status line, replacing an export error if one was
// shown.
void MonitorPage::onTimeout() {
    showStatus([this] { return timeoutsText(m_round.timeouts()); });
}

// Polling is stopped first because startPolling refuses while a scan runs and both use the same
// link. open() shows the dialog window-modal without blocking. WA_DeleteOnClose frees it when it
// closes.
void MonitorPage::openScan() {
    if (m_round.isRunning()) {
        stopPolling();
    }
    auto* dialog = new BusScanDialog(m_scan, m_link.baudRate(), m_window.useDrive,
                                     m_window.dialogParent ? m_window.dialogParent() : this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MonitorPage::exportCsv() {
    const QString path = QFileDialog::getSaveFileName(
        this, uiText(QT_TRANSLATE_NOOP("Workbench", "导出CSV")), QString(),
        uiText(QT_TRANSLATE_NOOP("Workbench", "CSV 文件 (*.csv)")));
    if (path.isEmpty()) {
        return;
    }
    // QSaveFile writes to a temporary file and commit() replaces the target, so a failed export
    // leaves any existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_charts->csv()) < 0 || !file.commit()) {
        // The error text is taken now, by value, because `file` is destroyed when this function
        // returns.
        showStatus([path, cause = file.errorString()] {
            return uiText(QT_TRANSLATE_NOOP("Workbench", "无法写入 %1：%2")).arg(path, cause);
        });
    }
}

void MonitorPage::exportPng() {
    const QString path = QFileDialog::getSaveFileName(
        this, uiText(QT_TRANSLATE_NOOP("Workbench", "导出图片")), QString(),
        uiText(QT_TRANSLATE_NOOP("Workbench", "PNG 图片 (*.png)")));
    // A cancelled dialog gives an empty path and does nothing. A failed save reports only the
    // path, as QPixmap::save gives no reason.
    if (!path.isEmpty() && !m_charts->grab().save(path, "PNG")) {
        showStatus(
            [path] { return uiText(QT_TRANSLATE_NOOP("Workbench", "无法写入 %1")).arg(path); });
    }
}

// This runs both from the text binding and after pausedChanged, because setChecked alone does not
// update the caption.
void MonitorPage::showPauseCaption() {
    // The caption names what a click does next.
    m_pause->setText(m_pause->isChecked() ? uiText(QT_TRANSLATE_NOOP("Workbench", "继续显示"))
                                          : uiText(QT_TRANSLATE_NOOP("Workbench", "暂停显示")));
}

// Every status message goes through m_status, so a later re-translation re-runs whichever message
// is current.
void MonitorPage::showStatus(std::function<QString()> text) {
    m_status = std::move(text);
    m_timeouts->setText(m_status());
}

} // namespace torvane
