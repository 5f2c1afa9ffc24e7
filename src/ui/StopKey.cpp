// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StopKey.h"

#include <QApplication>
#include <QKeyEvent>

namespace torvane {

StopKey::StopKey(QWidget& window, QAbstractButton& stop)
    : QObject(&window), m_window(window), m_stop(&stop) {
    qApp->installEventFilter(this);
}

bool StopKey::inWindow(const QObject* watched) const {
    if (!watched->isWidgetType()) {
        return false;
    }
    // A drop-down's list and a context menu are pop-up windows of a control in this window.
    for (auto* widget = static_cast<const QWidget*>(watched); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == &m_window) {
            return true;
        }
        if (widget->isWindow() && widget->windowType() != Qt::Popup) {
            return false;
        }
    }
    return false;
}

bool StopKey::eventFilter(QObject* watched, QEvent* event) {
    // The override comes first and once per key press, before shortcuts and the key itself.
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !m_stop ||
        !inWindow(watched)) {
        return false;
    }
    m_stop->click();
    // Accepted: the focused control then gets the key press for its own Esc.
    event->accept();
    return true;
}

} // namespace torvane
