// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"
#include "ui/panels/PanelParts.h"
#include "ui/panels/Panels.h"
#include "ui/widgets/Lamp.h"
#include "ui/widgets/Widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <array>

namespace torvane {

namespace {

// A setting: its set button with the new value's box, its query button (the box its reply
// fills is the query's).
struct ParameterRow {
    const char* set;
    const char* newValue;
    const char* initial;
    const char* query;
};

constexpr ParameterRow kParameters[] = {
    {"Command17", "Text12", "100", "Command57"},   {"Command24", "Text13", "10000", "Command58"},
    {"Command25", "Text14", "1000", "Command59"},  {"Command26", "Text15", "10000", "Command60"},
    {"Command27", "Text16", "10000", "Command61"}, {"Command64", "Text29", "10000", "Command62"},
};

struct MotionQuery {
    const char* query;
    const char* record;
    const char* zero; // nullptr when the row has no zero button
    const char* zeroRecord;
};

constexpr MotionQuery kQueries[] = {
    {"Command28", "Command51", nullptr, nullptr},
    {"Command30", "Command52", "Command66", "Command69"},
    {"Command31", "Command53", "Command67", "Command70"},
};

// Columns of the panel's grid.
enum Column {
    SetButton,
    NewValue,
    QueryButton,
    Queried,
    Gap,
    MotionButton,
    MotionRecord,
    MotionResult,
    ZeroButton,
    ZeroRecord,
};

const QString kParameterSample = QStringLiteral("1000000");
const QString kPositionSample = QStringLiteral("-100000000");

// `format` (a marked source with %1) around a marked caption.
QString composed(const char* format, const char* caption) {
    return uiText(format).arg(uiText(caption));
}

// Parameter boxes show seven digits whole, position boxes nine and a sign; longer values
// scroll inside their box. The spoken name is `format` around `caption`.
QLineEdit* valueBox(const QString& name, const QString& text, const char* format,
                    const char* caption, const QString& sample, int maxWidth) {
    auto* box = makeEdit(name, text);
    bindText(box, [box, format, caption] { box->setAccessibleName(composed(format, caption)); });
    fitBox(box, sample, maxWidth);
    return box;
}

// The legend's captions in the order of their lamps Shape2, Shape4, Shape3; as lamp names
// they are spoken in full, under the lamps they are short.
constexpr std::array<const char*, 3> kLegendMeanings{QT_TRANSLATE_NOOP("Workbench", "左限"),
                                                     QT_TRANSLATE_NOOP("Workbench", "右限"),
                                                     QT_TRANSLATE_NOOP("Workbench", "零点")};
struct LegendWord {
    const char* source;
    const char* comment;
};
constexpr LegendWord kLegendWords[] = {QT_TRANSLATE_NOOP3("Workbench", "左限", "lamp legend"),
                                       QT_TRANSLATE_NOOP3("Workbench", "右限", "lamp legend"),
                                       QT_TRANSLATE_NOOP3("Workbench", "零点", "lamp legend")};

// Label41: its text is the legend as one caption, but it draws each word centred in a column
// of its own, all as wide as the widest word, so each stands under its lamp in any language.
class LegendLabel final : public QLabel {
public:
    explicit LegendLabel(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("Label41"));
        bindCaption(this, QT_TRANSLATE_NOOP("Workbench", "左限右限零点"));
    }

