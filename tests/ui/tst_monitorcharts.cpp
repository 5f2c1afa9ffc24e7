// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SessionClock.h"
#include "ui/monitor/MonitorCharts.h"
#include "ui/monitor/NiceTicks.h"
#include "ui/monitor/SampleRing.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace torvane;

// The monitor's sample store and plots, offscreen.
namespace {

using Doubles = QList<double>;

// True when `step` is 1, 2 or 5 times a power of ten.
bool isNiceStep(double step) {
    // The exponent is floor(log10(step)) with a 1e-9 nudge, so an exact power such as 1000 lands
    // on mantissa 1 even if log10 comes out just under 3. For 0.5, log10 is -0.301, the floor is
    // -1 and the mantissa is 5.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
           std::abs(mantissa - 5) < 1e-6;
}

// Only the first axis in the orientation is read. A chart with no such axis gives an empty list.
QStringList labelsOf(const QChart* chart, Qt::Orientation orientation) {
    const auto axes = chart->axes(orientation);
    return axes.isEmpty() ? QStringList()
                          : qobject_cast<QCategoryAxis*>(axes.first())->categoriesLabels();
}

// The plot area's left and right edges in the charts widget.
std::pair<int, int> plotEdges(MonitorCharts& charts, int index) {
    // The plot area's corners go from scene to view to the charts widget. Edges of different
    // charts can then be compared in one frame.
    QChart* chart = charts.chart(index);
    auto* view = qobject_cast<QChartView*>(chart->scene()->views().first());
    const QRectF area = chart->plotArea();
    const QPoint left = view->mapTo(&charts, view->mapFromScene(area.topLeft()));
    const QPoint right = view->mapTo(&charts, view->mapFromScene(area.topRight()));
    return {left.x(), right.x()};
}

} // namespace

// The QtTest suite for SampleRing, niceTicks, tickLabel and MonitorCharts. All plots are shown
// offscreen-sized and measured after redrawNow.
class TestMonitorCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringKeepsTheNewestInOrder_data();
    void ringKeepsTheNewestInOrder();
    void ringStorageFollowsAShortSpan();
    void ticksAreNiceNumbers_data();
    void ticksAreNiceNumbers();
    void labelsNeverReadMinusZero_data();
    void labelsNeverReadMinusZero();
    void plotAreasLineUpAndAxesReadNicely_data();
    void plotAreasLineUpAndAxesReadNicely();
    void lastClockLabelShowsWhole_data();
    void lastClockLabelShowsWhole();
    void manySamplesAreDrawnPerPixelColumnKeepingPeaks();
    void drawingAsSamplesComeMatchesDrawingThemAtOnce_data();
    void drawingAsSamplesComeMatchesDrawingThemAtOnce();
    void aLineThatStaysOnItsPixelsIsNotRedrawn();
    void readoutShowsTheNewestOrTheHoveredValue();
    void csvHasOneColumnPerDriveAndQuantity();
};

void TestMonitorCharts::ringKeepsTheNewestInOrder_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("droppedBefore"); // ms; 0 drops nothing
    QTest::addColumn<int>("first");         // ms of the oldest kept
    QTest::addColumn<int>("size");
    // Traced rows: 29 samples into 8 places keep 21..28. Six samples then dropBefore(3) keep 3, 4
    // and 5. Twenty samples keep 12..19, and dropBefore(15) leaves 15..19. Twelve samples in 5
    // places keep 7..11.
    QTest::newRow("not full") << 8 << 5 << 0 << 0 << 5;
    QTest::newRow("exactly full") << 8 << 8 << 0 << 0 << 8;
    QTest::newRow("wrapped several times") << 8 << 29 << 0 << 21 << 8;
    QTest::newRow("dropped by time before filling") << 8 << 6 << 3 << 3 << 3;
    QTest::newRow("dropped by time after wrapping") << 8 << 20 << 15 << 15 << 5;
    QTest::newRow("capacity no power of two") << 5 << 12 << 0 << 7 << 5;
}

