// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panels/PanelParts.h"

namespace torvane {

namespace {

// A caption of one character ("?", "0") is a small button beside its box.
QPushButton* placedButton(const CommandRow& row) {
    // A caption of exactly one character after UTF-8 decoding gets the fixed small width; any
    // other caption is left to fitCaption.
    QPushButton* button = commandButton(row.button);
    if (QString::fromUtf8(row.caption).size() == 1) {
        button->setFixedWidth(kSmallButtonWidth);
        return button;
    }
    return fitCaption(button);
}

} // namespace

// Only catalogue rows placed on `panel` are added, each button at its own row and column of the
// grid.
void placeCatalogueRows(PanelId panel, QGridLayout& grid) {
    QWidget* frame = grid.parentWidget();
    for (const CommandRow& row : commandCatalogue()) {
        if (!row.place || row.place->panel != panel) {
            continue;
        }
        grid.addWidget(placedButton(row), row.place->row, row.place->column);
        // A result box the panel already built under that name is kept, so a row adds a "0" box in
        // the next column only when none exists.
        if (row.result == nullptr || frame->findChild<QWidget*>(QLatin1String(row.result))) {
            continue;
        }
        grid.addWidget(valueBox(QLatin1String(row.result), QStringLiteral("0")), row.place->row,
                       row.place->column + 1);
    }
}

} // namespace torvane
