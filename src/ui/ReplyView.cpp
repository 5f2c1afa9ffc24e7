// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReplyView.h"

#include "link/ReplyDecoder.h"
#include "ui/ReplyTargets.h"
#include "ui/ScreenPacer.h"
#include "ui/widgets/Lamp.h"

namespace torvane {

QWidget* ReplyView::target(const char* name) {
    // Replies arrive up to a thousand times a second: look each target up once.
    auto it = m_targets.find(name);
    if (it == m_targets.end()) {
        it = m_targets.insert(name, m_window.findChild<QWidget*>(QLatin1String(name)));
    }
    return it.value();
}

void ReplyView::show(const ReplyDecoding& decoding) {
    // Shown at the screen's pace: a flood of replies repaints 30 times a second, not 1000.
    for (const auto& update : decoding.texts) {
        m_pacer.setText(target(controlShowing(update.quantity)), update.text);
    }
    for (const auto& update : decoding.lamps) {
        m_pacer.setLamp(qobject_cast<Lamp*>(target(controlShowing(update.indicator))), update.on);
    }
}

} // namespace torvane
