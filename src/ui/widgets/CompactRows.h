// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace torvane {

// The main page stacks some thirty rows of one-line controls. With a tall font (CJK fonts
// have a line spacing of about 1.45 em) the style's padding adds up to more than a 768-pixel
// screen has, so the page's buttons, fields, drop-downs and spin boxes keep less of it: a
// frame around the text, no more.
void compactRows(QWidget& page);

} // namespace torvane
