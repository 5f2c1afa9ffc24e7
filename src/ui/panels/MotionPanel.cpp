// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"
#include "ui/panels/Catalogue.h"
#include "ui/panels/PanelParts.h"
#include "ui/panels/Panels.h"
#include "ui/widgets/Widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvane {

namespace {

// Columns of the panel's grid: the inputs, then capture, action and record buttons lined up
// for every row, then the tall stop buttons with their companions.
enum Column {
    DirectionLabel,
    Direction,
    AmountLabel,
    Amount,
    Extra,
    Capture,
    Action,
    Record,
    Stop,
    StopCompanions,
    ColumnCount
};

struct Disambiguated {
    const char* source;
    const char* comment;
};
constexpr Disambiguated kAbsoluteMove =
    QT_TRANSLATE_NOOP3("Workbench", "绝对位置", "move to the absolute position");

// `caption`: a marked source, or a text that is never translated (a unit).
QLabel* label(const char* name, const char* caption, QWidget& frame) {
    auto* l = makeLabel(QLatin1String(name), caption, &frame);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLineEdit* amountBox(const char* name, const char* text, const char* spokenName) {
    auto* box = makeEdit(QLatin1String(name), QLatin1String(text));
    bindSpokenName(box, spokenName);
    fitBox(box, QStringLiteral("-1000000"), 100);
    return box;
}

// `spokenName`: nullptr when a label names the combo box.
QComboBox* directionCombo(const char* name, const QStringList& items, const QString& sample,
                          const char* spokenName) {
    auto* combo = makeCombo(QLatin1String(name), items, items.first());
    if (spokenName != nullptr) {
        bindSpokenName(combo, spokenName);
    }
    // Room for the arrow beside the text.
    combo->setFixedWidth(combo->fontMetrics().horizontalAdvance(sample) + 36);
    return combo;
}

QPushButton* actionButton(const char* name) {
    auto* button = commandButton(name);
    fixToCaption(button);
    return button;
}

QPushButton* captureButton(const char* name, const char* action) {
    auto* button = makeButton(QLatin1String(name), QStringLiteral("↓"));
    bindCompanionName(button, QT_TRANSLATE_NOOP("Workbench", "%1添加IO取代命令"),
                      [action] { return uiText(action); });
    bindToolTip(button, kCaptureTip);
    tint(button, kCaptureTint);
    fixToCaption(button);
    return button;
}

// An action button; its record and capture companions are the catalogue's.
struct ActionRow {
    const char* action;
    const char* meaning; // what the companions' spoken names refer to
};

void addActionButtons(QGridLayout* grid, int row, const ActionRow& a) {
    grid->addWidget(captureButton(companionOf(a.action, CompanionFlag::Capture), a.meaning), row,
                    Capture);
    grid->addWidget(actionButton(a.action), row, Action);
    grid->addWidget(recordButton(companionOf(a.action, CompanionFlag::Record), a.meaning), row,
                    Record);
}

// A tall stop button beside three rows, its record and capture buttons to its right.
void addStopButton(QGridLayout* grid, int firstRow, const ActionRow& a) {
    auto* stop = actionButton(a.action);
    stop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(stop, firstRow, Stop, 3, 1);
    auto* companions = new QVBoxLayout;
    companions->setSpacing(2);
    companions->addStretch(1);
    companions->addWidget(recordButton(companionOf(a.action, CompanionFlag::Record), a.meaning));
    companions->addWidget(captureButton(companionOf(a.action, CompanionFlag::Capture), a.meaning));
    companions->addStretch(1);
    grid->addLayout(companions, firstRow, StopCompanions, 3, 1);
}

QStringList inputNumbers() {
    QStringList items;
    for (int n = 1; n <= 31; ++n) {
        items << QStringLiteral("%1").arg(n, 5, 2, QLatin1Char('0'));
    }
    return items;
}

// "IO控制:", input number with its caption above, "＝命令", the command text, "?" and "下载".
void addIoRow(QGridLayout* grid, int row, QGroupBox& frame) {
    auto* io = new QGridLayout;
    io->setContentsMargins(0, 2, 0, 0);
    io->setHorizontalSpacing(3);
    io->setVerticalSpacing(0);

    auto* caption = label("Label64", QT_TRANSLATE_NOOP("Workbench", "IN序号  54321"), frame);
    auto* combo8 = directionCombo("Combo8", inputNumbers(), QStringLiteral("00000"), nullptr);
    labelFor(caption, combo8);
    auto* text31 = makeEdit(resultOf("Command88"), QString());
    bindSpokenName(text31, QT_TRANSLATE_NOOP("Workbench", "IO取代命令"));
    text31->setMinimumWidth(text31->fontMetrics().horizontalAdvance(QStringLiteral("00 ")) * 8);
    auto* read = commandButton("Command88");
    auto* download = commandButton("Command81");
    for (QPushButton* button : {read, download}) {
        tint(button, kCaptureTint);
        fixToCaption(button);
    }

    // The digits 54321 of the caption stand over the five digits of the input number.
    constexpr int kComboTextIndent = 6;
    const int digitsEnd =
        kComboTextIndent + combo8->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    caption->setContentsMargins(0, 0, combo8->width() - digitsEnd, 0);
    io->addWidget(caption, 0, 0, 1, 2);
    io->addWidget(label("Label61", QT_TRANSLATE_NOOP("Workbench", "IO控制:"), frame), 1, 0);
    io->addWidget(combo8, 1, 1);
    io->addWidget(label("Label62", QT_TRANSLATE_NOOP("Workbench", "＝命令"), frame), 1, 2);
    io->addWidget(text31, 1, 3);
    io->addWidget(read, 1, 4);
    io->addWidget(download, 1, 5);
    io->setColumnStretch(3, 1);
    grid->addLayout(io, row, 0, 1, ColumnCount);
}

} // namespace

void buildMotionPanel(QGroupBox& frame) {
    auto* grid = compactGrid(&frame);
    const QStringList directions{QStringLiteral("0"), QStringLiteral("1")};
    const QString directionSample = QStringLiteral("00");

    // Position move by a signed pulse count, and the same number as an absolute position.
    auto* label20 =
        label("Label20", QT_TRANSLATE_NOOP("Workbench", "位置运动: 正/负方向脉冲数:"), frame);
    auto* text8 = amountBox("Text8", "10000", QT_TRANSLATE_NOOP("Workbench", "位置运动脉冲数"));
    label20->setBuddy(text8);
    grid->addWidget(label20, 0, DirectionLabel, 1, Amount);
    grid->addWidget(text8, 0, Amount);
    // A move to the absolute position typed: in English the caption says less than the
    // position queries of the same name, as the row says the rest.
    auto* absolute = makeButton(QStringLiteral("Command74"), QString());
    bindText(absolute, [absolute] {
        absolute->setText(
            QCoreApplication::translate("Workbench", kAbsoluteMove.source, kAbsoluteMove.comment));
    });
    fixToCaption(absolute);
    grid->addWidget(absolute, 0, Extra);
    addActionButtons(grid, 0, {"Command18", QT_TRANSLATE_NOOP("Workbench", "位置运动")});

    // Position move with a direction byte.
    grid->addWidget(label("Label21", QT_TRANSLATE_NOOP("Workbench", "方向:"), frame), 1,
                    DirectionLabel);
    grid->addWidget(directionCombo("Combo3", directions, directionSample, nullptr), 1, Direction);
    grid->addWidget(label("Label22", QT_TRANSLATE_NOOP("Workbench", "脉冲数:"), frame), 1,
                    AmountLabel);
    grid->addWidget(
        amountBox("Text9", "1000", QT_TRANSLATE_NOOP("Workbench", "带方向位置运动脉冲数")), 1,
        Amount);
    addActionButtons(grid, 1, {"Command19", QT_TRANSLATE_NOOP("Workbench", "带方向位置运动")});

    // Constant speed, direction by the sign.
    auto* label24 =
        label("Label24", QT_TRANSLATE_NOOP("Workbench", "恒速运动: 正/负方向速度:"), frame);
    auto* text10 = amountBox("Text10", "10000", QT_TRANSLATE_NOOP("Workbench", "恒速运动速度"));
    label24->setBuddy(text10);
    grid->addWidget(label24, 2, DirectionLabel, 1, Amount);
    grid->addWidget(text10, 2, Amount);
    addActionButtons(grid, 2, {"Command20", QT_TRANSLATE_NOOP("Workbench", "恒速运动")});

    // Constant speed with a direction byte.
    grid->addWidget(label("Label25", QT_TRANSLATE_NOOP("Workbench", "方向:"), frame), 3,
                    DirectionLabel);
    grid->addWidget(directionCombo("Combo4", directions, directionSample, nullptr), 3, Direction);
    grid->addWidget(label("Label26", QT_TRANSLATE_NOOP("Workbench", "速度:"), frame), 3,
                    AmountLabel);
    grid->addWidget(
        amountBox("Text11", "10000", QT_TRANSLATE_NOOP("Workbench", "带方向恒速运动速度")), 3,
        Amount);
    addActionButtons(grid, 3, {"Command21", QT_TRANSLATE_NOOP("Workbench", "带方向恒速运动")});

    // Homing: three searches that differ only in their command code.
    auto* label37 = label("Label37", QT_TRANSLATE_NOOP("Workbench", "查找零点: 方向:"), frame);
    auto* combo5 = directionCombo("Combo5", directions, directionSample,
                                  QT_TRANSLATE_NOOP("Workbench", "查找零点方向"));
    label37->setBuddy(combo5);
    grid->addWidget(label37, 4, DirectionLabel, 1, Amount);
    auto* homing = new QHBoxLayout;
    homing->setSpacing(3);
    homing->addWidget(combo5);
    homing->addWidget(actionButton("Command76"));
    homing->addWidget(actionButton("Command75"));
    homing->addStretch(1);
    grid->addLayout(homing, 4, Amount, 1, 2);
    constexpr const char* kHome2 = QT_TRANSLATE_NOOP("Workbench", "归零2");
    addActionButtons(grid, 4, {"Command7", kHome2});

    // Speed change of a running move.
    auto* label27 =
        label("Label27", QT_TRANSLATE_NOOP("Workbench", "运动中改变速度:   新速度"), frame);
    auto* text30 = amountBox("Text30", "10000", QT_TRANSLATE_NOOP("Workbench", "新速度"));
    label27->setBuddy(text30);
    grid->addWidget(label27, 5, DirectionLabel, 1, Amount);
    grid->addWidget(text30, 5, Amount);
    grid->addWidget(label("Label28", "PLUS/S", frame), 5, Extra);
    addActionButtons(grid, 5, {"Command65", QT_TRANSLATE_NOOP("Workbench", "改变速度")});

    constexpr const char* kDecelerate = QT_TRANSLATE_NOOP("Workbench", "减速停止");
    constexpr const char* kStopNow = QT_TRANSLATE_NOOP("Workbench", "立即停止");
    addStopButton(grid, 0, {"Command22", kDecelerate});
    addStopButton(grid, 3, {"Command23", kStopNow});

    addIoRow(grid, 6, frame);
    placeCatalogueRows(PanelId::Motion, *grid);
    grid->setColumnStretch(Amount, 1);
}

} // namespace torvane
