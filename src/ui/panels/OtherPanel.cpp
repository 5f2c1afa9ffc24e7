// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"
#include "ui/panels/PanelParts.h"
#include "ui/panels/Panels.h"
#include "ui/widgets/Lamp.h"
#include "ui/widgets/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace torvane {

namespace {

// `actionCaption`: a marked source.
QPushButton* captureCompanion(const QString& name, const char* actionCaption) {
    auto* button = makeButton(name, QStringLiteral("↓"));
    bindCompanionName(button, QT_TRANSLATE_NOOP("Workbench", "%1加入IO取代命令"),
                      [actionCaption] { return uiText(actionCaption); });
    bindToolTip(button, kCaptureTip);
    tint(button, kCaptureTint);
    // The companion is fixed at 24 pixels, the floor fixToCaption also uses, and unlike
    // fixToCaption this width is not recomputed when the language changes.
    button->setFixedWidth(24);
    return button;
}

// The legend "IN1  IN2   IN3  IN4  IN5" with each input's lamp centred under its word.
QWidget* inputLamps() {
    // The block has no layout: the legend sits at its origin and each lamp is placed by hand with
    // move, so the block's size has to be set explicitly to cover them all.
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("InputLamps"));
    auto* legend =
        makeLabel(QStringLiteral("Label63"), QStringLiteral("IN1  IN2   IN3  IN4  IN5"), block);
    // A size smaller than the captions keeps the legend within the narrow panel.
    QFont small = legend->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    legend->setFont(small);
    // Resizing the legend to the smaller font first matters, because its height and width below
    // decide where the lamps go and how big the block becomes.
    legend->adjustSize();
    const QFontMetrics metrics = legend->fontMetrics();
    const QString text = legend->text();
    const int top = legend->height() + 1;
    int right = legend->width();
    int bottom = legend->height();
    int input = 0;
    // Each "IN" followed by a digit in the legend yields one lamp, numbered from Shape5 upwards in
    // the order the words appear, and named after its word for screen readers.
    for (auto it = QRegularExpression(QStringLiteral("IN\\d")).globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch word = it.next();
        auto* lamp = new Lamp(QStringLiteral("Shape%1").arg(5 + input), Qt::black, block);
        lamp->setAccessibleName(word.captured());
        // The centre is the width of the text before the word plus half the word's width; for
        // example a prefix measuring 40 and a word measuring 18 give 49, so a 12-wide lamp lands
        // at x 43.
        const int centre = metrics.horizontalAdvance(text.left(word.capturedStart())) +
                           metrics.horizontalAdvance(word.captured()) / 2;
        // Clamping at 0 keeps a lamp wider than its word from reaching past the block's left edge.
        lamp->move(qMax(0, centre - lamp->width() / 2), top);
        // geometry().right() is the last pixel column, hence the +1; right and bottom end up
        // enclosing the legend and every lamp.
        right = qMax(right, lamp->geometry().right() + 1);
        bottom = qMax(bottom, lamp->geometry().bottom() + 1);
        ++input;
    }
    block->setFixedSize(right, bottom);
    return block;
}

// A catalogue button whose width follows its caption.
QPushButton* fitted(const char* name, std::initializer_list<const char*> otherCaptions = {}) {
    // The minimum width is 12 pixels more than the widest of the current caption and
    // `otherCaptions`, refitted whenever the text is rebound.
    return fitCaption(commandButton(name), otherCaptions);
}

} // namespace

