#include "ui/ScreenPacer.h"

#include "ui/widgets/Lamp.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

ScreenPacer::ScreenPacer(QObject* parent) : QObject(parent) {
    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &ScreenPacer::apply);
}

void ScreenPacer::setText(QWidget* target, const QString& text) {
    if (target == nullptr) {
        return;
    }
    m_texts.insert(target, {target, text});
    schedule();
}

void ScreenPacer::setLamp(Lamp* lamp, bool on) {
    if (lamp == nullptr) {
        return;
    }
    m_lamps.insert(lamp, {lamp, on});
    schedule();
}

void ScreenPacer::refreshLater(QObject* view, std::function<void()> refresh) {
    const auto known = std::find_if(m_refreshes.begin(), m_refreshes.end(),
                                    [view](const Refresh& r) { return r.view == view; });
    if (known == m_refreshes.end()) {
        m_refreshes.push_back({view, std::move(refresh)});
    }
    schedule();
}

void ScreenPacer::schedule() {
    if (m_tick.isActive()) {
        return;
    }
    // The first change after a quiet spell goes on the next pass; a stream waits its turn.
    const qint64 since = m_lastApply.isValid() ? m_lastApply.elapsed() : kIntervalMs;
    m_tick.start(int(std::max<qint64>(0, kIntervalMs - since)));
}

void ScreenPacer::apply() {
    m_tick.stop();
    m_lastApply.start();
    // Taken first: a refresh may bring further changes, due at the next tick.
    const auto texts = std::exchange(m_texts, {});
    const auto lamps = std::exchange(m_lamps, {});
    const auto refreshes = std::exchange(m_refreshes, {});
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
    for (const Refresh& pending : refreshes) {
        if (pending.view) {
            pending.refresh();
        }
    }
}
