// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPane.h"

#include "link/LogModel.h"
#include "ui/Language.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace torvane {

namespace {

// A flood of text changes the range on every refresh. Repainting the whole bar each time cost
// as much as the text: a bar taller than about a hundred pixels is filled by Qt's thread pool,
// and handing it over costs more than the fill. So a change repaints only the rows the handle
// left and took, and nothing when the painted bar stays as it is (the handle at its smallest,
// at the top).
class LogScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override {
        if (change == SliderOrientationChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        const Look now = look();
        if (now == m_painted) {
            return;
        }
        // Which ends are reached shows in the arrows: those need the whole bar.
        if (now.atMinimum != m_painted.atMinimum || now.atMaximum != m_painted.atMaximum) {
            QScrollBar::sliderChange(change);
            return;
        }
        update(QRegion(across(m_painted.handle)) + across(now.handle));
    }
    void paintEvent(QPaintEvent* event) override {
        m_painted = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What the range and the value decide of the picture.
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }
    // The handle's rows (or columns) across the whole bar, with a margin for its outline.
    QRect across(const QRect& handle) const {
        constexpr int kMargin = 2;
        return orientation() == Qt::Vertical
                   ? QRect(0, handle.top() - kMargin, width(), handle.height() + 2 * kMargin)
                   : QRect(handle.left() - kMargin, 0, handle.width() + 2 * kMargin, height());
    }

    Look m_painted;
};

// A frame's two dump lines, after an optional time stamp and direction mark.
enum class LineKind { Other, Blank, Characters, Hex };

LineKind lineKind(const QTextBlock& block, QString* hex = nullptr) {
    static const QRegularExpression dump(
        QStringLiteral("^(?:\\d\\d:\\d\\d:\\d\\d\\.\\d{3} )?(?:[→←] )?(?:Snd|Rec)(Asc|Hex):(.*)$"));
    const QString text = block.text();
    if (text.isEmpty()) {
        return LineKind::Blank;
    }
    const QRegularExpressionMatch match = dump.match(text);
    if (!match.hasMatch()) {
        return LineKind::Other;
    }
    if (match.captured(1) == QLatin1String("Asc")) {
        return LineKind::Characters;
    }
    if (hex != nullptr) {
        *hex = match.captured(2).trimmed();
    }
    return LineKind::Hex;
}

// The line a PLC-mapped entry puts between its frame and its label, in either language.
bool isPlcMarker(QString text) {
    static const char* const kMarker = QT_TRANSLATE_NOOP("Workbench", "西门子标准格式:");
    if (text.startsWith(QStringLiteral("→ ")) || text.startsWith(QStringLiteral("← "))) {
        text.remove(0, 2);
    }
    return text == QCoreApplication::translate("Workbench", kMarker) ||
           text == QString::fromUtf8(kMarker);
}

} // namespace

LogPane::LogPane(const QString& name, LogModel& model, QLabel& counter, const char* counterCaption,
                 QWidget* parent)
    : QPlainTextEdit(parent), m_model(model), m_counter(counter), m_counterCaption(counterCaption) {
    setObjectName(name);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBar(new LogScrollBar(Qt::Vertical));
    // The bar paints all of itself: the pane's frame and the page behind it need no repaint
    // with each of its changes.
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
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
    m_whole.setSingleShot(true);
    m_whole.setInterval(kWholeAfterMs);
    connect(&m_whole, &QTimer::timeout, this, &LogPane::refresh);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &LogPane::refresh);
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
    m_copyHex = add("CopyHexAction", QT_TRANSLATE_NOOP("Workbench", "复制为十六进制"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Also a key of the pane itself, not only of its menu.
    m_copyHex->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_copyHex);
    connect(m_copyHex, &QAction::triggered, this, &LogPane::copyFrameAsHex);
    connect(add("SelectAllAction", QT_TRANSLATE_NOOP("Workbench", "全选"), QKeySequence::SelectAll),
            &QAction::triggered, this, &QPlainTextEdit::selectAll);
    m_menu->addSeparator();
    connect(add("ClearAction", QT_TRANSLATE_NOOP("Workbench", "清空内容"), {}), &QAction::triggered,
            &m_model, &LogModel::clear);
    connect(add("SaveAction", QT_TRANSLATE_NOOP("Workbench", "保存…"), {}), &QAction::triggered,
            this, &LogPane::saveRequested);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        refresh();
        // The menu acts on the line clicked, unless it is inside the selection.
        const QTextCursor clicked = cursorForPosition(pos);
        const QTextCursor current = textCursor();
        if (!current.hasSelection() || clicked.position() < current.selectionStart() ||
            clicked.position() > current.selectionEnd()) {
            setTextCursor(clicked);
        }
        // Copy only makes sense with a selection.
        m_menu->actions().constFirst()->setEnabled(textCursor().hasSelection());
        m_copyHex->setEnabled(!frameHex(textCursor()).isEmpty());
        m_menu->popup(viewport()->mapToGlobal(pos));
    });
}

