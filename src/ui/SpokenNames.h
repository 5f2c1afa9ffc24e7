// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace torvane {

// Spoken names for the window's controls whose caption alone does not tell them apart.
void nameForScreenReaders(QWidget& window);

} // namespace torvane
