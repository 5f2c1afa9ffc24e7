// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/monitor/MonitorCharts.h"

#include "link/SessionClock.h"
#include "ui/Language.h"
#include "ui/monitor/NiceTicks.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace torvane {

namespace {

// Indexes every per-chart array (m_charts, m_views, the axes, kChartTitles, kUnits) and a line's
// `chart`; the constructor stacks the charts top to bottom in this order.
enum Chart { Positions = 0, Speed = 1, States = 2 };

// Indexed by Chart; QT_TRANSLATE_NOOP only marks the text, and uiText translates it each time the
// titles are set.
constexpr const char* kChartTitles[] = {QT_TRANSLATE_NOOP("Workbench", "位置（脉冲）"),
                                        QT_TRANSLATE_NOOP("Workbench", "速度（脉冲/秒）"),
                                        QT_TRANSLATE_NOOP("Workbench", "状态")};
// Indexed by Chart and appended to readout values; the state chart has none, so its values show as
// bare numbers.
constexpr const char* kUnits[] = {QT_TRANSLATE_NOOP("Workbench", "脉冲"),
                                  QT_TRANSLATE_NOOP("Workbench", "脉冲/秒"), nullptr};

// Ties a quantity to its chart and its readout name; lookOf is the only way in.
struct QuantityLook {
    PollQuantity quantity;
    const char* name;
    int chart;
};
// Each quantity a line can have must appear here, since lookOf indexes this table with whatever
// position its search ends on. The Inputs entry's name is never shown, as title() builds "IN1",
// "IN2", … for it.
constexpr QuantityLook kLooks[] = {
    {PollQuantity::Speed, QT_TRANSLATE_NOOP("Workbench", "运动速度"), Speed},
    {PollQuantity::Absolute, QT_TRANSLATE_NOOP("Workbench", "绝对位置"), Positions},
    {PollQuantity::Relative, QT_TRANSLATE_NOOP("Workbench", "相对位置"), Positions},
    {PollQuantity::ClosedLoopAbsolute, QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置"), Positions},
    {PollQuantity::ClosedLoopRelative, QT_TRANSLATE_NOOP("Workbench", "闭环相对位置"), Positions},
    {PollQuantity::MotionStatus, QT_TRANSLATE_NOOP("Workbench", "运动中"), States},
    {PollQuantity::Inputs, "IN", States},
    {PollQuantity::FollowingError, QT_TRANSLATE_NOOP("Workbench", "跟随误差"), Positions},
};

// Okabe and Ito's colours, which stay apart for the common colour-vision deficiencies; the
// pale yellow last, as it reads worst on white. Beyond eight lines a chart repeats them with
// another dash, so no two lines of a chart look alike.
constexpr QRgb kPalette[] = {0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                             0xE69F00, 0x56B4E9, 0x000000, 0xF0E442};
// Picked by (inChart / kPaletteSize) % 4: the ninth line of a chart (inChart 8) takes the first
// colour again with a dashed pen, and styles only repeat from the 33rd line on.
constexpr Qt::PenStyle kDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
constexpr int kPaletteSize = int(std::size(kPalette));
// Bounds that hold whatever size a chart reports before its first layout.
constexpr int kMaxColumns = 4096;
// Upper bound on the tick count of both the value axes and the time axes.
constexpr int kMaxTicks = 12;

// Packs the three parts into disjoint bits: component in bits 0–2, quantity in bits 3–7, address
// above. For example, address 1, quantity 2, component 0 gives 256 + 16 + 0 = 272. Keys stay
// distinct only while component < 8 and the quantity's value < 32.
constexpr int key(quint8 address, PollQuantity quantity, int component) {
    return (int(address) << 8) | (int(quantity) << 3) | component;
}

// Linear search over kLooks; the distance from its start is the index of the match.
const QuantityLook& lookOf(PollQuantity quantity) {
    return kLooks[std::find_if(
                      std::begin(kLooks), std::end(kLooks),
                      [quantity](const QuantityLook& look) { return look.quantity == quantity; }) -
                  std::begin(kLooks)];
}

// Turns wheel, drag and pointer motion over one chart into time-axis calls on the owning
// MonitorCharts, so all three charts zoom, pan and show the cursor together.
class TimeChartView : public QChartView {
public:
    // Without the rubber band a left drag reaches mouseMoveEvent as a pan, and mouse tracking
    // delivers moves with no button held, which drive the hover cursor.
    TimeChartView(QChart* chart, MonitorCharts& owner) : QChartView(chart), m_owner(owner) {
        setRenderHint(QPainter::Antialiasing, false);
        setRubberBand(QChartView::NoRubberBand);
        setMouseTracking(true);
    }

protected:
    // The pointer's fraction of the plot width is the point zoomTime holds fixed: scrolling up
    // narrows the span to 0.8 of itself, scrolling down widens it by 1.25. Before the plot has a
    // width it zooms about the centre.
    void wheelEvent(QWheelEvent* event) override {
        const QRectF plot = chart()->plotArea();
        const double at =
            plot.width() > 0 ? (event->position().x() - plot.left()) / plot.width() : 0.5;
        m_owner.zoomTime(event->angleDelta().y() > 0 ? 0.8 : 1.25, std::clamp(at, 0.0, 1.0));
        event->accept();
    }
    // Only records where the drag starts; the base class never sees the press.
    void mousePressEvent(QMouseEvent* event) override {
        m_dragX = event->position().x();
        event->accept();
    }
    // A drag is measured in plot widths. For example, 100 px to the right on a 500 px plot gives
    // -0.2, which moves a 10 s view 2 s earlier. m_dragX is updated on each move, so every call
    // pans only by the distance since the last one.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) {
            const double width = chart()->plotArea().width();
            if (width > 0) {
                m_owner.panTime((m_dragX - event->position().x()) / width);
            }
            m_dragX = event->position().x();
        } else if (chart()->plotArea().contains(event->position())) {
            m_owner.hoverAt(chart()->mapToValue(event->position()).x());
        } else {
            m_owner.hoverAt(std::nullopt);
        }
        event->accept();
    }
    // Hides the cursor on every chart once the pointer leaves this one.
    void leaveEvent(QEvent* event) override {
        m_owner.hoverAt(std::nullopt);
        QChartView::leaveEvent(event);
    }

private:
    MonitorCharts& m_owner;
    double m_dragX = 0;
};