    static QString word(int index) {
        const LegendWord& legend = kLegendWords[index];
        return QCoreApplication::translate("Workbench", legend.source, legend.comment);
    }
    // Chinese words are set solid, as the legend always was; others need a blank between.
    int column() const {
        int widest = 0;
        for (int i = 0; i < 3; ++i) {
            widest = std::max(widest, fontMetrics().horizontalAdvance(word(i)));
        }
        return widest + (currentLanguage() == UiLanguage::Chinese
                             ? 0
                             : fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    }
    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        const QMargins margins = contentsMargins();
        return {std::max(text.width(), 3 * column() + margins.left() + margins.right()),
                text.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const int width = column();
        for (int i = 0; i < 3; ++i) {
            style()->drawItemText(&painter,
                                  QRect(area.left() + i * width, area.top(), width, area.height()),
                                  Qt::AlignHCenter | Qt::AlignVCenter, palette(), isEnabled(),
                                  word(i), foregroundRole());
        }
    }
};

// The motion status shown under Shape1.
constexpr const char* kMoving = QT_TRANSLATE_NOOP("Workbench", "运动中");
constexpr const char* kStopped = QT_TRANSLATE_NOOP("Workbench", "停止");

// Lamps Shape1, Shape2, Shape4, Shape3 in a row; the status word under the first and the
// legend's captions under the other three.
void addStatusLamps(QGridLayout* grid, int row, QGroupBox& frame) {
    auto* lamps = new QGridLayout;
    lamps->setContentsMargins(0, 0, 0, 0);
    lamps->setHorizontalSpacing(0);
    lamps->setVerticalSpacing(1);

    auto* shape1 = new Lamp(QStringLiteral("Shape1"), QColor(), &frame);
    shape1->setFillColor(shape1->offColor());
    bindSpokenName(shape1, QT_TRANSLATE_NOOP("Workbench", "运动状态"));
    lamps->addWidget(shape1, 0, 0, Qt::AlignHCenter);
    const char* const kLegendLamps[] = {"Shape2", "Shape4", "Shape3"};
    for (int i = 0; i < 3; ++i) {
        auto* shape = new Lamp(QLatin1String(kLegendLamps[i]), QColor(Qt::black), &frame);
        bindSpokenName(shape, kLegendMeanings[i]);
        lamps->addWidget(shape, 0, i + 1, Qt::AlignHCenter);
    }

    auto* status = makeLabel(resultOf("Command29"), QString(), &frame);
    status->setAlignment(Qt::AlignHCenter);
    // The replies write the status word; a change of language keeps the state it shows,
    // whether it was written in Chinese or in the language shown before.
    bindText(status, [status, movingShown = QString()]() mutable {
        const QString shown = status->text();
        const bool moving =
            shown == QString::fromUtf8(kMoving) || (!movingShown.isEmpty() && shown == movingShown);
        status->setText(uiText(moving ? kMoving : kStopped));
        movingShown = uiText(kMoving);
    });
    lamps->addWidget(status, 1, 0);
    auto* legend = new LegendLabel(&frame);
    legend->setContentsMargins(0, 0, 0, 0);
    lamps->addWidget(legend, 1, 1, 1, 3, Qt::AlignLeft);

    // Each legend column is as wide as the legend's columns so its caption stands under its
    // lamp; the status column is wide enough for either word, so the row does not shift when
    // the status changes.
    bindText(legend, [lamps = QPointer<QGridLayout>(lamps), legend, status] {
        if (!lamps) {
            return;
        }
        for (int c = 1; c <= 3; ++c) {
            lamps->setColumnMinimumWidth(c, legend->column());
        }
        const QFontMetrics metrics = status->fontMetrics();
        lamps->setColumnMinimumWidth(0, std::max(metrics.horizontalAdvance(uiText(kMoving)),
                                                 metrics.horizontalAdvance(uiText(kStopped))) +
                                            8);
        legend->updateGeometry();
    });
    lamps->setColumnStretch(4, 1);
    grid->addLayout(lamps, row, MotionResult, 2, 3);
}

} // namespace

void buildParameterPanel(QGroupBox& frame) {
    auto* grid = compactGrid(&frame);

    auto* heading = makeLabel(
        QStringLiteral("Label7"),
        QT_TRANSLATE_NOOP("Workbench", "新设值      查询值             运动相关查询"), &frame);
    heading->setTextFormat(Qt::PlainText);
    grid->addWidget(heading, 0, NewValue, 1, ZeroRecord);

    int row = 1;
    for (const ParameterRow& p : kParameters) {
        const char* caption = captionOf(p.set);
        auto* set = commandButton(p.set, &frame);
        fixToCaption(set);
        auto* newValue =
            valueBox(QLatin1String(p.newValue), QLatin1String(p.initial),
                     QT_TRANSLATE_NOOP("Workbench", "%1新设值"), caption, kParameterSample, 96);
        auto* query = commandButton(p.query, &frame);
        bindText(query, [query, caption] {
            query->setAccessibleName(composed(QT_TRANSLATE_NOOP("Workbench", "查询%1"), caption));
        });
        bindToolTip(query, QT_TRANSLATE_NOOP("Workbench", "查询设定值"));
        fixToCaption(query);
        tint(query, kQueryTint);
        auto* queried =
            valueBox(resultOf(p.query), QStringLiteral("0"),
                     QT_TRANSLATE_NOOP("Workbench", "%1查询值"), caption, kParameterSample, 96);
        tint(queried, kQueryTint);

        grid->addWidget(set, row, SetButton);
        grid->addWidget(newValue, row, NewValue);
        grid->addWidget(query, row, QueryButton);
        grid->addWidget(queried, row, Queried);
        ++row;
    }
    grid->setColumnMinimumWidth(Gap, 4);

    constexpr const char* kZeroed = QT_TRANSLATE_NOOP("Workbench", "%1清零");
    row = 1;
    for (const MotionQuery& q : kQueries) {
        const char* caption = captionOf(q.query);
        auto* query = commandButton(q.query, &frame);
        fixToCaption(query);
        auto* result =
            valueBox(resultOf(q.query), QStringLiteral("0"), "%1", caption, kPositionSample, 120);
        grid->addWidget(query, row, MotionButton);
        grid->addWidget(recordButton(q.record, caption), row, MotionRecord);
        grid->addWidget(result, row, MotionResult);
        if (q.zero != nullptr) {
            auto* zero = commandButton(q.zero, &frame);
            bindText(zero,
                     [zero, caption] { zero->setAccessibleName(composed(kZeroed, caption)); });
            bindToolTip(zero, QT_TRANSLATE_NOOP("Workbench", "清零"));
            fixToCaption(zero);
            grid->addWidget(zero, row, ZeroButton);
            grid->addWidget(
                recordButton(q.zeroRecord, [caption] { return composed(kZeroed, caption); }), row,
                ZeroRecord);
        }
        ++row;
    }

    constexpr const char* kStatus = QT_TRANSLATE_NOOP("Workbench", "运动状态");
    auto* status = commandButton("Command29", &frame);
    fixToCaption(status);
    grid->addWidget(status, row, MotionButton);
    grid->addWidget(recordButton("Command43", kStatus), row, MotionRecord);
    addStatusLamps(grid, row, frame);
    placeCatalogueRows(PanelId::Parameters, *grid);

    grid->setColumnStretch(NewValue, 1);
    grid->setColumnStretch(Queried, 1);
    grid->setColumnStretch(MotionResult, 1);
}

} // namespace torvane
