// SPDX-License-Identifier: GPL-3.0-or-later
#include "MotionAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane {

namespace {

// The duration of a cruise that lasts until a new plan, a switch or a stop ends it.
constexpr double kForever = std::numeric_limits<double>::infinity();

// Zero counts as positive, so a segment starting at rest takes its direction from its
// acceleration.
double signOf(double value) {
    return value < 0 ? -1.0 : 1.0;
}

// Time to cover |distance| from speed |v0| under acceleration a along the motion; this form
// stays exact for a = 0 and picks the first crossing when decelerating.
double timeToTravel(double v0, double acceleration, double distance) {
    // Starting at rest, the direction is that of the acceleration.
    const double direction = signOf(v0 != 0 ? v0 : acceleration);
    const double u0 = std::abs(v0);
    const double along = acceleration * direction;
    const double d = std::abs(distance);
    // Solves d = u0·t + a·t²/2 as t = 2d / (u0 + √(u0² + 2ad)); example: u0 = 0, a = 2, d = 4
    // gives 8 / 4 = 2 s, and a negative root argument is clamped to zero.
    const double denominator = u0 + std::sqrt(std::max(0.0, u0 * u0 + 2 * along * d));
    return denominator > 0 ? 2 * d / denominator : 0;
}

} // namespace

MotionAxis::MotionAxis(SwitchLayout layout) : m_layout(layout) {}

qint64 MotionAxis::position() const {
    return std::llround(m_position);
}

void MotionAxis::advanceTo(qint64 nowMs) {
    m_nowS = std::max(m_nowS, static_cast<double>(nowMs) / 1000.0);
    // Each true return from evaluate means a homing search reversed at a limit and started a new
    // plan, which must be walked again up to the present time.
    while (m_mode != Mode::Idle && evaluate(m_nowS)) {
    }
}

// Walks the plan up to nowS. Returns true when a homing search reversed at a limit switch,
// which starts a new plan that has to be walked from its own start.
bool MotionAxis::evaluate(double nowS) {
    // t is measured from the plan's start, and x holds the position at the start of each segment
    // in turn.
    const double t = nowS - m_planStartS;
    double x = m_planStartPosition;
    double segmentStart = 0;
    for (const Segment& segment : m_segments) {
        const double segmentEnd = segmentStart + segment.duration;
        // Only the part of the segment that has elapsed by t counts.
        const double dt = std::max(0.0, std::min(segmentEnd, t) - segmentStart);
        const double xEnd = x + segment.startVelocity * dt + 0.5 * segment.acceleration * dt * dt;
        const double direction =
            signOf(segment.startVelocity != 0 ? segment.startVelocity : segment.acceleration);
        // The zero switch is tested before the limit, so a segment crossing both ends the homing
        // at zero.
        if (m_mode == Mode::Homing) {
            const double zero = static_cast<double>(m_layout.zeroSwitch);
            const bool reached =
                direction > 0 ? (x <= zero && xEnd >= zero) : (x >= zero && xEnd <= zero);
            if (reached) {
                finishAt(zero);
                ++m_homingsCompleted;
                return false;
            }
        }
        // Only the limit ahead in the segment's direction can be hit.
        const double limit =
            static_cast<double>(direction > 0 ? m_layout.rightLimit : m_layout.leftLimit);
        const bool limitHit = direction > 0 ? xEnd >= limit : xEnd <= limit;
        if (limitHit) {
            if (m_mode == Mode::Homing && !m_homingReversed) {
                m_homingReversed = true;
                // The new plan starts at the moment the limit was reached, found from the
                // segment's own start, so time past that point is replayed in the reversed search.
                m_planStartS += segmentStart + timeToTravel(segment.startVelocity,
                                                            segment.acceleration, limit - x);
                m_planStartPosition = limit;
                m_position = limit;
                m_velocity = 0;
                double unused = 0;
                // Velocity is set to zero first so runSegments adds no stopping ramp and the
                // reverse search ramps up from the start speed.
                m_segments = runSegments(-direction * m_homingSpeed, m_homingProfile, &unused);
                return true;
            }
            finishAt(limit);
            return false;
        }
        // The present time falls inside this segment, so it sets the axis state.
        if (t < segmentEnd) {
            m_position = xEnd;
            m_velocity = segment.startVelocity + segment.acceleration * dt;
            return false;
        }
        x = xEnd;
        segmentStart = segmentEnd;
    }
    // Once every segment has elapsed, a Move lands exactly on its integer target; any other plan
    // rounds to the nearest pulse.
    finishAt(m_mode == Mode::Move ? static_cast<double>(m_moveTarget) : std::round(x));
    return false;
}