// Rebuilds an axis's labels from scratch. Each tick's value minus `shift` is where its label sits:
// the time axes pass the origin to turn clock seconds into axis seconds, and the value axes pass
// 0.
void replaceCategories(QCategoryAxis* axis, const Ticks& ticks, double shift,
                       const std::function<QString(double)>& label) {
    const QStringList old = axis->categoriesLabels();
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        axis->remove(*it);
    }
    axis->setStartValue(ticks.low - shift);
    for (const double value : ticks.values) {
        axis->append(label(value), value - shift);
    }
}

} // namespace

// The samples of one pixel column: the first, the lowest, the highest and the last.
struct MonitorCharts::Column {
    // Position on a grid fixed in time: floor(x / columnSeconds), with x in seconds after the
    // origin.
    qint64 index;
    QPointF start;
    QPointF low;
    QPointF high;
    QPointF end;
};

// One plotted series, keyed by drive address, quantity and component. It owns its samples and its
// column cache, while its chart and the readout grid own the series and label widgets.
struct MonitorCharts::Line {
    quint8 address;
    PollQuantity quantity;
    int component;
    int chart;
    // The offset is 1.5 times the line's position among the state lines: 0, 1.5, 3, …
    double offset; // state lines are stacked so that they never hide each other
    // Trimmed to the time window by addSample and setWindowSeconds.
    SampleRing ring{kRingCapacity};
    QLineSeries* series = nullptr;
    QLabel* name = nullptr;
    QLabel* value = nullptr;
    qsizetype sizedFor = 0; // the longest text `value` is sized for
    // Set when samples arrive or the window changes, and cleared by pointsOf. redraw recomputes
    // only the changed lines unless the whole view moved.
    bool changed = false;
    // What the series shows, and its lowest and highest value.
    QList<QPointF> drawn;
    // Start inverted, so a line with no points has low > high; fitValues turns a chart made only
    // of such lines into the range 0…1.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    // Pixel columns of `columnSeconds` from `firstColumn` on, with every sample up to the
    // `folded`-th ever appended folded in; none while the view shows every sample.
    std::deque<Column> columns;
    // Zero means no columns are held; any other width than the one pointsOf computes makes it
    // rebuild them.
    double columnSeconds = 0;
    qint64 firstColumn = 0;
    // A count over every sample ever appended, not a ring index; subtracting ring.appended() -
    // ring.size() gives the ring position, which still holds after old samples were dropped.
    qint64 folded = 0;

    bool step() const { return chart == States; }
    // "1: 绝对位置" in the window's language, or as written in files.
    QString title(bool translated) const {
        // For Inputs, component 0 becomes "IN1". The untranslated form keeps exported files
        // independent of the window's language.
        const char* source = lookOf(quantity).name;
        const QString text = quantity == PollQuantity::Inputs
                                 ? QStringLiteral("IN%1").arg(component + 1)
                                 : (translated ? uiText(source) : QString::fromUtf8(source));
        return QStringLiteral("%1: %2").arg(address).arg(text);
    }
};

