// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/PollRound.h"
#include "ui/monitor/SampleRing.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QCategoryAxis;
class QChart;
class QChartView;
class QGraphicsLineItem;
class QGridLayout;
class QLabel;
class QLineSeries;

namespace torvane {

// The monitor's plots: one chart per unit (positions, speed, states) on one time axis of
// clock times, their plot areas lined up, one series per drive and quantity, and beside them
// each series' current value (or its value under the hover cursor). The samples of the last
// `windowSeconds` are kept, in a ring per series of at most kRingCapacity samples; a redraw
// (at most 30 a second, fewer where a pixel column spans more than 34 ms, and only when the
// view moved by a pixel or a series changed) draws each series decimated to the lowest and
// highest sample of each pixel column, and replaces only the lines whose pixels changed. Wheel
// zooms and dragging pans the time axis, which pauses following the newest samples.
class MonitorCharts : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRedrawMs = 34;
    static constexpr int kSlowestRedrawMs = 250;
    // One hour at a 10 ms period: 360 000 samples, 5.5 MiB per series at most.
    static constexpr qsizetype kRingCapacity = 360'000;
    static constexpr int kCharts = 3;

    explicit MonitorCharts(QWidget* parent = nullptr);
    ~MonitorCharts() override;

    void addSample(quint8 address, PollQuantity quantity, qint64 atMs, const QList<qint64>& values);
    void clear();
    void setWindowSeconds(int seconds);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    void setAutoScale(bool on);

    // Visible time range in seconds after the first sample, shared by all charts.
    void setTimeRange(double from, double to);
    void zoomTime(double factor, double aroundFraction);
    void panTime(double fraction);
    // The cursor at that time (seconds, as the time range) on every chart; none hides it.
    void hoverAt(std::optional<double> seconds);

    // Applies what waits for the next redraw now.
    void redrawNow();
    qint64 redraws() const { return m_redraws; }
    qsizetype sampleCount() const;
    qsizetype bytesHeld() const;
    QChart* chart(int index) const { return m_charts[size_t(index)]; }
    // The number and unit shown for a series ("12000 脉冲"); empty when it has no row.
    QString readout(quint8 address, PollQuantity quantity, int component = 0) const;
    // One row per sample time: "time" (clock time to the millisecond), then one column per
    // drive and quantity ("1: 绝对位置"), empty where that series has no sample at that time.
    // Quantities keep their Chinese names in every language, so a file reads the same
    // whichever language wrote it.
    QByteArray csv() const;

Q_SIGNALS:
    void pausedChanged(bool paused);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Column;
    struct Line;
    Line& lineFor(quint8 address, PollQuantity quantity, int component);
    // Starts the redraw timer, which stops itself once nothing waits.
    void wake();
    void redraw();
    // The points that draw the line in the visible time range at `columns` pixel columns.
    QList<QPointF> pointsOf(Line& line, int columns);
    bool samePixels(int chart, const QList<QPointF>& drawn, const QList<QPointF>& points) const;
    // Fits the chart's value axis to its lines; true when the axis changed.
    bool fitValues(int chart);
    void setTimeTicks();
    void alignPlotAreas();
    void updateReadout();
    void placeCursor();
    QString valueText(const Line& line, std::optional<qint64> atMs) const;
    double secondsOf(qint64 atMs) const { return double(atMs - m_originMs) / 1000.0; }

    std::vector<std::unique_ptr<Line>> m_lines; // in the order they first had a sample
    QHash<int, Line*> m_lineOf;
    std::array<QChart*, kCharts> m_charts{};
    std::array<QChartView*, kCharts> m_views{};
    std::array<QCategoryAxis*, kCharts> m_timeAxes{};
    std::array<QCategoryAxis*, kCharts> m_valueAxes{};
    std::array<QGraphicsLineItem*, kCharts> m_cursors{};
    std::array<int, kCharts> m_extraLeft{};
    std::array<int, kCharts> m_extraRight{};
    int m_rightRoom = 2;
    std::array<std::pair<double, double>, kCharts> m_valueRange{};
    QWidget* m_readout = nullptr;
    QGridLayout* m_readoutRows = nullptr;
    QLabel* m_readoutTime = nullptr;
    QTimer m_redraw;
    bool m_dirty = false;
    bool m_rangeMoved = true;
    bool m_paused = false;
    bool m_autoScale = true;
    int m_windowSeconds = 60;
    qint64 m_originMs = -1;
    qint64 m_latestMs = 0;
    double m_from = 0;
    double m_to = 60;
    int m_drawnColumns = 0;
    QList<double> m_timeTicksShown; // the time axes' tick values, step and origin
    std::optional<double> m_hover;
    qint64 m_redraws = 0;
};

} // namespace torvane
