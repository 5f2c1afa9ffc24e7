// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QWidget;

namespace torvane {

// The parts of the window that only show: the two product pages (0 and 1), the protocol
// document (RichTextBox3) and the maker's logo (Picture1). Each follows the language.
QWidget* buildInformationPage(int page);
QWidget* buildProtocolPage();
QLabel* makeLogo();

} // namespace torvane