void TestMonitorCharts::ringKeepsTheNewestInOrder() {
    QFETCH(int, capacity);
    QFETCH(int, appended);
    QFETCH(int, droppedBefore);
    QFETCH(int, first);
    QFETCH(int, size);
    SampleRing ring(capacity);
    for (int i = 0; i < appended; ++i) {
        // Each sample's value is ten times its ms, so a kept entry can be checked against its own
        // time.
        ring.append({i, double(i) * 10});
        // dropBefore runs once, right after the last append of the row.
        if (droppedBefore > 0 && i == appended - 1) {
            ring.dropBefore(droppedBefore);
        }
    }
    QCOMPARE(ring.size(), size);
    for (qsizetype i = 0; i < ring.size(); ++i) {
        QCOMPARE(ring[i].atMs, first + i);
        QCOMPARE(ring[i].value, double(first + i) * 10);
    }
    // Appending after a drop or a wrap goes on in order, and storage never outgrows the ring.
    for (int i = 0; i < 3 * capacity; ++i) {
        ring.append({appended + i, 0});
        QCOMPARE(ring.back().atMs, appended + i);
        QVERIFY(ring.bytes() <= qsizetype(capacity * sizeof(Sample)));
    }
    QCOMPARE(ring.size(), capacity);
    QCOMPARE(ring[0].atMs, appended + 2 * capacity);
}

// A short span in a ring made for an hour: what the span dropped is given back, so storage
// follows the samples held, not the capacity.
void TestMonitorCharts::ringStorageFollowsAShortSpan() {
    // The ring has room for 100000 samples, but dropBefore(i - 99) keeps only the 100 newest. At
    // i=150 it keeps 51..150. Early on the negative bound drops nothing.
    SampleRing ring(100000);
    for (int i = 0; i < 50000; ++i) {
        ring.append({i, double(i)});
        ring.dropBefore(i - 99);
        QCOMPARE(ring.size(), std::min(i + 1, 100));
        QCOMPARE(ring.back().atMs, i);
        QCOMPARE(ring[0].atMs, std::max(0, i - 99));
    }
    // Storage must end under 1024 samples' worth, about ten times the 100 held and far below the
    // 100000 capacity.
    QVERIFY2(ring.bytes() <= qsizetype(1024 * sizeof(Sample)),
             qPrintable(QString::number(ring.bytes())));
}

void TestMonitorCharts::ticksAreNiceNumbers_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("widen");
    QTest::addColumn<Doubles>("ticks");
    // The unrounded axis once seen on the screen: 7074 .. 14855.
    QTest::newRow("positions") << 7074.0 << 14855.0 << true
                               << Doubles{6000, 8000, 10000, 12000, 14000, 16000};
    // A zero-width range is still spread around its value. The flat line at 0 gets -1..1 in steps
    // of 0.5.
    QTest::newRow("a flat line at 0") << 0.0 << 0.0 << true << Doubles{-1, -0.5, 0, 0.5, 1};
    QTest::newRow("a flat line at 67.5") << 67.5 << 67.5 << true << Doubles{55, 60, 65, 70, 75, 80};
    // With widening, the ends move outward to whole steps. -1.2..2.0 becomes -2..2 in steps of 1.
    QTest::newRow("across zero") << -1.2 << 2.0 << true << Doubles{-2, -1, 0, 1, 2};
    // Without widening, only multiples of the step that lie inside the range are ticks.
    // 1003.3..1061.7 gives 1010..1060 in steps of 10.
    QTest::newRow("time: multiples inside the range")
        << 1003.3 << 1061.7 << false << Doubles{1010, 1020, 1030, 1040, 1050, 1060};
    QTest::newRow("time under a second")
        << 10.02 << 10.51 << false << Doubles{10.1, 10.2, 10.3, 10.4, 10.5};
}