// Builds three charts that share a time range, plus a readout column to the right. Series and
// readout rows come later, one per line, from lineFor.
MonitorCharts::MonitorCharts(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    const char* names[] = {"PositionChart", "SpeedChart", "StateChart"};
    for (int i = 0; i < kCharts; ++i) {
        auto* chart = new QChart;
        // The readout beside the charts names each line with its colour.
        chart->legend()->hide();
        auto* time = new QCategoryAxis;
        time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // A clock label sits centred on its tick, and the last tick may be the plot's right
        // edge: the chart leaves half the widest label beside it, or the view cuts it off.
        m_rightRoom =
            QFontMetrics(time->labelsFont()).horizontalAdvance(QStringLiteral("00:00:00.000")) / 2 +
            2;
        chart->setMargins(QMargins(2, 2, m_rightRoom, 2));
        auto* value = new QCategoryAxis;
        value->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(value, Qt::AlignLeft);
        auto* view = new TimeChartView(chart, *this);
        view->setObjectName(QLatin1String(names[i]));
        // The state chart is the short one: tall enough still for its title and time axis.
        view->setMinimumHeight(i == States ? 190 : 150);
        // The position and speed charts get twice the stretch of the state chart.
        column->addWidget(view, i == States ? 1 : 2);
        // A child of the chart, so it is drawn over the plot; hidden until hoverAt places it.
        auto* cursor = new QGraphicsLineItem(chart);
        cursor->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
        cursor->setZValue(10);
        cursor->hide();
        m_charts[size_t(i)] = chart;
        m_views[size_t(i)] = view;
        m_timeAxes[size_t(i)] = time;
        m_valueAxes[size_t(i)] = value;
        m_cursors[size_t(i)] = cursor;
        // An empty range makes the first fitValues of each chart scan its lines even with
        // auto-scale off.
        m_valueRange[size_t(i)] = {0, 0};
        // alignPlotAreas may set new margins, which change plot areas and re-enter here. This ends
        // once the margins it computes equal those already set.
        connect(chart, &QChart::plotAreaChanged, this, [this] {
            alignPlotAreas();
            wake();
        });
    }
    row->addLayout(column, 1);

    m_readout = new QWidget;
    m_readout->setObjectName(QStringLiteral("MonitorReadout"));
    auto* readoutColumn = new QVBoxLayout(m_readout);
    readoutColumn->setContentsMargins(0, 0, 0, 0);
    m_readoutTime = new QLabel;
    m_readoutTime->setObjectName(QStringLiteral("MonitorReadoutTime"));
    readoutColumn->addWidget(m_readoutTime);
    m_readoutRows = new QGridLayout;
    m_readoutRows->setHorizontalSpacing(6);
    readoutColumn->addLayout(m_readoutRows);
    readoutColumn->addStretch(1);
    row->addWidget(m_readout);

    // Sets every translated text through uiText, then refreshes the readout so that its time label
    // and units follow.
    bindText(this, [this] {
        for (size_t i = 0; i < m_charts.size(); ++i) {
            m_charts[i]->setTitle(uiText(kChartTitles[i]));
            m_timeAxes[i]->setTitleText(uiText(QT_TRANSLATE_NOOP("Workbench", "时间")));
        }
        for (const auto& line : m_lines) {
            line->series->setName(line->title(true));
            line->name->setText(line->title(true));
            line->sizedFor = 0; // the unit's length changes with the language
        }
        updateReadout();
    });

    m_redraw.setInterval(kRedrawMs);
    connect(&m_redraw, &QTimer::timeout, this, &MonitorCharts::redraw);
    // Starts with the axes on 0…window and m_rangeMoved set, so the first redraw lays everything
    // out.
    setTimeRange(0, m_windowSeconds);
}

MonitorCharts::~MonitorCharts() = default;

// Returns the line for that key, creating it together with its series and readout row on first
// use.
MonitorCharts::Line& MonitorCharts::lineFor(quint8 address, PollQuantity quantity, int component) {
    if (Line* line = m_lineOf.value(key(address, quantity, component))) {
        return *line;
    }
    const int chart = lookOf(quantity).chart;
    // Counted before this line is added, so the first line of a chart gets 0 and picks the first
    // colour, the first dash and a zero offset.
    const int inChart = int(std::count_if(m_lines.begin(), m_lines.end(),
                                          [chart](const auto& l) { return l->chart == chart; }));
    auto line = std::make_unique<Line>();
    line->address = address;
    line->quantity = quantity;
    line->component = component;
    line->chart = chart;
    line->offset = chart == States ? 1.5 * inChart : 0;
    line->series = new QLineSeries;
    const QColor colour(kPalette[inChart % kPaletteSize]);
    line->series->setPen(QPen(colour, 2, kDashes[(inChart / kPaletteSize) % 4]));
    m_charts[size_t(chart)]->addSeries(line->series);
    line->series->attachAxis(m_timeAxes[size_t(chart)]);
    line->series->attachAxis(m_valueAxes[size_t(chart)]);
    line->series->setName(line->title(true));

    // Readout rows in the order of the charts, then of drives and quantities.
    auto* swatch = new QLabel(QStringLiteral("■"));
    swatch->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    line->name = new QLabel(line->title(true));
    line->value = new QLabel;
    line->value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->value->setObjectName(
        QStringLiteral("MonitorValue_%1_%2_%3").arg(address).arg(int(quantity)).arg(component));
    // Rows are appended in the order lines are created.
    const int gridRow = m_readoutRows->rowCount();
    m_readoutRows->addWidget(swatch, gridRow, 0);
    m_readoutRows->addWidget(line->name, gridRow, 1);
    m_readoutRows->addWidget(line->value, gridRow, 2);
    for (QWidget* widget : {static_cast<QWidget*>(swatch), static_cast<QWidget*>(line->name),
                            static_cast<QWidget*>(line->value)}) {
        widget->show();
    }

    Line& added = *line;
    // The map holds a raw pointer into the unique_ptr that m_lines owns; both are emptied together
    // in clear().
    m_lineOf.insert(key(address, quantity, component), &added);
    m_lines.push_back(std::move(line));
    return added;
}

