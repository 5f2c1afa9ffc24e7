// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/monitor/NiceTicks.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

// Decimals are -floor(log10(step)), clamped to 0..9. For step 0.05: log10 is -1.30, floor gives
// -2, so 2 decimals. For step 20, the result -1 becomes 0. The 1e-9 keeps exact powers of ten such
// as 0.1 at 1 decimal.
int decimalsFor(double step) {
    return std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 9);
}

} // namespace

// For span 37 with maxTicks 5: rough is 7.4 and power is 1. Factors 1, 2 and 5 are too small, so
// the step is 10. A non-positive, NaN or infinite span gives 1, and a maxTicks below 1 counts as
// 1.
double niceStep(double span, int maxTicks) {
    if (!(span > 0) || !std::isfinite(span)) {
        return 1;
    }
    const double rough = span / std::max(1, maxTicks);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // A hair of slack, so that 10 / 5 takes the step 2 and not 5.
        if (factor * power >= rough * (1 - 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

// For low 0.3, high 9.7, maxTicks 5: the step is 2. With widen, the range becomes 0..10 and the
// ticks are 0, 2, 4, 6, 8, 10. Without widen, the range stays 0.3..9.7 and the ticks are 2, 4, 6,
// 8.
Ticks niceTicks(double low, double high, int maxTicks, bool widen) {
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(high - low)) {
        low = 0;
        high = 1;
    }
    if (!(high > low)) {
        // One value: a range of one unit of its own size around it.
        const double around = std::abs(low) > 0 ? niceStep(std::abs(low), 10) : 1;
        low -= around;
        high += around;
    }
    Ticks ticks;
    ticks.step = niceStep(high - low, maxTicks);
    // Ticks as whole multiples of the step: no sums that drift off the round value.
    const double first = std::ceil(low / ticks.step - 1e-9);
    const double last = std::floor(high / ticks.step + 1e-9);
    ticks.low = widen ? std::floor(low / ticks.step + 1e-9) * ticks.step : low;
    ticks.high = widen ? std::ceil(high / ticks.step - 1e-9) * ticks.step : high;
    const double from = widen ? ticks.low / ticks.step : first;
    const double to = widen ? ticks.high / ticks.step : last;
    for (double k = std::round(from); k <= std::round(to); ++k) {
        ticks.values << k * ticks.step + 0.0; // + 0.0 turns -0 into 0
    }
    return ticks;
}

// A value such as "-0.00" has no nonzero digit, so the minus sign is dropped.
QString tickLabel(double value, double step) {
    QString text = QString::number(value, 'f', decimalsFor(step));
    if (text.startsWith(QLatin1Char('-')) &&
        text.indexOf(QRegularExpression(QStringLiteral("[1-9]"))) < 0) {
        text.remove(0, 1);
    }
    return text;
}

// Fractions are cut, not rounded. For step 0.25, decimalsFor gives 1, and msec 47 becomes "047",
// then "0", so the label ends in ".0".
QString clockLabel(qint64 msSinceEpoch, double stepSeconds) {
    const QTime time = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).time();
    const int decimals = stepSeconds >= 1 ? 0 : std::min(3, decimalsFor(stepSeconds));
    QString text = time.toString(QStringLiteral("hh:mm:ss"));
    if (decimals > 0) {
        text += QLatin1Char('.') +
                QString::number(time.msec()).rightJustified(3, QLatin1Char('0')).left(decimals);
    }
    return text;
}

} // namespace torvane