// A plan starts at the latest time and position; evaluating at once ends it on the spot if it
// holds no segments or the axis already sits on a limit it heads for.
void MotionAxis::startPlan(Mode mode, QList<Segment> segments) {
    m_mode = mode;
    m_planStartS = m_nowS;
    m_planStartPosition = m_position;
    m_segments = std::move(segments);
    evaluate(m_nowS);
}

// Ends any plan: the axis is at rest at the given position.
void MotionAxis::finishAt(double position) {
    m_mode = Mode::Idle;
    m_position = position;
    m_velocity = 0;
    m_segments.clear();
}

// Ramp from the present speed down to the end speed; the step from there to standstill is
// what a stepper does at its end speed.
QList<MotionAxis::Segment> MotionAxis::stoppingSegments(const MotionProfile& profile,
                                                        double* distance) const {
    *distance = 0;
    // An idle or stationary axis needs no stopping ramp and covers no distance.
    const double speed = std::abs(m_velocity);
    if (m_mode == Mode::Idle || speed == 0) {
        return {};
    }
    const double direction = signOf(m_velocity);
    // Example: speed 1000, end speed 200, deceleration 4000 give a ramp of 0.2 s over (1000000 -
    // 40000) / 8000 = 120 pulses; at or below the end speed the axis stops at once.
    const double endSpeed = std::min(profile.endSpeed, speed);
    if (speed <= endSpeed) {
        return {};
    }
    *distance = direction * (speed * speed - endSpeed * endSpeed) / (2 * profile.deceleration);
    return {
        {(speed - endSpeed) / profile.deceleration, m_velocity, -direction * profile.deceleration}};
}

// Segments of a run at signedSpeed from the present state: a stop first when the axis moves
// the other way or is not running, then a ramp from the start speed (or the present speed)
// and a cruise without end. startPosition receives where the new ramp begins.
QList<MotionAxis::Segment> MotionAxis::runSegments(double signedSpeed, const MotionProfile& profile,
                                                   double* startPosition) const {
    // The start speed is capped at the target, so a run slower than the start speed begins at that
    // speed.
    const double direction = signOf(signedSpeed);
    const double target = std::abs(signedSpeed);
    QList<Segment> segments;
    double from = std::min(profile.startSpeed, target);
    *startPosition = m_position;
    // Only a run already going the same way keeps its speed; a move, a homing or a reversal first
    // ramps down through stoppingSegments.
    const bool sameDirectionRun =
        m_mode == Mode::Run && m_velocity != 0 && signOf(m_velocity) == direction;
    if (sameDirectionRun) {
        from = std::abs(m_velocity);
    } else {
        double distance = 0;
        segments = stoppingSegments(profile, &distance);
        *startPosition += distance;
    }
    // Ramps from the starting speed up or down to the target; equal speeds need no ramp.
    if (target > from) {
        segments.append({(target - from) / profile.acceleration, direction * from,
                         direction * profile.acceleration});
    } else if (target < from) {
        segments.append({(from - target) / profile.deceleration, direction * from,
                         -direction * profile.deceleration});
    }
    segments.append({kForever, direction * target, 0});
    return segments;
}

