// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPane.h"

#include "link/LogModel.h"
#include "ui/Language.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextCursor>

#include <tuple>
#include <utility>

namespace torvane {

namespace {

// A flood of text changes the range on every refresh, yet the handle soon stops moving (it is
// at its smallest, at the top). Repainting the bar for nothing costs as much as the text, so a
// range change that leaves the painted bar as it is does not repaint it.
class LogScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override {
        if ((change == SliderRangeChange || change == SliderStepsChange) && look() == m_painted) {
            return;
        }
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override {
        m_painted = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What the range decides of the picture: the handle and which ends are reached.
    using Look = std::tuple<QRect, bool, bool>;
    Look look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }

    Look m_painted;
};

} // namespace

LogPane::LogPane(const QString& name, LogModel& model, QLabel& counter, const char* counterCaption,
                 QWidget* parent)
    : QPlainTextEdit(parent), m_model(model), m_counter(counter), m_counterCaption(counterCaption) {
    setObjectName(name);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBar(new LogScrollBar(Qt::Vertical));
    buildMenu();
    connect(&m_model, &LogModel::prepended, this, [this](qsizetype count) {
        m_newAtTop += count;
        scheduleRefresh();
    });
    connect(&m_model, &LogModel::cleared, this, [this] {
        m_reset = true;
        m_newAtTop = 0;
        scheduleRefresh();
    });
    connect(&m_model, &LogModel::byteCountChanged, this, &LogPane::scheduleRefresh);
    bindText(this, [this] { showCount(); });
}

void LogPane::buildMenu() {
    m_menu = new QMenu(this);
    const auto add = [this](const char* name, const char* caption, QKeySequence shortcut) {
        QAction* action = m_menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        bindText(this, [action, caption] { action->setText(uiText(caption)); });
        return action;
    };
    connect(add("CopyAction", QT_TRANSLATE_NOOP("Workbench", "复制"), QKeySequence::Copy),
            &QAction::triggered, this, &QPlainTextEdit::copy);
    connect(add("SelectAllAction", QT_TRANSLATE_NOOP("Workbench", "全选"), QKeySequence::SelectAll),
            &QAction::triggered, this, &QPlainTextEdit::selectAll);
    m_menu->addSeparator();
    connect(add("ClearAction", QT_TRANSLATE_NOOP("Workbench", "清空内容"), {}), &QAction::triggered,
            &m_model, &LogModel::clear);
    connect(add("SaveAction", QT_TRANSLATE_NOOP("Workbench", "保存…"), {}), &QAction::triggered,
            this, &LogPane::saveRequested);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Copy only makes sense with a selection.
        m_menu->actions().constFirst()->setEnabled(textCursor().hasSelection());
        m_menu->popup(viewport()->mapToGlobal(pos));
    });
}

void LogPane::showCount() {
    const QString count = QString::number(m_model.byteCount());
    m_counter.setText(count);
    m_counter.setAccessibleName(uiText(m_counterCaption) + u' ' + count);
}

void LogPane::scheduleRefresh() {
    if (!std::exchange(m_dirty, true)) {
        Q_EMIT refreshWanted();
    }
}

void LogPane::refresh() {
    if (!m_dirty) {
        return;
    }
    m_dirty = false;
    showCount();
    if (m_reset) {
        setPlainText(m_model.text());
    } else if (m_newAtTop > 0) {
        QTextCursor top(document());
        top.movePosition(QTextCursor::Start);
        top.insertText(m_model.text().left(m_newAtTop));
    }
    m_reset = false;
    m_newAtTop = 0;
}

} // namespace torvane
