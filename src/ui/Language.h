// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/LanguageChoice.h"

#include <QString>

#include <functional>

class QWidget;

// The window's texts are written in Chinese and marked where they stand, either with
// QT_TRANSLATE_NOOP("Workbench", "…") for captions kept as a source, or with tr() in classes
// for texts made on the spot (messages, log lines). Captions are bound to their widget and
// shown again in the new language whenever it changes, so a switch keeps every state.

namespace torvane {

// A marked caption in the language chosen now.
QString uiText(const char* source);

// Runs `apply` now and again after every language change for as long as `owner` lives.
// Bindings on one widget run in the order they were made.
void bindText(QWidget* owner, std::function<void()> apply);

// The common bindings: a caption (a button's, label's or check box's text, a group box's
// title), a tool tip and a spoken name, each from a marked source.
void bindCaption(QWidget* widget, const char* source);
void bindToolTip(QWidget* widget, const char* source);
void bindSpokenName(QWidget* widget, const char* source);
// The widget with its caption bound, for building a row in one expression.
template <typename Widget> Widget* captioned(Widget* widget, const char* source) {
    bindCaption(widget, source);
    return widget;
}

UiLanguage currentLanguage();
// Loads the language and shows every bound text in it at once; false (and nothing changed)
// when its translation cannot be loaded.
bool setLanguage(UiLanguage language);

} // namespace torvane