QString LogPane::frameHex(const QTextCursor& cursor) const {
    const QTextBlock at = document()->findBlock(cursor.selectionStart());
    QString hex;
    if (lineKind(at) == LineKind::Characters) {
        // The hex line follows its character line.
        return lineKind(at.next(), &hex) == LineKind::Hex ? hex : QString();
    }
    // Under a hex line an entry may hold a label or decoded line and a blank, after the PLC
    // marker and its blank; anything else above the line belongs to no frame.
    QList<QTextBlock> under;
    for (QTextBlock block = at; block.isValid() && under.size() <= 4; block = block.previous()) {
        switch (lineKind(block, &hex)) {
        case LineKind::Hex: {
            const auto shape = [&under](qsizetype fromTop, LineKind kind) {
                return lineKind(under[under.size() - 1 - fromTop]) == kind;
            };
            const bool fits = under.size() <= 2 || isPlcMarker(under.constLast().text());
            const bool shaped = (under.size() < 1 || shape(0, LineKind::Other)) &&
                                (under.size() < 2 || shape(1, LineKind::Blank)) &&
                                (under.size() < 3 || shape(2, LineKind::Other)) &&
                                (under.size() < 4 || shape(3, LineKind::Blank));
            return fits && shaped ? hex : QString();
        }
        case LineKind::Characters:
            return {};
        case LineKind::Blank:
        case LineKind::Other:
            under.push_back(block);
            break;
        }
    }
    return {};
}

bool LogPane::copyFrameAsHex() {
    const QString hex = frameHex(textCursor());
    if (hex.isEmpty()) {
        return false;
    }
    QGuiApplication::clipboard()->setText(hex);
    return true;
}

void LogPane::showCount() {
    const QString count = QString::number(m_model.byteCount());
    m_counter.setText(count);
    m_counter.setAccessibleName(uiText(m_counterCaption) + u' ' + count);
}

void LogPane::scheduleRefresh() {
    m_dirty = true;
    if (!std::exchange(m_asked, true)) {
        Q_EMIT refreshWanted();
    }
}

bool LogPane::catchUp() {
    m_asked = false;
    // Text nobody can see costs as much to insert as text on screen; it waits for the show.
    if (!isVisibleTo(window())) {
        showCount();
        return false;
    }
    return bringUp(false);
}

void LogPane::showEvent(QShowEvent* event) {
    refresh();
    QPlainTextEdit::showEvent(event);
}

void LogPane::focusInEvent(QFocusEvent* event) {
    // Whatever the user does next (select all, copy, search) works on the whole text.
    refresh();
    QPlainTextEdit::focusInEvent(event);
}

void LogPane::refresh() {
    bringUp(true);
}

qsizetype LogPane::headLength(const QString& text, int screens) const {
    const int lines =
        screens * (viewport()->height() / std::max(1, fontMetrics().lineSpacing()) + 1);
    qsizetype end = 0;
    for (int line = 0; line < lines; ++line) {
        end = text.indexOf(u'\n', end);
        if (end < 0) {
            return text.size();
        }
        ++end;
    }
    return end;
}

bool LogPane::bringUp(bool whole) {
    bool allNew = false;
    if (m_dirty) {
        m_dirty = false;
        showCount();
        if (m_reset) {
            // In a flood the model starts anew several times a second: laying the whole of it
            // out each time cost as much as the rest of the window.
            const QString& text = m_model.text();
            const qsizetype head = whole ? text.size() : headLength(text, 2);
            m_partial = head < text.size();
            m_shown = head;
            // One edit: emptying first would show an empty pane's scroll bar for a moment and
            // paint the bar again for nothing. The new text is read from its top.
            QTextCursor all(document());
            all.select(QTextCursor::Document);
            all.insertText(m_partial ? text.left(head) : text);
            verticalScrollBar()->setValue(0);
            allNew = true;
        } else if (m_newAtTop > 0) {
            allNew = m_newAtTop >= headLength(m_model.text(), 1);
            QTextCursor top(document());
            top.movePosition(QTextCursor::Start);
            top.insertText(m_model.text().left(m_newAtTop));
            m_shown += m_newAtTop;
        }
        m_reset = false;
        m_newAtTop = 0;
    }
    if (!m_partial) {
        return allNew;
    }
    if (!whole) {
        m_whole.start();
        return allNew;
    }
    // The text is a head of the model's (new lines went in on top), cut after a line break:
    // the rest follows it.
    m_partial = false;
    m_whole.stop();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(m_model.text().mid(m_shown));
    return allNew;
}

} // namespace torvane