void buildOtherPanel(QGroupBox& frame) {
    QGridLayout* grid = compactGrid(&frame);
    int row = 0;
    // Each call puts its widgets on one horizontal line in column 0 of the next grid row; a
    // stretch goes right after the widget at index `stretchAfter`, and the default -1 never
    // matches, so no stretch is added.
    auto addRow = [&](std::initializer_list<QWidget*> widgets, int stretchAfter = -1) {
        auto* line = new QHBoxLayout;
        line->setSpacing(3);
        int index = 0;
        for (QWidget* w : widgets) {
            line->addWidget(w);
            // The post-increment compares the widget's own index before moving on, so stretchAfter
            // 0 means after the first widget.
            if (index++ == stretchAfter) {
                line->addStretch(1);
            }
        }
        grid->addLayout(line, row++, 0);
    };

    auto* factor = makeEdit(QStringLiteral("Text32"), QStringLiteral("500"));
    addRow({fitted("Command91"), factor});
    constexpr const char* kAccelerate = QT_TRANSLATE_NOOP("Workbench", "加速度");
    constexpr const char* kDecelerate = QT_TRANSLATE_NOOP("Workbench", "减速度");
    addRow({fitted("Command92"), captureCompanion(QStringLiteral("Command97"), kAccelerate),
            fitted("Command93"), captureCompanion(QStringLiteral("Command98"), kDecelerate)});

    constexpr const char* kQueryInputs = QT_TRANSLATE_NOOP("Workbench", "查询IN");
    auto* record = makeButton(QStringLiteral("Command99"), QStringLiteral(">"));
    bindCompanionName(record, QT_TRANSLATE_NOOP("Workbench", "%1加入高级命令"),
                      [] { return uiText(kQueryInputs); });
    bindToolTip(record, kRecordTip);
    record->setFixedWidth(24);
    // With the stretch after the record button, the lamp block is pushed to the right end of the
    // row.
    addRow({fitted("Command94"), record, inputLamps()}, 1);

    addRow({fitted("Command102"), fitted("Command103")});
    addRow({fitted("Command104"), fitted("Command105"), fitted("Command96")});
    auto* lastValue = makeEdit(QStringLiteral("Text40"), QStringLiteral("128"));
    bindSpokenName(lastValue, QT_TRANSLATE_NOOP("Workbench", "LastChr值"));
    lastValue->setMinimumWidth(34);
    // The option names LastChr and NoLast stay as they are in every language.
    addRow({lastValue, fitted("Command78", {"NoLast"}),
            fitted("Command109", {QT_TRANSLATE_NOOP("Workbench", "K1关")}),
            fitted("Command110", {QT_TRANSLATE_NOOP("Workbench", "K2关")})});

    addRow({makeLabel(QStringLiteral("Label65"), QT_TRANSLATE_NOOP("Workbench", "以下CAN相关"))},
           0);
    addRow({fitted("Command100"), fitted("Command101")});
    auto* rate = makeCombo(QStringLiteral("Combo9"),
                           {QStringLiteral("1M"), QStringLiteral("900K"), QStringLiteral("800K"),
                            QStringLiteral("750K"), QStringLiteral("600K"), QStringLiteral("500K"),
                            QStringLiteral("400K"), QStringLiteral("250K"), QStringLiteral("200K"),
                            QStringLiteral("150K"), QStringLiteral("125K"), QStringLiteral("100K"),
                            QStringLiteral("80K"), QStringLiteral("50K"), QStringLiteral("25K"),
                            QStringLiteral("20K"), QStringLiteral("10K"), QStringLiteral("5K")},
                           QStringLiteral("100K"));
    constexpr const char* kCanRate = QT_TRANSLATE_NOOP("Workbench", "CAN波特率");
    bindSpokenName(rate, kCanRate);
    rate->setMinimumWidth(64);
    addRow({fitted("Command95"), rate});
    auto* canBytes = makeEdit(QStringLiteral("Text33"), QStringLiteral("01 02 03 04 05"));
    bindSpokenName(canBytes, QT_TRANSLATE_NOOP("Workbench", "CAN发送数据(HEX)"));
    // The width fits the default bytes plus 8 pixels, measured once here and not refitted later.
    canBytes->setMinimumWidth(canBytes->fontMetrics().horizontalAdvance(canBytes->text()) + 8);
    addRow({fitted("Command106"), canBytes});
    // The catalogue rows are placed last, after all of the panel's own rows are in the grid.
    placeCatalogueRows(PanelId::Other, *grid);
}

} // namespace torvane
