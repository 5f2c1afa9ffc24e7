// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"
#include "ui/panels/PanelParts.h"
#include "ui/panels/Panels.h"
#include "ui/widgets/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace torvane {

namespace {

// Named for screen readers by the catalogue row that reads it.
QComboBox* directionCombo(const QString& name) {
    auto* combo = makeCombo(name, {QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("0"));
    sizeValueBox(combo);
    return combo;
}

// A catalogue button whose width follows its caption.
QPushButton* fitted(const char* name) {
    return fitCaption(commandButton(name));
}

} // namespace

void buildClosedLoopPanel(QGroupBox& frame) {
    QGridLayout* grid = compactGrid(&frame);

    // Move block: a value in feedback terms and the move that uses it.
    const struct {
        const char* label;
        const char* labelText;
        const char* box;
        const char* initial;
        const char* button;
    } moves[] = {
        {"Label5", QT_TRANSLATE_NOOP("Workbench", "反馈脉冲"), "Text35", "4096", "Command4"},
        {"Label6", QT_TRANSLATE_NOOP("Workbench", "反馈脉冲"), "Text36", "2048", "Command107"},
        {"Label29", QT_TRANSLATE_NOOP("Workbench", "反馈位置"), "Text21", "1000", "Command35"},
    };
    for (int row = 0; row < 3; ++row) {
        auto* label = makeLabel(QLatin1String(moves[row].label), moves[row].labelText);
        auto* box = valueBox(QLatin1String(moves[row].box), QLatin1String(moves[row].initial));
        const char* caption = captionOf(moves[row].button);
        labelFor(label, box);
        // Two boxes share the label "反馈脉冲": name each after the move it feeds.
        bindText(label, [label, box = QPointer<QLineEdit>(box), caption] {
            if (box) {
                box->setAccessibleName(uiText(QT_TRANSLATE_NOOP("Workbench", "%1（%2）"))
                                           .arg(label->text(), uiText(caption)));
            }
        });
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(fitted(moves[row].button), row, 2);
    }

    // Gear and direction block: the value boxes and drop-downs are named by their catalogue
    // rows; the read-back buttons, the position block's queries and their boxes, and the error
    // mode are placed by their rows.
    grid->addWidget(fitted("Command63"), 0, 3);
    grid->addWidget(valueBox(QStringLiteral("Text4"), QStringLiteral("1")), 0, 4);
    grid->addWidget(fitted("Command71"), 1, 3);
    grid->addWidget(valueBox(QStringLiteral("Text39"), QStringLiteral("1")), 1, 4);
    grid->addWidget(fitted("Command73"), 2, 3);
    grid->addWidget(directionCombo(QStringLiteral("Combo11")), 2, 4);
    grid->addWidget(fitted("Command50"), 2, 6);
    grid->addWidget(directionCombo(QStringLiteral("Combo12")), 2, 7);
    placeCatalogueRows(PanelId::ClosedLoop, *grid);

    // Spare width goes to the right edge.
    grid->setColumnStretch(10, 1);
}

} // namespace torvane