// Each entry of `values` goes to its own line by component. The ring keeps only the last window;
// for example, with a 60 s window, a sample at 125000 ms drops everything before 65000 ms.
void MonitorCharts::addSample(quint8 address, PollQuantity quantity, qint64 atMs,
                              const QList<qint64>& values) {
    // The first sample ever sets the origin: axis time 0 and the base of every secondsOf.
    if (m_originMs < 0) {
        m_originMs = atMs;
        m_rangeMoved = true; // the time axis reads clock times from here on
    }
    for (int i = 0; i < values.size(); ++i) {
        Line& line = lineFor(address, quantity, i);
        line.ring.append({atMs, double(values[i])});
        line.ring.dropBefore(atMs - qint64(m_windowSeconds) * 1000);
        line.changed = true;
    }
    // Kept as a maximum, so a late sample cannot move the followed edge back.
    m_latestMs = std::max(m_latestMs, atMs);
    m_dirty = true;
    wake();
}

// Removes every line, series and readout row, and resets the clock, so the next sample becomes the
// new origin.
void MonitorCharts::clear() {
    for (const auto& line : m_lines) {
        // removeSeries hands ownership of the series back, hence the delete right after.
        m_charts[size_t(line->chart)]->removeSeries(line->series);
        delete line->series;
    }
    m_lines.clear();
    m_lineOf.clear();
    // Deleting each widget taken from the grid removes the swatch, name and value labels of every
    // row.
    while (QLayoutItem* item = m_readoutRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_originMs = -1;
    m_latestMs = 0;
    setTimeRange(0, m_windowSeconds);
    m_dirty = true;
    wake();
}

// At least 1 s. Samples older than the window before the newest one are dropped at once, not at
// the next sample.
void MonitorCharts::setWindowSeconds(int seconds) {
    m_windowSeconds = std::max(1, seconds);
    for (const auto& line : m_lines) {
        line->ring.dropBefore(m_latestMs - qint64(m_windowSeconds) * 1000);
        line->columnSeconds = 0; // columns may hold samples no longer kept
        line->changed = true;
    }
    m_dirty = true;
    wake();
}

// Does nothing unless the state changes. m_rangeMoved makes the next redraw lay everything out
// again and, when unpaused, resume following.
void MonitorCharts::setPaused(bool paused) {
    if (m_paused != paused) {
        m_paused = paused;
        m_rangeMoved = true;
        wake();
        Q_EMIT pausedChanged(paused);
    }
}

// Forces a full redraw, and with it a fresh fitValues on every chart.
void MonitorCharts::setAutoScale(bool on) {
    m_autoScale = on;
    m_rangeMoved = true;
    wake();
}

// The span is at least 10 ms: setTimeRange(5, 5) gives 5…5.01.
void MonitorCharts::setTimeRange(double from, double to) {
    m_from = from;
    m_to = std::max(to, from + 0.01);
    for (QCategoryAxis* axis : m_timeAxes) {
        axis->setRange(m_from, m_to);
    }
    m_rangeMoved = true;
    wake();
}

// Keeps the time under the pointer at the same fraction of the plot. For example, range 0…10 at
// fraction 0.5 with factor 0.8 gives at = 5, span 8 and range 1…9. The span stays between 50 ms
// and the window.
void MonitorCharts::zoomTime(double factor, double aroundFraction) {
    const double at = m_from + (m_to - m_from) * aroundFraction;
    const double span = std::clamp((m_to - m_from) * factor, 0.05, double(m_windowSeconds));
    setPaused(true);
    setTimeRange(at - span * aroundFraction, at - span * aroundFraction + span);
}

// Shifts by a fraction of the current span, so the same drag moves less time when zoomed in.
void MonitorCharts::panTime(double fraction) {
    const double shift = (m_to - m_from) * fraction;
    setPaused(true);
    setTimeRange(m_from + shift, m_to + shift);
}

// Takes the newest sample across all lines as the limit; with no samples at all the time is kept
// as given.
void MonitorCharts::hoverAt(std::optional<double> seconds) {
    // Right of the newest sample there is nothing to read yet: the cursor stays on the newest.
    if (seconds && m_originMs >= 0) {
        qint64 newestMs = -1;
        for (const auto& line : m_lines) {
            if (line->ring.size() > 0) {
                newestMs = std::max(newestMs, line->ring.back().atMs);
            }
        }
        if (newestMs >= 0) {
            seconds = std::min(*seconds, double(newestMs - m_originMs) / 1000.0);
        }
    }
    m_hover = seconds;
    placeCursor();
    updateReadout();
}

// Runs a redraw synchronously; it still does nothing while the widget is hidden.
void MonitorCharts::redrawNow() {
    redraw();
}

// QTimer::start restarts a running timer, so calling it on every sample would push the timeout
// back forever while samples keep coming.
void MonitorCharts::wake() {
    if (!m_redraw.isActive()) {
        m_redraw.start();
    }
}

// redraw stopped the timer while the widget was hidden; showing it resumes redrawing.
void MonitorCharts::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    wake();
}