// The target counts from where the axis comes to rest after any stopping ramp, rounded to a whole
// pulse.
void MotionAxis::moveBy(qint64 pulses, const MotionProfile& profile, qint64 nowMs) {
    advanceTo(nowMs);
    double stopDistance = 0;
    QList<Segment> segments = stoppingSegments(profile, &stopDistance);
    const double from = m_position + stopDistance;
    m_moveTarget = std::llround(from) + pulses;
    const double distance = static_cast<double>(m_moveTarget) - from;
    const double length = std::abs(distance);
    const double direction = signOf(distance);
    if (length > 0) {
        const double vMax = profile.maxSpeed;
        const double vs = std::min(profile.startSpeed, vMax);
        const double ve = std::min(profile.endSpeed, vMax);
        const double a = profile.acceleration;
        const double d = profile.deceleration;
        // The distances to ramp from the start speed up to v and from v down to the end speed.
        const auto rampUp = [&](double v) { return (v * v - vs * vs) / (2 * a); };
        const auto rampDown = [&](double v) { return (v * v - ve * ve) / (2 * d); };
        double peak = vMax;
        // When the full ramps do not fit, the peak solves rampUp(p) + rampDown(p) = length;
        // example: vs = ve = 0, a = d = 1000, length 100 give p ≈ 316, with 50 pulses on each
        // ramp.
        if (rampUp(vMax) + rampDown(vMax) > length) {
            peak = std::sqrt((2 * a * d * length + d * vs * vs + a * ve * ve) / (a + d));
        }
        if (peak < std::max(vs, ve)) {
            // Too short for a ramp between start and end speed: one pass at the higher one.
            const double speed = std::max(vs, ve);
            segments.append({length / speed, direction * speed, 0});
        } else {
            if (peak > vs) {
                segments.append({(peak - vs) / a, direction * vs, direction * a});
            }
            // Whatever distance the ramps leave is covered at the peak speed.
            const double cruise = length - rampUp(peak) - rampDown(peak);
            if (cruise > 0) {
                segments.append({cruise / peak, direction * peak, 0});
            }
            if (peak > ve) {
                segments.append({(peak - ve) / d, direction * peak, -direction * d});
            }
        }
    }
    // A zero-length move with no stopping ramp has no segments and ends at its target at once.
    startPlan(Mode::Move, std::move(segments));
}

void MotionAxis::run(double signedSpeed, const MotionProfile& profile, qint64 nowMs) {
    advanceTo(nowMs);
    // A run at speed zero means a decelerating stop.
    if (signedSpeed == 0) {
        stopDecelerating(profile, nowMs);
        return;
    }
    double unused = 0;
    QList<Segment> segments = runSegments(signedSpeed, profile, &unused);
    // Kept so changeRunSpeed can apply a bare speed in the running direction.
    m_runDirection = signOf(signedSpeed);
    startPlan(Mode::Run, std::move(segments));
}

// Ignored unless the axis is running; the speed is a magnitude.
void MotionAxis::changeRunSpeed(double speed, const MotionProfile& profile, qint64 nowMs) {
    advanceTo(nowMs);
    if (m_mode == Mode::Run) {
        run(m_runDirection * speed, profile, nowMs);
    }
}

void MotionAxis::home(bool negative, double speed, const MotionProfile& profile, qint64 nowMs) {
    advanceTo(nowMs);
    const double signedSpeed = negative ? -speed : speed;
    double unused = 0;
    QList<Segment> segments = runSegments(signedSpeed, profile, &unused);
    m_homingSpeed = speed;
    m_homingProfile = profile;
    // The speed and profile are saved for the reverse search, and clearing the flag allows one
    // reversal per homing.
    m_homingReversed = false;
    startPlan(Mode::Homing, std::move(segments));
}

// Stops with no deceleration, at the nearest whole pulse.
void MotionAxis::stopNow(qint64 nowMs) {
    advanceTo(nowMs);
    if (m_mode != Mode::Idle) {
        finishAt(std::round(m_position));
    }
}

void MotionAxis::stopDecelerating(const MotionProfile& profile, qint64 nowMs) {
    advanceTo(nowMs);
    if (m_mode == Mode::Idle) {
        return;
    }
    double unused = 0;
    // When no ramp is needed the plan is empty and the axis comes to rest at once.
    startPlan(Mode::Stopping, stoppingSegments(profile, &unused));
}

} // namespace torvane
