// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SpokenNames.h"

#include "ui/Language.h"
#include "ui/panels/Catalogue.h"

#include <QWidget>

namespace torvane {

// Each catalogue row can name a button, a source and a result, each with its own spoken name. A
// pair with either part null is skipped, and so is a control the window has no child of that
// object name for.
void nameForScreenReaders(QWidget& window) {
    const auto name = [&window](const char* control, const char* spoken) {
        if (control == nullptr || spoken == nullptr) {
            return;
        }
        if (auto* widget = window.findChild<QWidget*>(QLatin1String(control))) {
            bindSpokenName(widget, spoken);
        }
    };
    for (const CommandRow& row : commandCatalogue()) {
        name(row.button, row.spokenName);
        name(row.source, row.sourceSpokenName);
        name(row.result, row.resultSpokenName);
    }
}

} // namespace torvane
