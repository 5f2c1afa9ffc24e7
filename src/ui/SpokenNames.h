// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace torvane {

// Spoken names for the window's controls whose caption alone does not tell them apart, as
// the catalogue rows give them (a caption shared with another, or a value, "0").
void nameForScreenReaders(QWidget& window);

} // namespace torvane
