// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogFindBar.h"

#include "ui/Language.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

namespace torvane {

// Blank input yields an empty pattern, which search treats as "no search". Example: "01 06" or
// "0106" becomes the digits "0106", the bytes 01 and 06 and the pattern "01 ?06", which matches
// "0106" and "01 06", in any case. An odd digit count such as "010" fails the hex test and is
// searched as escaped literal text. Literal text keeps its untrimmed spacing.
QRegularExpression logSearchPattern(const QString& typed) {
    static const QRegularExpression hexBytes(
        QStringLiteral("^[0-9A-Fa-f]{2}(?: *[0-9A-Fa-f]{2})*$"));
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    QString pattern;
    if (hexBytes.match(trimmed).hasMatch()) {
        const QString digits = QString(trimmed).remove(u' ');
        QStringList bytes;
        // The hex test admits only whole pairs, so stepping by two never leaves a single digit.
        for (qsizetype i = 0; i < digits.size(); i += 2) {
            bytes << digits.mid(i, 2);
        }
        pattern = bytes.join(QStringLiteral(" ?"));
    } else {
        pattern = QRegularExpression::escape(typed);
    }
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

namespace {

// "接收内容：" + "查找" reads "接收内容 查找": two bars' controls never share a spoken name.
void bindSubjectName(QWidget* widget, const char* subject, const char* what) {
    bindText(widget, [widget, subject, what] {
        QString head = uiText(subject).trimmed();
        // The loop strips repeated colons, full-width or ASCII, from the end of the subject.
        while (head.endsWith(u'：') || head.endsWith(u':')) {
            head.chop(1);
        }
        widget->setAccessibleName(head + u' ' + uiText(what));
    });
}

} // namespace

LogFindBar::LogFindBar(QPlainTextEdit& view, const char* subject, QWidget* parent)
    : QWidget(parent), m_view(view) {
    // Each bar is named after its view, so two bars in one window get different object names.
    setObjectName(view.objectName() + QStringLiteral("Find"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("FindField"));
    bindText(m_field, [this] {
        m_field->setPlaceholderText(
            uiText(QT_TRANSLATE_NOOP("Workbench", "查找（十六进制可带或不带空格）")));
    });
    bindSubjectName(m_field, subject, QT_TRANSLATE_NOOP("Workbench", "查找"));
    // The count starts at "0/0"; highlight rewrites it after every search or move.
    m_count = new QLabel(QStringLiteral("0/0"));
    m_count->setObjectName(QStringLiteral("FindCount"));
    bindSubjectName(m_count, subject, QT_TRANSLATE_NOOP("Workbench", "匹配数"));
    const auto button = [this, subject](const char* name, const QString& symbol,
                                        const char* spoken) {
        auto* tool = new QToolButton;
        tool->setObjectName(QLatin1String(name));
        tool->setText(symbol);
        bindSubjectName(tool, subject, spoken);
        bindToolTip(tool, spoken);
        // Each button sends its keys through eventFilter, so Esc closes the bar even while a
        // button has the focus.
        tool->installEventFilter(this);
        return tool;
    };
    auto* previousButton =
        button("FindPrevious", QStringLiteral("↑"), QT_TRANSLATE_NOOP("Workbench", "上一个匹配"));
    auto* nextButton =
        button("FindNext", QStringLiteral("↓"), QT_TRANSLATE_NOOP("Workbench", "下一个匹配"));
    auto* closeButton =
        button("FindClose", QStringLiteral("✕"), QT_TRANSLATE_NOOP("Workbench", "关闭查找"));
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    row->addWidget(closeButton);
    // The field's keys also go through eventFilter, where Enter steps through the matches.
    m_field->installEventFilter(this);
    connect(previousButton, &QToolButton::clicked, this, &LogFindBar::previous);
    connect(nextButton, &QToolButton::clicked, this, &LogFindBar::next);
    connect(closeButton, &QToolButton::clicked, this, &LogFindBar::close);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        // Dropping the current match makes search pick the first one; goTo(0) then scrolls the
        // view to it. With no match the view does not move.
        m_current = QTextCursor();
        search();
        if (!m_matches.isEmpty()) {
            goTo(0);
        }
    });
    m_searchAfterChange.setSingleShot(true);
    // A zero-interval single shot merges all of the document's changes in one event-loop pass into
    // a single search. While the bar is hidden nothing is searched, and open searches afresh.
    m_searchAfterChange.setInterval(0);
    connect(&m_searchAfterChange, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            search();
        }
    });
    // qOverload<> picks start() without arguments, so each change restarts the timer.
    connect(m_view.document(), &QTextDocument::contentsChanged, &m_searchAfterChange,
            qOverload<>(&QTimer::start));
    hide();
}

void LogFindBar::open() {
    setVisible(true);
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // Searching on open picks up text that arrived while the bar was hidden.
    search();
}

void LogFindBar::close() {
    hide();
    m_matches.clear();
    m_current = QTextCursor();
    // Clearing the extra selections removes every highlight from the view.
    m_view.setExtraSelections({});
    m_view.setFocus(Qt::OtherFocusReason);
}