void TestMonitorCharts::ticksAreNiceNumbers() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, widen);
    QFETCH(Doubles, ticks);
    // About six ticks are asked for. The rows expect five or six.
    const Ticks got = niceTicks(low, high, 6, widen);
    QVERIFY(isNiceStep(got.step));
    QCOMPARE(got.values.size(), ticks.size());
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        QVERIFY2(std::abs(got.values[i] - ticks[i]) < 1e-9,
                 qPrintable(QStringLiteral("%1 vs %2").arg(got.values[i]).arg(ticks[i])));
    }
    // When widened, the returned range ends exactly on the outer ticks.
    if (widen) {
        QCOMPARE(got.low, ticks.first());
        QCOMPARE(got.high, ticks.last());
    }
}

void TestMonitorCharts::labelsNeverReadMinusZero_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("label");
    // -0.0 must print as "0".
    QTest::newRow("negative zero") << -0.0 << 1.0 << "0";
    // The step 0.5 asks for one decimal. -1e-12 rounds to zero at that precision and must read
    // "0.0", not "-0.0".
    QTest::newRow("a hair under zero") << -1e-12 << 0.5 << "0.0";
    QTest::newRow("a real negative") << -0.5 << 0.5 << "-0.5";
    QTest::newRow("decimals from the step") << 0.3 << 0.1 << "0.3";
    QTest::newRow("whole numbers") << 12000.0 << 2000.0 << "12000";
}

void TestMonitorCharts::labelsNeverReadMinusZero() {
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(QString, label);
    QCOMPARE(tickLabel(value, step), label);
}

void TestMonitorCharts::plotAreasLineUpAndAxesReadNicely_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("speed");
    // The two rows put the wide labels on different charts. Alignment is checked whichever chart
    // needs the most label room.
    QTest::newRow("wide position labels, narrow speed") << qint64(-123456789) << qint64(5);
    QTest::newRow("narrow positions, wide speed") << qint64(3) << qint64(4000000000);
}