void MonitorCharts::redraw() {
    // The timer runs only while there is something to draw: a hidden or still monitor costs
    // no wakeups.
    if (!isVisible()) {
        m_redraw.stop();
        return;
    }
    // Before the first layout the plot width may be 0 or huge; the clamp keeps the decimation grid
    // between 100 and 4096 columns.
    const int columns = std::clamp(int(m_charts[0]->plotArea().width()), 100, kMaxColumns);
    // Where a pixel column spans seconds the lines can only creep: redrawn at the pace of the
    // columns, a few times a second at long spans, 30 times at short ones.
    m_redraw.setInterval(
        std::clamp(int((m_to - m_from) * 1000 / columns), kRedrawMs, kSlowestRedrawMs));
    if (!m_paused && m_originMs >= 0) {
        const double span = std::min<double>(m_windowSeconds, m_to - m_from);
        // The right edge goes to the newest sample, but not below the span, so the range never
        // starts before 0. Three seconds in, a 60 s view shows 0…60; at 75 s it shows 15…75.
        const double to = std::max(secondsOf(m_latestMs), span);
        // Following the newest samples: a shift under a pixel column would draw the same.
        if (std::abs(to - m_to) >= span / columns) {
            setTimeRange(to - span, to);
        }
    }
    const bool anyChanged =
        std::any_of(m_lines.begin(), m_lines.end(), [](const auto& line) { return line->changed; });
    // The readout follows new samples even when no chart needs redrawing.
    if (m_dirty) {
        m_dirty = false;
        updateReadout();
    }
    // With no motion, no new samples and no resize, the timer stops until wake().
    if (!m_rangeMoved && !anyChanged && columns == m_drawnColumns) {
        m_redraw.stop();
        return;
    }
    // A moved range or a new width invalidates every line, not only the changed ones, and the time
    // ticks too.
    const bool everything = m_rangeMoved || columns != m_drawnColumns;
    bool drew = false;
    for (int chart = 0; chart < kCharts; ++chart) {
        std::vector<std::pair<Line*, QList<QPointF>>> fresh;
        for (const auto& line : m_lines) {
            if (line->chart == chart && (everything || line->changed)) {
                fresh.emplace_back(line.get(), pointsOf(*line, columns));
            }
        }
        if (fresh.empty() && !everything) {
            continue;
        }
        // Runs after pointsOf, so the fresh lines' low and high are current; lines not recomputed
        // keep the extent of their last points.
        const bool rescaled = fitValues(chart);
        // A line whose points land on the pixels already drawn is left as it is: the chart
        // repaints only when something on it moved.
        for (auto& [line, points] : fresh) {
            // samePixels judges against the range just fitted; a rescale moves every pixel, so
            // then every fresh line is replaced.
            if (everything || rescaled || !samePixels(chart, line->drawn, points)) {
                line->series->replace(points);
                line->drawn = std::move(points);
                drew = true;
            }
        }
    }
    if (everything) {
        setTimeTicks();
    }
    // Counts redraws that replaced a series or moved the range; redraws() exposes it.
    m_redraws += drew || everything;
    m_rangeMoved = false;
    m_drawnColumns = columns;
    // The range or plot area may have moved under the hover time.
    placeCursor();
}