void LogFindBar::next() {
    step(1);
}

void LogFindBar::previous() {
    step(-1);
}

qsizetype LogFindBar::currentMatch() const {
    if (m_current.isNull()) {
        return 0;
    }
    // The current match is found by its positions, not by identity: search rebuilds every cursor,
    // while m_current is an older cursor that the document has kept moving.
    for (qsizetype i = 0; i < m_matches.size(); ++i) {
        if (m_matches[i].selectionStart() == m_current.selectionStart() &&
            m_matches[i].selectionEnd() == m_current.selectionEnd()) {
            return i + 1;
        }
    }
    return 0;
}

QString LogFindBar::countText() const {
    return QStringLiteral("%1/%2").arg(currentMatch()).arg(m_matches.size());
}

bool LogFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    // Esc closes the bar only without modifiers, and Enter steps only from the field, with Shift
    // going backwards.
    const auto* key = static_cast<QKeyEvent*>(event);
    // The window's stop has gone out before the key arrives here (StopKey); it closes the bar.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    if (watched == m_field && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        step(key->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LogFindBar::search() {
    m_matches.clear();
    const QRegularExpression pattern = logSearchPattern(m_field->text());
    if (!pattern.pattern().isEmpty()) {
        QTextDocument* document = m_view.document();
        auto all = pattern.globalMatch(document->toPlainText());
        while (all.hasNext()) {
            const QRegularExpressionMatch match = all.next();
            // Empty matches are skipped, so no zero-width highlight is made.
            if (match.capturedLength() == 0) {
                continue;
            }
            QTextCursor cursor(document);
            cursor.setPosition(int(match.capturedStart()));
            cursor.setPosition(int(match.capturedEnd()), QTextCursor::KeepAnchor);
            m_matches.push_back(cursor);
        }
    }
    // If the old current match is gone, the first match becomes current but the view is not
    // scrolled; only highlight shows it.
    if (currentMatch() == 0) {
        m_current = m_matches.isEmpty() ? QTextCursor() : m_matches.constFirst();
    }
    highlight();
}

void LogFindBar::step(int direction) {
    if (m_matches.isEmpty()) {
        return;
    }
    const qsizetype size = m_matches.size();
    const qsizetype at = currentMatch() - 1;
    // Example with 5 matches: from match 5 (at 4) forward gives (4+1+5)%5 = 0, and from match 1
    // backward gives (0-1+5)%5 = 4. With no current match (at -1), both directions go to the first
    // match.
    goTo(at < 0 ? 0 : (at + direction + size) % size);
}

void LogFindBar::goTo(qsizetype index) {
    // `index` must lie within m_matches; callers check that it is not empty.
    m_current = m_matches[index];
    highlight();
    QTextCursor visible = m_current;
    // The view's own cursor takes the match, which selects it, and is then scrolled into sight.
    m_view.setTextCursor(visible);
    m_view.ensureCursorVisible();
}

void LogFindBar::highlight() {
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(m_matches.size());
    QTextCharFormat all;
    // Every match is yellow, and the current one is orange. The black text stays readable on both
    // colours.
    all.setBackground(QColor(255, 235, 110));
    all.setForeground(Qt::black);
    QTextCharFormat current = all;
    current.setBackground(QColor(255, 150, 40));
    // The index is -1 without a current match, so no match gets the current format.
    const qsizetype currentIndex = currentMatch() - 1;
    for (qsizetype i = 0; i < m_matches.size(); ++i) {
        selections.push_back({m_matches[i], i == currentIndex ? current : all});
    }
    m_view.setExtraSelections(selections);
    m_count->setText(countText());
}

void wireFindShortcut(QWidget& window) {
    auto* find = new QShortcut(QKeySequence::Find, &window);
    find->setObjectName(QStringLiteral("FindShortcut"));
    // The shared pointer lets every copy of the lambda share one "last bar". QPointer turns null
    // if that bar is destroyed.
    auto last = std::make_shared<QPointer<LogFindBar>>();
    QObject::connect(find, &QShortcut::activated, &window, [&window, last] {
        const QList<LogFindBar*> bars = window.findChildren<LogFindBar*>();
        const QWidget* focus = QApplication::focusWidget();
        LogFindBar* chosen = nullptr;
        for (LogFindBar* bar : bars) {
            if (focus != nullptr && (bar->isAncestorOf(focus) || &bar->view() == focus ||
                                     bar->view().isAncestorOf(focus))) {
                chosen = bar;
            }
        }
        if (chosen == nullptr && !last->isNull() && (*last)->view().isVisible()) {
            chosen = *last;
        }
        for (qsizetype i = 0; chosen == nullptr && i < bars.size(); ++i) {
            if (bars[i]->view().isVisible()) {
                chosen = bars[i];
            }
        }
        // If no view is visible, the shortcut does nothing.
        if (chosen != nullptr) {
            *last = chosen;
            chosen->open();
        }
    });
}

} // namespace torvane