void TestMonitorCharts::plotAreasLineUpAndAxesReadNicely() {
    QFETCH(qint64, position);
    QFETCH(qint64, speed);
    MonitorCharts charts;
    charts.resize(1000, 700);
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    // Sample times are the session clock's reading divided by 1000, the same scale
    // csvHasOneColumnPerDriveAndQuantity undoes with ms * 1000.
    const qint64 start = SessionClock::now() / 1000;
    for (int i = 0; i < 50; ++i) {
        const qint64 at = start + 100 * i;
        charts.addSample(1, PollQuantity::Absolute, at, {position + 7 * i});
        charts.addSample(2, PollQuantity::Absolute, at, {position / 2});
        charts.addSample(1, PollQuantity::Speed, at, {speed});
        // An Inputs sample carries five values. The first one toggles on every sample.
        charts.addSample(1, PollQuantity::Inputs, at, {i % 2, 0, 1, 0, 0});
    }
    // The charts are drawn at once so their axes exist before anything is measured.
    charts.redrawNow();
    // Room for the widest value label of any chart, and the same edges on every chart.
    const auto widestLabel = [&charts] {
        int widest = 0;
        for (int i = 0; i < MonitorCharts::kCharts; ++i) {
            const QFont font = charts.chart(i)->axes(Qt::Vertical).first()->labelsFont();
            for (const QString& label : labelsOf(charts.chart(i), Qt::Vertical)) {
                widest = std::max(widest, QFontMetrics(font).horizontalAdvance(label));
            }
        }
        return widest;
    };
    // QTRY_VERIFY keeps processing events while the axis labels settle the plot areas. The left
    // and right edges of charts 0, 1 and 2 must end up equal, with at least the widest value
    // label's width to the left.
    QTRY_VERIFY(plotEdges(charts, 0) == plotEdges(charts, 1) &&
                plotEdges(charts, 1) == plotEdges(charts, 2) &&
                plotEdges(charts, 0).first >= widestLabel());
    // After room is made for labels, a 1000-pixel-wide widget must still leave over 300 pixels of
    // plot.
    QVERIFY(plotEdges(charts, 0).second - plotEdges(charts, 0).first > 300);

    // Clock labels read hh:mm:ss, with an optional fractional part.
    const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));
    for (int i = 0; i < MonitorCharts::kCharts; ++i) {
        const QStringList values = labelsOf(charts.chart(i), Qt::Vertical);
        QVERIFY(values.size() >= 2);
        QList<double> numbers;
        for (const QString& label : values) {
            // A label may start with "-0" only when more follows, as in "-0.5".
            QVERIFY2(!label.startsWith(QStringLiteral("-0")) || label.size() > 2,
                     qPrintable(label));
            bool ok = false;
            numbers << label.toDouble(&ok);
            QVERIFY2(ok, qPrintable(label));
        }
        // The step comes from the first two labels. Every later gap must equal it, and every label
        // must be a whole multiple of it.
        const double step = numbers[1] - numbers[0];
        QVERIFY2(isNiceStep(step), qPrintable(values.join(u' ')));
        for (qsizetype k = 1; k < numbers.size(); ++k) {
            QVERIFY(std::abs(numbers[k] - numbers[k - 1] - step) < step * 1e-6);
            QVERIFY(std::abs(std::remainder(numbers[k], step)) < step * 1e-6);
        }
        // The same clock times on every chart.
        const QStringList times = labelsOf(charts.chart(i), Qt::Horizontal);
        QVERIFY(!times.isEmpty());
        QCOMPARE(times, labelsOf(charts.chart(0), Qt::Horizontal));
        for (const QString& time : times) {
            QVERIFY2(clock.match(time).hasMatch(), qPrintable(time));
        }
    }
    // Every line of a chart has its own look.
    for (int i = 0; i < MonitorCharts::kCharts; ++i) {
        QSet<QString> looks;
        const auto series = charts.chart(i)->series();
        for (QAbstractSeries* line : series) {
            const QPen pen = qobject_cast<QLineSeries*>(line)->pen();
            // A look is a colour name plus a pen style. A set the same size as the series list
            // means no two lines share both.
            looks << pen.color().name() + QString::number(int(pen.style()));
        }
        QCOMPARE(looks.size(), series.size());
    }
}

void TestMonitorCharts::lastClockLabelShowsWhole_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 700;
    QTest::newRow("wide") << 1400;
}

