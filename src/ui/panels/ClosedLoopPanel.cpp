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

constexpr int kBoxWidth = 62;
constexpr int kSmallButton = 26;

// `spokenName`: a marked source, or nullptr when a label or the catalogue names the box.
QLineEdit* valueBox(const QString& name, const QString& text, const char* spokenName) {
    auto* box = makeEdit(name, text);
    box->setMinimumWidth(kBoxWidth);
    box->setMaximumWidth(kBoxWidth + 30);
    if (spokenName != nullptr) {
        bindSpokenName(box, spokenName);
    }
    return box;
}

QPushButton* smallButton(const QString& name, const QString& caption, const char* spokenName) {
    auto* button = makeButton(name, caption);
    bindSpokenName(button, spokenName);
    button->setFixedWidth(kSmallButton);
    return button;
}

// Named for screen readers by the catalogue row that reads it.
QComboBox* directionCombo(const QString& name) {
    auto* combo = makeCombo(name, {QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("0"));
    combo->setMinimumWidth(kBoxWidth);
    combo->setMaximumWidth(kBoxWidth + 30);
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
        auto* box =
            valueBox(QLatin1String(moves[row].box), QLatin1String(moves[row].initial), nullptr);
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

    // Gear and direction block.
    // The value boxes and drop-downs here are named by their catalogue rows.
    grid->addWidget(fitted("Command63"), 0, 3);
    grid->addWidget(valueBox(QStringLiteral("Text4"), QStringLiteral("1"), nullptr), 0, 4);
    grid->addWidget(smallButton(QStringLiteral("Command9"), QStringLiteral("?"),
                                QT_TRANSLATE_NOOP("Workbench", "读齿轮分子")),
                    0, 5);
    grid->addWidget(fitted("Command71"), 1, 3);
    grid->addWidget(valueBox(QStringLiteral("Text39"), QStringLiteral("1"), nullptr), 1, 4);
    grid->addWidget(smallButton(QStringLiteral("Command72"), QStringLiteral("?"),
                                QT_TRANSLATE_NOOP("Workbench", "读齿轮分母")),
                    1, 5);
    grid->addWidget(fitted("Command73"), 2, 3);
    grid->addWidget(directionCombo(QStringLiteral("Combo11")), 2, 4);

    // Position block.
    grid->addWidget(fitted("Command46"), 0, 6);
    grid->addWidget(valueBox(resultOf("Command46"), QStringLiteral("0"),
                             QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置")),
                    0, 7);
    grid->addWidget(smallButton(QStringLiteral("Command48"), QStringLiteral("0"),
                                QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置清零")),
                    0, 8);
    grid->addWidget(fitted("Command47"), 1, 6);
    grid->addWidget(valueBox(resultOf("Command47"), QStringLiteral("0"),
                             QT_TRANSLATE_NOOP("Workbench", "闭环相对位置")),
                    1, 7);
    grid->addWidget(smallButton(QStringLiteral("Command49"), QStringLiteral("0"),
                                QT_TRANSLATE_NOOP("Workbench", "闭环相对位置清零")),
                    1, 8);
    grid->addWidget(fitted("Command50"), 2, 6);
    grid->addWidget(directionCombo(QStringLiteral("Combo12")), 2, 7);

    // Error mode.
    grid->addWidget(fitted("Command108"), 0, 9);
    grid->addWidget(fitted("Command56"), 1, 9);

    // Spare width goes to the right edge.
    grid->setColumnStretch(10, 1);
}

} // namespace torvane
