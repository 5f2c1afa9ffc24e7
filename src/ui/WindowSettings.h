// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Language.h"

namespace torvane {

class FrmMain;

// What the window remembers between runs, kept with QSettings in the platform's usual place:
// port, speed, address, framing, PLC register base and read/write choice, the list's delay and
// interval, the command-file folder, the command list itself, the time stamp box, the window
// geometry and the language (kept apart, see rememberLanguage). A stored value that no longer fits
// (a speed not offered, a port without a device) is left out: the control keeps its default.
void restoreWindowSettings(FrmMain& window);
void saveWindowSettings(const FrmMain& window);

// The language to show before the window is built: the one chosen last, else the desktop's.
UiLanguage startLanguage();
// Kept at once: a language is chosen rarely and should survive a crash.
void rememberLanguage(UiLanguage language);

} // namespace torvane