void TestMonitorCharts::lastClockLabelShowsWhole() {
    QFETCH(int, width);
    MonitorCharts charts;
    charts.resize(width, 600);
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    // A start on a whole minute and a 60 s span: the last tick is the plot's right edge.
    const qint64 start = 1'000'000'020'000;
    // The session-clock time printed with clockLabel(start + 60'000, 10) must be the last time
    // label on every chart.
    charts.addSample(1, PollQuantity::Absolute, start, {5});
    charts.addSample(1, PollQuantity::Speed, start + 1000, {5});
    charts.addSample(1, PollQuantity::MotionStatus, start + 1000, {1});
    charts.redrawNow();
    for (int i = 0; i < MonitorCharts::kCharts; ++i) {
        QChart* chart = charts.chart(i);
        auto* view = qobject_cast<QChartView*>(chart->scene()->views().first());
        const QString last = labelsOf(chart, Qt::Horizontal).last();
        QCOMPARE(last, clockLabel(start + 60'000, 10));
        // The last time label counts as shown whole when a visible text item with that text,
        // mapped into the view, lies inside the viewport, so it isn't clipped at the right edge.
        const auto shownWhole = [&] {
            const QList<QGraphicsItem*> items = chart->scene()->items();
            return std::any_of(items.cbegin(), items.cend(), [&](QGraphicsItem* item) {
                auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
                return text && text->isVisible() && text->toPlainText() == last &&
                       view->viewport()->rect().contains(
                           view->mapFromScene(text->sceneBoundingRect()).boundingRect());
            });
        };
        QTRY_VERIFY2(shownWhole(), qPrintable(last));
    }
}

void TestMonitorCharts::manySamplesAreDrawnPerPixelColumnKeepingPeaks() {
    MonitorCharts charts;
    charts.resize(800, 600);
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    const qint64 start = 1'000'000'000'000;
    // 50 s at 1 ms: far more samples than pixels, one narrow peak in the middle.
    for (int i = 0; i < 50'000; ++i) {
        // The values form a 0..99 sawtooth with one sample of 99999 at index 25000, which is 25 s
        // after the start.
        charts.addSample(1, PollQuantity::Speed, start + i, {i == 25'000 ? 99'999 : i % 100});
    }
    charts.redrawNow();
    QCOMPARE(charts.sampleCount(), 50'000);
    auto* series = qobject_cast<QLineSeries*>(charts.chart(1)->series().first());
    const QList<QPointF> points = series->points();
    const int columns = int(charts.chart(1)->plotArea().width());
    // At most 4 points per pixel column, counting at least 100 columns, plus 8. A 700-pixel plot
    // allows 2808 points for 50000 samples.
    QVERIFY2(points.size() <= 4 * std::max(100, columns) + 8,
             qPrintable(QString::number(points.size())));
    const auto peak = std::max_element(points.begin(), points.end(),
                                       [](QPointF a, QPointF b) { return a.y() < b.y(); });
    QCOMPARE(peak->y(), 99'999.0);
    // The x axis is in seconds from the start, so the spike at 25000 ms sits at 25.
    QVERIFY(std::abs(peak->x() - 25.0) < 1e-9);
    // A span shorter than the samples forgets the older ones.
    charts.setWindowSeconds(10);
    // With a 10 s span, the sample at 50000 ms keeps those from 40000 to 50000 inclusive, which is
    // 10001 samples.
    charts.addSample(1, PollQuantity::Speed, start + 50'000, {1});
    QCOMPARE(charts.sampleCount(), 10'001);
}

void TestMonitorCharts::drawingAsSamplesComeMatchesDrawingThemAtOnce_data() {
    QTest::addColumn<int>("spanSeconds");
    QTest::addColumn<int>("samples");     // one every 10 ms
    QTest::addColumn<int>("shortenedTo"); // seconds; 0 keeps the span
    QTest::newRow("still view, filling up") << 60 << 5'000 << 0;
    QTest::newRow("view following the newest") << 20 << 6'000 << 0;
    QTest::newRow("span shortened on the way") << 60 << 5'000 << 15;
}

// The columns kept between redraws draw what drawing every sample anew draws.
void TestMonitorCharts::drawingAsSamplesComeMatchesDrawingThemAtOnce() {
    QFETCH(int, spanSeconds);
    QFETCH(int, samples);
    QFETCH(int, shortenedTo);
    MonitorCharts growing;
    MonitorCharts atOnce;
    const qint64 start = 1'000'000'000'000;
    // Samples are 10 ms apart. The spike at i=2345 falls at 23.45 s, and the status flips every
    // 700 samples, or 7 s.
    const auto feed = [start](MonitorCharts& charts, int from, int to) {
        for (int i = from; i < to; ++i) {
            const qint64 at = start + 10 * qint64(i);
            // A sawtooth with one narrow spike, and a state that flips now and then.
            charts.addSample(1, PollQuantity::Speed, at, {i == 2'345 ? 50'000 : (i * 37) % 1000});
            charts.addSample(1, PollQuantity::MotionStatus, at, {(i / 700) % 2});
        }
    };
    // Both instances get the same span, time range and size, so only the way they are fed differs.
    for (MonitorCharts* charts : {&growing, &atOnce}) {
        charts->setWindowSeconds(spanSeconds);
        charts->setTimeRange(0, spanSeconds);
        charts->resize(900, 600);
        charts->show();
        QVERIFY(QTest::qWaitForWindowExposed(charts));
    }
    // `growing` is fed in blocks of 37 with a redraw after each one, so the kept columns are
    // reused many times.
    for (int i = 0; i < samples; i += 37) {
        feed(growing, i, std::min(samples, i + 37));
        // The span is shortened once, in the block starting at the first multiple of 37 at or
        // above samples/2. For 5000 samples that is the block starting at i=2516.
        if (shortenedTo > 0 && i >= samples / 2 && i < samples / 2 + 37) {
            growing.setWindowSeconds(shortenedTo);
        }
        growing.redrawNow();
    }
    feed(atOnce, 0, samples);
    if (shortenedTo > 0) {
        atOnce.setWindowSeconds(shortenedTo);
    }
    // Once the axes' labels have settled the plot areas, whatever was left on its pixels is
    // drawn exactly.
    for (MonitorCharts* charts : {&growing, &atOnce}) {
        charts->redrawNow();
        // The wait lets the axis labels settle the plot areas. The last redraw with autoscale then
        // draws every column at the final geometry.
        QTest::qWait(100);
        charts->setAutoScale(true);
        charts->redrawNow();
    }
    // Equal plot areas mean both instances map samples to the same pixel columns, so their points
    // can be compared exactly.
    QCOMPARE(growing.chart(1)->plotArea(), atOnce.chart(1)->plotArea());
    // Chart 0 is left out because only Speed and MotionStatus samples are fed.
    for (int i = 1; i < MonitorCharts::kCharts; ++i) {
        const auto grown = qobject_cast<QLineSeries*>(growing.chart(i)->series().first())->points();
        const auto whole = qobject_cast<QLineSeries*>(atOnce.chart(i)->series().first())->points();
        QVERIFY(whole.size() > 3);
        QCOMPARE(grown, whole);
    }
}

void TestMonitorCharts::aLineThatStaysOnItsPixelsIsNotRedrawn() {
    MonitorCharts charts;
    // An hour-long span makes one pixel column far wider than the 10 ms between samples.
    charts.setWindowSeconds(3600);
    charts.setTimeRange(0, 3600);
    charts.resize(900, 600);
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    const qint64 start = 1'000'000'000'000;
    const auto feed = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            // Speed climbs 100 per sample while the status stays at 1.
            charts.addSample(1, PollQuantity::Speed, start + 10 * i, {i * 100});
            charts.addSample(1, PollQuantity::MotionStatus, start + 10 * i, {1});
        }
    };
    feed(0, 3000);
    charts.redrawNow();
    QTest::qWait(100); // the axes' labels settle the plot areas
    charts.redrawNow();
    auto* moving = qobject_cast<QLineSeries*>(charts.chart(1)->series().first());
    auto* level = qobject_cast<QLineSeries*>(charts.chart(2)->series().first());
    // The spies are attached only after the plot areas have settled, so they count only the
    // redraws caused by the new samples.
    QSignalSpy movingDrawn(moving, &QXYSeries::pointsReplaced);
    QSignalSpy levelDrawn(level, &QXYSeries::pointsReplaced);
    // A second more at 10 ms: far under a pixel of an hour, but the speed keeps climbing.
    for (int i = 3000; i < 3100; i += 3) {
        feed(i, i + 3);
        charts.redrawNow();
    }
    // The status line didn't change, so it was never replaced. Speed changed within the same
    // columns, so its line was redrawn.
    QCOMPARE(levelDrawn.count(), 0);
    QVERIFY(movingDrawn.count() > 0);
    QCOMPARE(level->points().size(), 2); // a level run drawn by its ends
}

void TestMonitorCharts::readoutShowsTheNewestOrTheHoveredValue() {
    MonitorCharts charts;
    charts.resize(900, 600);
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    const qint64 start = 1'000'000'000'000;
    // Drive 3 has samples and drive 4 has none, so drive 4's readout is empty.
    charts.addSample(3, PollQuantity::Absolute, start, {-1200});
    charts.addSample(3, PollQuantity::Absolute, start + 2000, {4800});
    charts.addSample(3, PollQuantity::Speed, start + 1000, {250});
    charts.addSample(3, PollQuantity::MotionStatus, start + 1000, {1});
    charts.redrawNow();
    QCOMPARE(charts.readout(3, PollQuantity::Absolute), QStringLiteral("4800 脉冲"));
    QCOMPARE(charts.readout(3, PollQuantity::Speed), QStringLiteral("250 脉冲/秒"));
    QCOMPARE(charts.readout(3, PollQuantity::MotionStatus), QStringLiteral("1"));
    QCOMPARE(charts.readout(4, PollQuantity::Absolute), QString());
    // Under the cursor, each series' value at that time: the last one reported before it.
    charts.hoverAt(1.5);
    QCOMPARE(charts.readout(3, PollQuantity::Absolute), QStringLiteral("-1200 脉冲"));
    QCOMPARE(charts.readout(3, PollQuantity::Speed), QStringLiteral("250 脉冲/秒"));
    charts.hoverAt(0.5);
    QCOMPARE(charts.readout(3, PollQuantity::Speed), QStringLiteral("—"));
    // Right of the newest sample, the cursor and its time stay on the newest sample.
    auto* time = charts.findChild<QLabel*>(QStringLiteral("MonitorReadoutTime"));
    // At 2.0 s the cursor is on the newest sample. Hovering at 40 s must give the same time text
    // and values.
    charts.hoverAt(2.0);
    const QString newest = time->text();
    charts.hoverAt(40.0);
    QCOMPARE(time->text(), newest);
    QCOMPARE(charts.readout(3, PollQuantity::Absolute), QStringLiteral("4800 脉冲"));
    // With no hover, the readout goes back to the newest values.
    charts.hoverAt(std::nullopt);
    QCOMPARE(charts.readout(3, PollQuantity::Absolute), QStringLiteral("4800 脉冲"));
}

void TestMonitorCharts::csvHasOneColumnPerDriveAndQuantity() {
    MonitorCharts charts;
    const qint64 start = SessionClock::now() / 1000;
    charts.addSample(2, PollQuantity::Absolute, start, {-5});
    charts.addSample(1, PollQuantity::Absolute, start + 1, {10});
    charts.addSample(1, PollQuantity::Inputs, start + 1, {1, 0, 0, 0, 1});
    charts.addSample(2, PollQuantity::Absolute, start + 20, {7});
    // Header columns go by drive, then by quantity. Inputs spreads into five columns, IN1..IN5.
    // Drive 2's first sample comes earlier in time, yet drive 1's columns come first.
    const QList<QByteArray> rows = charts.csv().split('\n');
    QCOMPARE(rows.first(),
             QByteArray("time,1: 绝对位置,1: IN1,1: IN2,1: IN3,1: IN4,1: IN5,2: 绝对位置"));
    const auto clock = [](qint64 ms) { return SessionClock::timeOfDay(ms * 1000).toLatin1(); };
    // There is one row per distinct time, in time order. A field is empty where that drive and
    // quantity have no sample at that time.
    QCOMPARE(rows[1], clock(start) + ",,,,,,,-5");
    QCOMPARE(rows[2], clock(start + 1) + ",10,1,0,0,0,1,");
    QCOMPARE(rows[3], clock(start + 20) + ",,,,,,,7");
    // The final newline leaves an empty last element after split: header, three rows and one empty
    // element make 5.
    QCOMPARE(rows.size(), 5); // and the last line's end
}

QTEST_MAIN(TestMonitorCharts)
#include "tst_monitorcharts.moc"
