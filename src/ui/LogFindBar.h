// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QTextCursor>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace torvane {

// How a typed search reads the log: case-insensitive, and a text of whole hex bytes
// ("0106", "01 06") finds the bytes with or without blanks between them.
QRegularExpression logSearchPattern(const QString& typed);

// A find bar under one log view: a field, the match count "n/m", previous and next (both
// wrap), every match highlighted. It follows new text arriving while it is open. Esc in the
// bar closes it (the window's Esc stop works everywhere else).
class LogFindBar : public QWidget {
    Q_OBJECT
public:
    // `subject` (a marked source, the view's title) starts the spoken names of the controls.
    LogFindBar(QPlainTextEdit& view, const char* subject, QWidget* parent = nullptr);

    QPlainTextEdit& view() const { return m_view; }
    // Shows the bar with the field focused and its text selected.
    void open();
    void close();
    void next();
    void previous();
    qsizetype matchCount() const { return m_matches.size(); }
    // 1-based; 0 when there is no match.
    qsizetype currentMatch() const;
    QString countText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void step(int direction);
    void goTo(qsizetype index);
    void highlight();

    QPlainTextEdit& m_view;
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
    QVector<QTextCursor> m_matches;
    // Kept by the document across inserts above it, so the current match stays put when new
    // lines arrive at the top.
    QTextCursor m_current;
    // A change of the document is searched again once it is complete: cursors made while
    // the document is being cleared are freed under the view's feet.
    QTimer m_searchAfterChange;
};

// Ctrl+F anywhere in `window`: opens the bar of the log view that holds the focus, else the
// one used last, else the first one shown.
void wireFindShortcut(QWidget& window);

} // namespace torvane
