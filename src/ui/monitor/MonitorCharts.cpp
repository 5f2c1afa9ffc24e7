// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/monitor/MonitorCharts.h"

#include "ui/Language.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace torvane {

namespace {

enum Chart { Positions = 0, Speed = 1, States = 2 };

constexpr const char* kChartTitles[] = {QT_TRANSLATE_NOOP("Workbench", "位置（脉冲）"),
                                        QT_TRANSLATE_NOOP("Workbench", "速度（脉冲/秒）"),
                                        QT_TRANSLATE_NOOP("Workbench", "状态")};

constexpr int key(PollQuantity quantity, int component) {
    return int(quantity) * 8 + component;
}

// A drawn line needs no more points than the chart has pixels: keep the lowest and the
// highest of each column so peaks stay visible.
QList<QPointF> thinned(const std::deque<QPointF>& points, double from, double to, int columns) {
    auto first = std::lower_bound(points.begin(), points.end(), from,
                                  [](const QPointF& p, double t) { return p.x() < t; });
    if (first != points.begin()) {
        --first; // the line enters the view from its left edge
    }
    auto last = std::upper_bound(points.begin(), points.end(), to,
                                 [](double t, const QPointF& p) { return t < p.x(); });
    if (last != points.end()) {
        ++last;
    }
    const auto count = std::distance(first, last);
    QList<QPointF> out;
    if (count <= 2 * columns) {
        out.reserve(count);
        std::copy(first, last, std::back_inserter(out));
        return out;
    }
    out.reserve(4 * columns);
    const double width = (to - from) / columns;
    auto it = first;
    while (it != last) {
        const double columnEnd = from + (std::floor((it->x() - from) / width) + 1) * width;
        QPointF low = *it;
        QPointF high = *it;
        QPointF start = *it;
        QPointF end = *it;
        for (; it != last && it->x() < columnEnd; ++it) {
            if (it->y() < low.y()) {
                low = *it;
            }
            if (it->y() > high.y()) {
                high = *it;
            }
            end = *it;
        }
        out << start;
        if (low.x() <= high.x()) {
            out << low << high;
        } else {
            out << high << low;
        }
        out << end;
    }
    return out;
}

class TimeChartView : public QChartView {
public:
    TimeChartView(QChart* chart, MonitorCharts& owner) : QChartView(chart), m_owner(owner) {
        setRenderHint(QPainter::Antialiasing, false);
        setRubberBand(QChartView::NoRubberBand);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QRectF plot = chart()->plotArea();
        const double at =
            plot.width() > 0 ? (event->position().x() - plot.left()) / plot.width() : 0.5;
        m_owner.zoomTime(event->angleDelta().y() > 0 ? 0.8 : 1.25, std::clamp(at, 0.0, 1.0));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_dragX = event->position().x();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) {
            const double width = chart()->plotArea().width();
            if (width > 0) {
                m_owner.panTime((m_dragX - event->position().x()) / width);
            }
            m_dragX = event->position().x();
        }
        event->accept();
    }

private:
    MonitorCharts& m_owner;
    double m_dragX = 0;
};

} // namespace

