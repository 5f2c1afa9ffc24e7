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

struct ParameterRow {
    const char* set;
    const char* caption;
    const char* newValue;
    const char* initial;
    const char* query;
    const char* queried;
};

constexpr ParameterRow kParameters[] = {
    {"Command17", QT_TRANSLATE_NOOP("Workbench", "初速度"), "Text12", "100", "Command57", "Text27"},
    {"Command24", QT_TRANSLATE_NOOP("Workbench", "最大速度"), "Text13", "10000", "Command58",
     "Text26"},
    {"Command25", QT_TRANSLATE_NOOP("Workbench", "末速度"), "Text14", "1000", "Command59",
     "Text25"},
    {"Command26", QT_TRANSLATE_NOOP("Workbench", "加速度"), "Text15", "10000", "Command60",
     "Text24"},
    {"Command27", QT_TRANSLATE_NOOP("Workbench", "减速度"), "Text16", "10000", "Command61",
     "Text6"},
    {"Command64", QT_TRANSLATE_NOOP("Workbench", "归零速度"), "Text29", "10000", "Command62",
     "Text28"},
};

struct MotionQuery {
    const char* query;
    const char* caption;
    const char* record;
    const char* result;
    const char* zero; // nullptr when the row has no zero button
    const char* zeroRecord;
};

constexpr MotionQuery kQueries[] = {
    {"Command28", QT_TRANSLATE_NOOP("Workbench", "运动速度"), "Command51", "Text17", nullptr,
     nullptr},
    {"Command30", QT_TRANSLATE_NOOP("Workbench", "绝对位置"), "Command52", "Text18", "Command66",
     "Command69"},
    {"Command31", QT_TRANSLATE_NOOP("Workbench", "相对位置"), "Command53", "Text19", "Command67",
     "Command70"},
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
QLineEdit* valueBox(const char* name, const QString& text, const char* format, const char* caption,
                    const QString& sample, int maxWidth) {
    auto* box = makeEdit(QLatin1String(name), text);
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

    auto* status = makeLabel(QStringLiteral("Label15"), QString(), &frame);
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
        auto* set = makeButton(QLatin1String(p.set), p.caption, nullptr, &frame);
        fixToCaption(set);
        auto* newValue =
            valueBox(p.newValue, QLatin1String(p.initial),
                     QT_TRANSLATE_NOOP("Workbench", "%1新设值"), p.caption, kParameterSample, 96);
        auto* query = makeButton(QLatin1String(p.query), QStringLiteral("?"), QString(), &frame);
        bindText(query, [query, caption = p.caption] {
            query->setAccessibleName(composed(QT_TRANSLATE_NOOP("Workbench", "查询%1"), caption));
        });
        bindToolTip(query, QT_TRANSLATE_NOOP("Workbench", "查询设定值"));
        fixToCaption(query);
        tint(query, kQueryTint);
        auto* queried =
            valueBox(p.queried, QStringLiteral("0"), QT_TRANSLATE_NOOP("Workbench", "%1查询值"),
                     p.caption, kParameterSample, 96);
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
        auto* query = makeButton(QLatin1String(q.query), q.caption, nullptr, &frame);
        fixToCaption(query);
        auto* result =
            valueBox(q.result, QStringLiteral("0"), "%1", q.caption, kPositionSample, 120);
        grid->addWidget(query, row, MotionButton);
        grid->addWidget(recordButton(q.record, q.caption), row, MotionRecord);
        grid->addWidget(result, row, MotionResult);
        if (q.zero != nullptr) {
            auto* zero = makeButton(QLatin1String(q.zero), QStringLiteral("0"), QString(), &frame);
            bindText(zero, [zero, caption = q.caption] {
                zero->setAccessibleName(composed(kZeroed, caption));
            });
            bindToolTip(zero, QT_TRANSLATE_NOOP("Workbench", "清零"));
            fixToCaption(zero);
            grid->addWidget(zero, row, ZeroButton);
            grid->addWidget(
                recordButton(q.zeroRecord,
                             [caption = q.caption] { return composed(kZeroed, caption); }),
                row, ZeroRecord);
        }
        ++row;
    }

    constexpr const char* kStatus = QT_TRANSLATE_NOOP("Workbench", "运动状态");
    auto* status = makeButton(QStringLiteral("Command29"), kStatus, nullptr, &frame);
    fixToCaption(status);
    grid->addWidget(status, row, MotionButton);
    grid->addWidget(recordButton("Command43", kStatus), row, MotionRecord);
    addStatusLamps(grid, row, frame);

    grid->setColumnStretch(NewValue, 1);
    grid->setColumnStretch(Queried, 1);
    grid->setColumnStretch(MotionResult, 1);
}

} // namespace torvane
