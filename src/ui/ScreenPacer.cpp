// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScreenPacer.h"

#include "ui/widgets/Lamp.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace torvane {

namespace {

// Most calls replace a value still waiting: no new guard for them. A waiting entry whose
// control is gone (and whose address came back) gets a fresh guard.
template <typename Control, typename Value>
void keepLast(QHash<Control*, std::pair<QPointer<Control>, Value>>& waiting, Control* control,
              const Value& value) {
    if (const auto known = waiting.find(control);
        known != waiting.end() && known->first == control) {
        known->second = value;
    } else {
        waiting.insert(control, {control, value});
    }
}

} // namespace

ScreenPacer::ScreenPacer(QObject* parent) : QObject(parent) {
    m_controls.intervalMs = kIntervalMs;
    m_views.intervalMs = kViewIntervalMs;
    for (Pace* pace : {&m_controls, &m_views}) {
        pace->tick.setSingleShot(true);
    }
    connect(&m_controls.tick, &QTimer::timeout, this, &ScreenPacer::applyControls);
    connect(&m_views.tick, &QTimer::timeout, this, &ScreenPacer::applyViews);
}

void ScreenPacer::setText(QWidget* target, const QString& text) {
    if (target == nullptr) {
        return;
    }
    keepLast(m_texts, target, text);
    schedule(m_controls);
}

void ScreenPacer::setLamp(Lamp* lamp, bool on) {
    if (lamp == nullptr) {
        return;
    }
    keepLast(m_lamps, lamp, on);
    schedule(m_controls);
}

void ScreenPacer::refreshLater(QObject* view, std::function<bool()> refresh) {
    const auto known = std::find_if(m_refreshes.begin(), m_refreshes.end(),
                                    [view](const Refresh& r) { return r.view == view; });
    if (known == m_refreshes.end()) {
        m_refreshes.push_back({view, std::move(refresh)});
    }
    schedule(m_views);
}

void ScreenPacer::schedule(Pace& pace) {
    if (pace.tick.isActive()) {
        return;
    }
    // The first change after a quiet spell goes on the next pass; a stream waits its turn.
    const qint64 since = pace.last.isValid() ? pace.last.elapsed() : pace.intervalMs;
    pace.tick.start(int(std::max<qint64>(0, pace.intervalMs - since)));
}

void ScreenPacer::apply() {
    applyControls();
    applyViews();
}

void ScreenPacer::applyControls() {
    m_controls.tick.stop();
    m_controls.last.start();
    const auto texts = std::exchange(m_texts, {});
    const auto lamps = std::exchange(m_lamps, {});
    for (const auto& [target, text] : texts) {
        if (auto* edit = qobject_cast<QLineEdit*>(target)) {
            if (edit->text() != text) {
                edit->setText(text);
            }
        } else if (auto* label = qobject_cast<QLabel*>(target)) {
            if (label->text() != text) {
                label->setText(text);
            }
        }
    }
    for (const auto& [lamp, on] : lamps) {
        if (lamp) {
            lamp->setOn(on);
        }
    }
}

void ScreenPacer::applyViews() {
    m_views.tick.stop();
    m_views.last.start();
    // Taken first: a refresh may bring further changes, due at the next tick.
    const auto refreshes = std::exchange(m_refreshes, {});
    bool overrun = false;
    for (const Refresh& pending : refreshes) {
        if (pending.view && pending.refresh()) {
            overrun = true;
        }
    }
    m_views.intervalMs = overrun ? kOverrunViewIntervalMs : kViewIntervalMs;
}

} // namespace torvane