MonitorCharts::MonitorCharts(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const char* names[] = {"PositionChart", "SpeedChart", "StateChart"};
    for (int i = 0; i < 3; ++i) {
        auto* chart = new QChart;
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->setMargins(QMargins(2, 2, 2, 2));
        auto* time = new QValueAxis;
        time->setLabelFormat(QStringLiteral("%.1f"));
        auto* value = new QValueAxis;
        value->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(value, Qt::AlignLeft);
        auto* view = new TimeChartView(chart, *this);
        view->setObjectName(QLatin1String(names[i]));
        // The state chart is the short one: tall enough still for its title and time axis.
        view->setMinimumHeight(i == States ? 190 : 150);
        column->addWidget(view, i == States ? 1 : 2);
        m_charts[size_t(i)] = chart;
        m_views[size_t(i)] = view;
        m_timeAxes[size_t(i)] = time;
        m_valueAxes[size_t(i)] = value;
    }
    addLine(QT_TRANSLATE_NOOP("Workbench", "绝对位置"), Positions, false);
    m_lineOf[key(PollQuantity::Absolute, 0)] = int(m_lines.size()) - 1;
    addLine(QT_TRANSLATE_NOOP("Workbench", "相对位置"), Positions, false);
    m_lineOf[key(PollQuantity::Relative, 0)] = int(m_lines.size()) - 1;
    addLine(QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置"), Positions, false);
    m_lineOf[key(PollQuantity::ClosedLoopAbsolute, 0)] = int(m_lines.size()) - 1;
    addLine(QT_TRANSLATE_NOOP("Workbench", "闭环相对位置"), Positions, false);
    m_lineOf[key(PollQuantity::ClosedLoopRelative, 0)] = int(m_lines.size()) - 1;
    addLine(QT_TRANSLATE_NOOP("Workbench", "跟随误差"), Positions, false);
    m_lineOf[key(PollQuantity::FollowingError, 0)] = int(m_lines.size()) - 1;
    addLine(QT_TRANSLATE_NOOP("Workbench", "运动速度"), Speed, false);
    m_lineOf[key(PollQuantity::Speed, 0)] = int(m_lines.size()) - 1;
    // Step lines stacked one above the other so that they never hide each other.
    addLine(QT_TRANSLATE_NOOP("Workbench", "运动中"), States, true, 0);
    m_lineOf[key(PollQuantity::MotionStatus, 0)] = int(m_lines.size()) - 1;
    static constexpr const char* kInputs[] = {"IN1", "IN2", "IN3", "IN4", "IN5"};
    for (int i = 0; i < 5; ++i) {
        addLine(kInputs[i], States, true, 1.5 * (i + 1));
        m_lineOf[key(PollQuantity::Inputs, i)] = int(m_lines.size()) - 1;
    }
    bindText(this, [this] {
        for (size_t i = 0; i < m_charts.size(); ++i) {
            m_charts[i]->setTitle(uiText(kChartTitles[i]));
            m_timeAxes[i]->setTitleText(uiText(QT_TRANSLATE_NOOP("Workbench", "时间（秒）")));
        }
        for (const Line& line : std::as_const(m_lines)) {
            line.series->setName(uiText(line.name));
        }
    });

    m_redraw.setInterval(kRedrawMs);
    connect(&m_redraw, &QTimer::timeout, this, &MonitorCharts::redraw);
    m_redraw.start();
    setTimeRange(0, m_windowSeconds);
}

void MonitorCharts::addLine(const char* name, int chart, bool step, double offset) {
    Line line{name, chart, step, offset, {}, new QLineSeries};
    line.series->setUseOpenGL(false);
    m_charts[size_t(chart)]->addSeries(line.series);
    line.series->attachAxis(m_timeAxes[size_t(chart)]);
    line.series->attachAxis(m_valueAxes[size_t(chart)]);
    // Lines without samples stay out of the legend.
    line.series->setVisible(false);
    m_lines.append(std::move(line));
}

void MonitorCharts::addSample(PollQuantity quantity, double atSeconds,
                              const QList<qint64>& values) {
    for (int i = 0; i < values.size(); ++i) {
        const auto it = m_lineOf.constFind(key(quantity, i));
        if (it != m_lineOf.cend()) {
            append(m_lines[*it], atSeconds, double(values[i]));
        }
    }
    m_latest = std::max(m_latest, atSeconds);
    m_dirty = true;
}

void MonitorCharts::append(Line& line, double t, double value) {
    const double y = value + line.offset;
    if (line.step && !line.points.empty() && line.points.back().y() != y) {
        line.points.emplace_back(t, line.points.back().y());
    }
    line.points.emplace_back(t, y);
    while (!line.points.empty() && line.points.front().x() < t - m_windowSeconds) {
        line.points.pop_front();
    }
}

void MonitorCharts::clear() {
    for (Line& line : m_lines) {
        line.points.clear();
    }
    m_latest = 0;
    setTimeRange(0, m_windowSeconds);
    m_dirty = true;
}

void MonitorCharts::setWindowSeconds(int seconds) {
    m_windowSeconds = std::max(1, seconds);
    for (Line& line : m_lines) {
        while (!line.points.empty() && line.points.front().x() < m_latest - m_windowSeconds) {
            line.points.pop_front();
        }
    }
    m_dirty = true;
}

void MonitorCharts::setPaused(bool paused) {
    if (m_paused != paused) {
        m_paused = paused;
        m_dirty = true;
        Q_EMIT pausedChanged(paused);
    }
}

void MonitorCharts::setAutoScale(bool on) {
    m_autoScale = on;
    m_dirty = true;
}

void MonitorCharts::setTimeRange(double from, double to) {
    m_from = from;
    m_to = std::max(to, from + 0.01);
    for (QValueAxis* axis : m_timeAxes) {
        axis->setRange(m_from, m_to);
    }
    m_dirty = true;
}

void MonitorCharts::zoomTime(double factor, double aroundFraction) {
    const double at = m_from + (m_to - m_from) * aroundFraction;
    const double span = std::clamp((m_to - m_from) * factor, 0.05, double(m_windowSeconds));
    setPaused(true);
    setTimeRange(at - span * aroundFraction, at - span * aroundFraction + span);
}

void MonitorCharts::panTime(double fraction) {
    const double shift = (m_to - m_from) * fraction;
    setPaused(true);
    setTimeRange(m_from + shift, m_to + shift);
}

void MonitorCharts::redraw() {
    if (!m_dirty || !isVisible()) {
        return;
    }
    m_dirty = false;
    ++m_redraws;
    if (!m_paused) {
        const double span = std::min<double>(m_windowSeconds, m_to - m_from);
        const double to = std::max(m_latest, span);
        setTimeRange(to - span, to);
        m_dirty = false;
    }
    const int columns = std::max(100, m_views[0]->width());
    for (Line& line : m_lines) {
        if (line.points.empty()) {
            if (line.series->isVisible()) {
                line.series->clear();
                line.series->setVisible(false);
            }
            continue;
        }
        line.series->replace(thinned(line.points, m_from, m_to, columns));
        line.series->setVisible(true);
    }
    if (m_autoScale) {
        fitValues();
    }
}

void MonitorCharts::fitValues() {
    for (size_t chart = 0; chart < m_charts.size(); ++chart) {
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
        for (const Line& line : m_lines) {
            if (size_t(line.chart) != chart) {
                continue;
            }
            for (const QPointF& p : line.series->points()) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
        }
        if (low > high) {
            low = 0;
            high = 1;
        }
        const double margin = std::max(1.0, (high - low) * 0.05);
        m_valueAxes[chart]->setRange(low - margin, high + margin);
    }
}

qsizetype MonitorCharts::sampleCount() const {
    qsizetype count = 0;
    for (const Line& line : m_lines) {
        count += qsizetype(line.points.size());
    }
    return count;
}

QByteArray MonitorCharts::csv() const {
    struct Row {
        double t;
        const Line* line;
        double value;
    };
    QList<Row> rows;
    for (const Line& line : m_lines) {
        for (size_t i = 0; i < line.points.size(); ++i) {
            // The corner points of a step line are drawing, not samples.
            if (line.step && i + 1 < line.points.size() &&
                line.points[i].x() == line.points[i + 1].x()) {
                continue;
            }
            rows.append({line.points[i].x(), &line, line.points[i].y() - line.offset});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.t < b.t; });
    QByteArray out = "time_s,quantity,value\n";
    for (const Row& row : rows) {
        out += QByteArray::number(row.t, 'f', 3) + ',' + row.line->name + ',' +
               QByteArray::number(qint64(row.value)) + '\n';
    }
    return out;
}

} // namespace torvane
