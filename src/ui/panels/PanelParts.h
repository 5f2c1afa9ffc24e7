// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Language.h"
#include "ui/panels/Catalogue.h"
#include "ui/widgets/Widgets.h"

#include <QColor>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

// Shared bits of the panels: compact sizing and the documented tints and tooltips.

namespace torvane {

inline const QColor kQueryTint(192, 255, 192);   // query buttons and queried values
inline const QColor kCaptureTint(255, 128, 128); // capture and IO substitution buttons
inline constexpr const char* kRecordTip = QT_TRANSLATE_NOOP("Workbench", "加入高级命令");
inline constexpr const char* kCaptureTip = QT_TRANSLATE_NOOP("Workbench", "添加IO取代命令");

// A catalogue button with the caption of its row (its spoken name, where it needs one, is
// the row's too).
inline QPushButton* commandButton(const char* name, QWidget* parent = nullptr) {
    return makeButton(QLatin1String(name), captionOf(name), nullptr, parent);
}

// Lays out the buttons of the catalogue rows placed on `panel`, each with the box its reply
// fills; call once the panel's own controls are in `grid`.
void placeCatalogueRows(PanelId panel, QGridLayout& grid);

// The box a catalogue button's reply fills.
inline QString resultOf(const char* button) {
    return QLatin1String(findButton(QLatin1String(button))->result);
}

// The style gives every captioned button a wide minimum; these rows need the caption only.
// The width follows the caption into every language: call it after the caption is bound.
inline void fixToCaption(QPushButton* button, int padding = 12) {
    bindText(button, [button, padding] {
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        button->setFixedWidth(std::max(text + padding, 24));
    });
}

// Lets a layout shrink the button down to its widest caption (it may still grow with its
// column); `otherCaptions` are captions the button takes later, as marked sources (or texts
// that are never translated). Refitted after every change of language.
inline QPushButton* fitCaption(QPushButton* button,
                               std::initializer_list<const char*> otherCaptions = {}) {
    bindText(button, [button, others = std::vector<const char*>(otherCaptions)] {
        int widest = button->fontMetrics().horizontalAdvance(button->text());
        for (const char* caption : others) {
            widest = std::max(widest, button->fontMetrics().horizontalAdvance(uiText(caption)));
        }
        button->setMinimumWidth(widest + 12);
    });
    return button;
}

// A box that shows `sample` whole and may grow to `maxWidth`.
inline void fitBox(QWidget* box, const QString& sample, int maxWidth) {
    const int width = box->fontMetrics().horizontalAdvance(sample) + 10;
    box->setMinimumWidth(width);
    box->setMaximumWidth(std::max(width, maxWidth));
}

// Value boxes beside their buttons, and the one-character buttons ("?", "0") next to them.
inline constexpr int kValueBoxWidth = 62;
inline constexpr int kSmallButtonWidth = 26;

inline void sizeValueBox(QWidget* box) {
    box->setMinimumWidth(kValueBoxWidth);
    box->setMaximumWidth(kValueBoxWidth + 30);
}

inline QLineEdit* valueBox(const QString& name, const QString& text) {
    QLineEdit* box = makeEdit(name, text);
    sizeValueBox(box);
    return box;
}

inline void tint(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(qobject_cast<QLineEdit*>(widget) ? QPalette::Base : QPalette::Button, color);
    widget->setPalette(palette);
}

inline QGridLayout* compactGrid(QWidget* frame) {
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 2, 5, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    return grid;
}

// The spoken name of a ">" or "↓" companion: `format` (a marked source with %1) around the
// action it records or captures, in the window's language.
inline void bindCompanionName(QWidget* companion, const char* format,
                              std::function<QString()> action) {
    bindText(companion, [companion, format, action = std::move(action)] {
        companion->setAccessibleName(uiText(format).arg(action()));
    });
}

// ">" beside its action; `action` names what it records, for the spoken name.
inline QPushButton* recordButton(const char* name, std::function<QString()> action) {
    auto* button = makeButton(QLatin1String(name), QStringLiteral(">"));
    bindCompanionName(button, QT_TRANSLATE_NOOP("Workbench", "%1加入高级命令"), std::move(action));
    bindToolTip(button, kRecordTip);
    fixToCaption(button);
    return button;
}

// `action` is a marked source.
inline QPushButton* recordButton(const char* name, const char* action) {
    return recordButton(name, [action] { return uiText(action); });
}

} // namespace torvane
