// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace torvane {

// Axis ticks a reader can count on: steps of 1, 2 or 5 times a power of ten.
struct Ticks {
    double low = 0; // the axis range, widened to whole steps where asked
    double high = 1;
    double step = 0.2;
    QList<double> values; // multiples of step within low..high
};

// The smallest 1/2/5 x 10^n step that cuts `span` into at most `maxTicks` parts.
double niceStep(double span, int maxTicks);
// Ticks for low..high. With `widen` the range grows to whole steps (value axes); without it
// the range stays as given and the ticks are the multiples of the step inside it (time axis).
// An empty or inverted range becomes one around `low`.
Ticks niceTicks(double low, double high, int maxTicks, bool widen);
// `value` with as many decimals as `step` needs; never "-0".
QString tickLabel(double value, double step);
// Local time of day of `msSinceEpoch`, "12:04:30", with the decimals a step under a second needs.
QString clockLabel(qint64 msSinceEpoch, double stepSeconds);

} // namespace torvane
