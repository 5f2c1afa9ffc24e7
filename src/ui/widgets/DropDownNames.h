// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace torvane {

// On Linux Qt gives a screen reader a drop-down's current value as its name ("0", "9600") and
// leaves the caption to the label relation. From this call on a drop-down with an accessible
// name is heard by that name; its value stays its value, its list and text field its children.
// Call it before the first drop-down is made: an interface once handed out is kept.
void nameDropDownsByCaption();

} // namespace torvane