// Returns the drawn points and, as side effects, clears `changed`, updates low and high, and keeps
// the column cache.
QList<QPointF> MonitorCharts::pointsOf(Line& line, int columns) {
    line.changed = false;
    const SampleRing& ring = line.ring;
    // floor and ceil widen the range to whole milliseconds, so edge samples are not lost to
    // rounding.
    const qint64 fromMs = m_originMs + qint64(std::floor(m_from * 1000));
    const qint64 toMs = m_originMs + qint64(std::ceil(m_to * 1000));
    qsizetype first = ring.firstAtOrAfter(fromMs);
    if (first > 0) {
        --first; // the line enters the view from its left edge
    }
    // The first sample strictly after the view; the increment below takes it in, so the line runs
    // out past the right edge.
    qsizetype last = ring.firstAtOrAfter(toMs + 1);
    if (last < ring.size()) {
        ++last;
    }
    QList<QPointF> out;
    const auto point = [&](const Sample& sample) {
        return QPointF(secondsOf(sample.atMs), sample.value + line.offset);
    };
    // For example, level samples (0,5), (1,5), (2,5) end as (0,5), (2,5). A state step from y 0 to
    // 1 at x 2 adds a corner point (2,0) before (2,1).
    const auto add = [&](const QPointF& p) {
        // A state holds its value until the next sample: draw the step, not a slope.
        if (line.step() && !out.isEmpty() && out.last().y() != p.y()) {
            out << QPointF(p.x(), out.last().y());
        }
        // A level run needs only its ends.
        if (out.size() >= 2 && out.last().y() == p.y() && out[out.size() - 2].y() == p.y()) {
            out.last() = p;
        } else if (out.isEmpty() || out.last() != p) {
            out << p;
        }
    };
    // Up to two samples per column are drawn as they are: on 600 columns, 1200 samples still draw
    // raw.
    if (last - first <= 2 * qsizetype(columns)) {
        // Dropping the columns makes a later decimated view build them afresh.
        line.columns.clear();
        line.columnSeconds = 0;
        out.reserve(2 * (last - first));
        for (qsizetype i = first; i < last; ++i) {
            add(point(ring[i]));
        }
    } else {
        // More samples than pixels: the lowest and highest of each column keep the peaks. The
        // columns sit on a grid fixed in time and are kept from one redraw to the next, so a
        // redraw folds in only the samples that came since, however many the view holds.
        const double width = (m_to - m_from) / columns;
        // For example, a range of 10…70 s on 600 columns gives width 0.1 s, firstColumn 99 and
        // lastColumn 701: one column beyond each edge.
        const qint64 firstColumn = qint64(std::floor(m_from / width)) - 1;
        const qint64 lastColumn = qint64(std::floor(m_to / width)) + 1;
        // Sequence number of ring[0] among all samples ever appended.
        const qint64 oldest = ring.appended() - ring.size();
        // A new width (zoom, resize) or a view moved left of the kept columns rebuilds them.
        // Moving right only drops columns at the front and folds in new samples at the back.
        if (line.columnSeconds != width || firstColumn < line.firstColumn) {
            line.columns.clear();
            line.columnSeconds = width;
            line.folded =
                oldest + ring.firstAtOrAfter(
                             m_originMs + qint64(std::floor(double(firstColumn) * width * 1000)));
        }
        while (!line.columns.empty() && line.columns.front().index < firstColumn) {
            line.columns.pop_front();
        }
        line.firstColumn = firstColumn;
        // Resumes after the last folded sample; clamped to 0 when those samples have since left
        // the ring.
        for (qsizetype i = std::max<qint64>(0, line.folded - oldest); i < ring.size(); ++i) {
            const QPointF p = point(ring[i]);
            const qint64 index = qint64(std::floor(p.x() / width));
            // Samples past the view stay unfolded, and `folded` stops before them, so they join
            // once the view reaches them.
            if (index > lastColumn) {
                break;
            }
            if (line.columns.empty() || line.columns.back().index != index) {
                line.columns.push_back({index, p, p, p, p});
            } else {
                Column& column = line.columns.back();
                column.low = p.y() < column.low.y() ? p : column.low;
                column.high = p.y() > column.high.y() ? p : column.high;
                column.end = p;
            }
            line.folded = oldest + i + 1;
        }
        out.reserve(4 * qsizetype(line.columns.size()) + 2);
        // A sample older than the first column, when in the ring, still starts the line, so it
        // enters from the left edge.
        if (first < ring.size() && !line.columns.empty() &&
            point(ring[first]).x() < line.columns.front().start.x()) {
            add(point(ring[first]));
        }
        for (const Column& column : line.columns) {
            add(column.start);
            // Low and high are added in time order, so the path never runs backwards in x.
            if (column.low.x() <= column.high.x()) {
                add(column.low);
                add(column.high);
            } else {
                add(column.high);
                add(column.low);
            }
            add(column.end);
        }
        // Likewise, a newer sample beyond the last column ends the line at the right edge.
        if (last > 0 && !line.columns.empty() &&
            point(ring[last - 1]).x() > line.columns.back().end.x()) {
            add(point(ring[last - 1]));
        }
    }
    // Taken over the emitted points, so they include the offset and the samples just outside the
    // view.
    line.low = std::numeric_limits<double>::max();
    line.high = std::numeric_limits<double>::lowest();
    for (const QPointF& p : std::as_const(out)) {
        line.low = std::min(line.low, p.y());
        line.high = std::max(line.high, p.y());
    }
    return out;
}

// True when both lists round to the same pixels under the chart's current plot area and value
// range. Lists of different lengths never match.
bool MonitorCharts::samePixels(int chart, const QList<QPointF>& drawn,
                               const QList<QPointF>& points) const {
    if (drawn.size() != points.size()) {
        return false;
    }
    const QRectF area = m_charts[size_t(chart)]->plotArea();
    const auto [low, high] = m_valueRange[size_t(chart)];
    // For example, 600 px over 60 s is 10 px/s, so points 0.04 s apart round to the same pixel.
    const double xScale = area.width() / (m_to - m_from);
    // The floor keeps the division finite when low equals high.
    const double yScale = area.height() / std::max(high - low, 1e-300);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (std::lround((drawn[i].x() - m_from) * xScale) !=
                std::lround((points[i].x() - m_from) * xScale) ||
            std::lround((drawn[i].y() - low) * yScale) !=
                std::lround((points[i].y() - low) * yScale)) {
            return false;
        }
    }
    return true;
}

