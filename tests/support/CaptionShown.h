// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QString>

#include <optional>

namespace torvane {

// The caption a control shows: a button's or label's text, a group box's or menu's title, an
// action's text; nothing for other controls.
inline std::optional<QString> captionShown(const QObject* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->title();
    }
    if (const auto* menu = qobject_cast<const QMenu*>(control)) {
        return menu->title();
    }
    if (const auto* action = qobject_cast<const QAction*>(control)) {
        return action->text();
    }
    return std::nullopt;
}

} // namespace torvane
