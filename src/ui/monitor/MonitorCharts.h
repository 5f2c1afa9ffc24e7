// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/PollRound.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <array>
#include <deque>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace torvane {

// The monitor's plots: one chart per unit (positions, speed, states) on one time axis. The
// samples of the last `windowSeconds` are kept; the charts are redrawn at most 30 times a
// second however fast samples come. Wheel zooms and dragging pans the time axis, which
// pauses following the newest samples.
class MonitorCharts : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRedrawMs = 34;

    explicit MonitorCharts(QWidget* parent = nullptr);

    void addSample(PollQuantity quantity, double atSeconds, const QList<qint64>& values);
    void clear();
    void setWindowSeconds(int seconds);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    void setAutoScale(bool on);

    // Visible time range, shared by all charts.
    void setTimeRange(double from, double to);
    void zoomTime(double factor, double aroundFraction);
    void panTime(double fraction);

    qint64 redraws() const { return m_redraws; }
    qsizetype sampleCount() const;
    // "time_s,quantity,value" lines, oldest first. Quantities keep their Chinese names in
    // every language, so a file reads the same whichever language wrote it.
    QByteArray csv() const;

Q_SIGNALS:
    void pausedChanged(bool paused);

private:
    struct Line {
        const char* name; // the quantity's marked source: the CSV's name, translated on screen
        int chart;
        bool step;
        double offset;
        std::deque<QPointF> points;
        QLineSeries* series = nullptr;
    };
    void addLine(const char* name, int chart, bool step, double offset = 0);
    void append(Line& line, double t, double value);
    void redraw();
    void fitValues();

    QList<Line> m_lines;
    QHash<int, int> m_lineOf; // quantity * 8 + component -> line index
    std::array<QChart*, 3> m_charts{};
    std::array<QChartView*, 3> m_views{};
    std::array<QValueAxis*, 3> m_timeAxes{};
    std::array<QValueAxis*, 3> m_valueAxes{};
    QTimer m_redraw;
    bool m_dirty = false;
    bool m_paused = false;
    bool m_autoScale = true;
    int m_windowSeconds = 60;
    double m_latest = 0;
    double m_from = 0;
    double m_to = 60;
    qint64 m_redraws = 0;
};

} // namespace torvane