// With auto-scale on, or before any range exists, this takes the union of the chart's lines;
// otherwise the range last fitted stays, and rounding it again usually returns it unchanged.
bool MonitorCharts::fitValues(int chart) {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    if (m_autoScale || m_valueRange[size_t(chart)].first >= m_valueRange[size_t(chart)].second) {
        for (const auto& line : m_lines) {
            if (line->chart == chart) {
                low = std::min(low, line->low);
                high = std::max(high, line->high);
            }
        }
    } else {
        std::tie(low, high) = m_valueRange[size_t(chart)];
    }
    if (low > high) {
        low = 0;
        high = 1;
    }
    // About one tick per 40 px of view height, for example 5 on a 200 px view, kept between 2 and
    // kMaxTicks.
    const int maxTicks = std::clamp(int(m_views[size_t(chart)]->height() / 40), 2, kMaxTicks);
    const Ticks ticks = niceTicks(low, high, maxTicks, true);
    // An unchanged range keeps the old labels, so the axis is not rebuilt.
    if (std::pair(ticks.low, ticks.high) == m_valueRange[size_t(chart)]) {
        return false;
    }
    m_valueRange[size_t(chart)] = {ticks.low, ticks.high};
    QCategoryAxis* axis = m_valueAxes[size_t(chart)];
    axis->setRange(ticks.low, ticks.high);
    replaceCategories(axis, ticks, 0,
                      [step = ticks.step](double value) { return tickLabel(value, step); });
    return true;
}

void MonitorCharts::setTimeTicks() {
    // Before the first sample the origin is 0, and the ticks count from the axis's own seconds.
    const double origin = double(std::max<qint64>(0, m_originMs)) / 1000.0;
    const int maxTicks = std::clamp(int(m_charts[0]->plotArea().width() / 90), 2, kMaxTicks);
    // Ticks are chosen on absolute clock seconds, so they fall on round times. For example, with
    // the origin at 1000.3 s, ticks at 1010, 1020, … are placed at 9.7, 19.7, … on the axis.
    const Ticks ticks = niceTicks(origin + m_from, origin + m_to, maxTicks, false);
    // While the view follows the samples the same ticks stay in it for many redraws, and
    // rebuilding an axis lays its chart out anew.
    QList<double> shown = ticks.values;
    // Appending the step and the origin also rebuilds the labels when only these change.
    shown << ticks.step << origin;
    if (shown == m_timeTicksShown) {
        return;
    }
    m_timeTicksShown = shown;
    for (QCategoryAxis* axis : m_timeAxes) {
        replaceCategories(axis, ticks, origin, [step = ticks.step](double value) {
            return clockLabel(qint64(std::llround(value * 1000)), step);
        });
    }
}

// Gives all three plot areas the same left and right edges by adding margins. For example, natural
// left edges of 40, 55 and 48 give 55, and extra left margins of 15, 0 and 7.
void MonitorCharts::alignPlotAreas() {
    // Each chart's plot area where its own axis labels put it, without the extra margins.
    std::array<double, kCharts> left{};
    std::array<double, kCharts> right{};
    for (int i = 0; i < kCharts; ++i) {
        // Laid out now with the margins last set, so that no edge read here is stale.
        m_charts[size_t(i)]->layout()->activate();
        const QRectF area = m_charts[size_t(i)]->plotArea();
        // Any chart that is hidden or not yet laid out leaves every margin as it is.
        if (area.isEmpty() || !m_views[size_t(i)]->isVisible()) {
            return;
        }
        left[size_t(i)] = area.left() - m_extraLeft[size_t(i)];
        right[size_t(i)] = area.right() + m_extraRight[size_t(i)];
    }
    const double commonLeft = *std::max_element(left.begin(), left.end());
    const double commonRight = *std::min_element(right.begin(), right.end());
    for (int i = 0; i < kCharts; ++i) {
        // The extra margin on each side is capped at a quarter of the view's width.
        const int most = m_views[size_t(i)]->width() / 4;
        const int extraLeft = std::clamp(int(std::lround(commonLeft - left[size_t(i)])), 0, most);
        const int extraRight =
            std::clamp(int(std::lround(right[size_t(i)] - commonRight)), 0, most);
        // Margins are set only when they change, which is what ends the plotAreaChanged loop.
        if (extraLeft != m_extraLeft[size_t(i)] || extraRight != m_extraRight[size_t(i)]) {
            m_extraLeft[size_t(i)] = extraLeft;
            m_extraRight[size_t(i)] = extraRight;
            m_charts[size_t(i)]->setMargins(
                QMargins(2 + extraLeft, 2, m_rightRoom + extraRight, 2));
        }
    }
}

