// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QStatusBar;

namespace torvane {

// The status bar's line follows the window's language. A line shown with showStatus is
// rendered again in the new language after a switch; a line shown as finished text
// (QStatusBar::showMessage) cannot be, and is cleared then. Call followLanguage once per bar.
void followLanguage(QStatusBar& bar);
void showStatus(QStatusBar& bar, std::function<QString()> render);

} // namespace torvane
