// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>

class QWidget;

namespace torvane {

class ScreenPacer;
struct ReplyDecoding;

// Shows what a reply decodes to in the window's result boxes and lamps, at the screen's pace.
class ReplyView {
public:
    ReplyView(QWidget& window, ScreenPacer& pacer) : m_window(window), m_pacer(pacer) {}

    void show(const ReplyDecoding& decoding);

private:
    QWidget* target(const char* name);

    QWidget& m_window;
    ScreenPacer& m_pacer;
    QHash<const char*, QWidget*> m_targets;
};

} // namespace torvane