// Maps the hover time linearly into each chart's plot area; it is hidden outside the visible range
// or before layout.
void MonitorCharts::placeCursor() {
    for (int i = 0; i < kCharts; ++i) {
        QGraphicsLineItem* cursor = m_cursors[size_t(i)];
        const QRectF area = m_charts[size_t(i)]->plotArea();
        if (!m_hover || *m_hover < m_from || *m_hover > m_to || area.isEmpty()) {
            cursor->hide();
            continue;
        }
        const double x = area.left() + area.width() * (*m_hover - m_from) / (m_to - m_from);
        cursor->setLine(x, area.top(), x, area.bottom());
        cursor->show();
    }
}

// Without a time, gives the newest value. Shows a dash when the ring is empty or the time precedes
// every sample.
QString MonitorCharts::valueText(const Line& line, std::optional<qint64> atMs) const {
    const SampleRing& ring = line.ring;
    qsizetype index = ring.size() - 1;
    if (atMs) {
        // The value the drive reported last at or before that time.
        index = ring.firstAtOrAfter(*atMs + 1) - 1;
    }
    if (index < 0) {
        return QStringLiteral("—");
    }
    const QString number = QString::number(qint64(ring[index].value));
    const char* unit = kUnits[line.chart];
    return unit ? QStringLiteral("%1 %2").arg(number, uiText(unit)) : number;
}

// The hover time in seconds becomes milliseconds since the origin, which is the ms base that
// valueText compares with the rings.
void MonitorCharts::updateReadout() {
    std::optional<qint64> atMs;
    if (m_hover && m_originMs >= 0) {
        atMs = m_originMs + qint64(std::llround(*m_hover * 1000));
        m_readoutTime->setText(SessionClock::timeOfDay(*atMs * 1000));
    } else {
        m_readoutTime->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "当前值")));
    }
    for (const auto& line : m_lines) {
        const QString text = valueText(*line, atMs);
        // A label is resized only when the text outgrows what it was sized for; clearing sizedFor
        // forces a new size.
        if (text.size() > line->sizedFor) {
            // A label of a fixed size takes a new text without laying the window out anew:
            // sized for the widest 32-bit value in its unit, wider only for a longer text.
            const char* unit = kUnits[line->chart];
            const QString widest = QStringLiteral("-2147483648") +
                                   (unit ? QStringLiteral(" ") + uiText(unit) : QString());
            const QFontMetrics metrics(line->value->font());
            const int width =
                std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(text));
            // 2 px wider than the wider of the widest value and this text.
            line->value->setFixedSize(width + 2, line->value->sizeHint().height());
            line->sizedFor = std::max(widest.size(), text.size());
        }
        line->value->setText(text);
    }
}

// Gives the label's text, so while hovering it shows the value under the cursor.
QString MonitorCharts::readout(quint8 address, PollQuantity quantity, int component) const {
    const Line* line = m_lineOf.value(key(address, quantity, component));
    return line ? line->value->text() : QString();
}

qsizetype MonitorCharts::sampleCount() const {
    qsizetype count = 0;
    for (const auto& line : m_lines) {
        count += line->ring.size();
    }
    return count;
}

qsizetype MonitorCharts::bytesHeld() const {
    qsizetype bytes = 0;
    for (const auto& line : m_lines) {
        bytes += line->ring.bytes();
    }
    return bytes;
}

// Gives lines in address, quantity and component order whatever order they arrived in; stable_sort
// keeps arrival order among equal keys.
QByteArray MonitorCharts::csv() const {
    std::vector<const Line*> columns;
    for (const auto& line : m_lines) {
        columns.push_back(line.get());
    }
    std::stable_sort(columns.begin(), columns.end(), [](const Line* a, const Line* b) {
        return std::tuple(a->address, int(a->quantity), a->component) <
               std::tuple(b->address, int(b->quantity), b->component);
    });
    QByteArray out = "time";
    for (const Line* line : columns) {
        out += ',' + line->title(false).toUtf8();
    }
    out += '\n';
    // Merges the series by time: one row for each time any of them has a sample.
    std::vector<qsizetype> next(columns.size(), 0);
    // A merge of sorted rings: each row takes the earliest head time, and each series whose head
    // sits there writes its value and advances. For example, A at 0 and 10 ms and B at 10 ms give
    // rows "0: a," and "10: a,b". Two samples of one series at the same time give two rows.
    for (;;) {
        qint64 at = std::numeric_limits<qint64>::max();
        for (size_t c = 0; c < columns.size(); ++c) {
            if (next[c] < columns[c]->ring.size()) {
                at = std::min(at, columns[c]->ring[next[c]].atMs);
            }
        }
        // All heads used up: every sample is written.
        if (at == std::numeric_limits<qint64>::max()) {
            break;
        }
        out += SessionClock::timeOfDay(at * 1000).toLatin1();
        for (size_t c = 0; c < columns.size(); ++c) {
            out += ',';
            const SampleRing& ring = columns[c]->ring;
            if (next[c] < ring.size() && ring[next[c]].atMs == at) {
                out += QByteArray::number(qint64(ring[next[c]].value));
                ++next[c];
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace torvane
