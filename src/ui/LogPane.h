// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QTimer>

class QLabel;
class QMenu;

namespace torvane {

class LogModel;

// Read-only view of a LogModel and its byte counter label. The model changes on every frame;
// the view says once that it is behind (refreshWanted) and catches up when the window's
// ScreenPacer calls catchUp(), at most about 7 times a second (3 while a stream overruns it),
// inserting only the text that is new at the top, so a fast stream of frames never stalls the
// window. A pane hidden in its window (the two logs while the combined one shows, and the
// other way round) leaves its text behind until it is shown again. When the model starts its
// text anew (its 10 000-character rule, every few hundred milliseconds in a flood), a catch-up
// puts in only the lines the pane can show and the rest once the stream pauses, or at once
// when the user turns to the pane (focus, context menu, scroll bar). Its text can be selected
// and copied from the keyboard; the context menu copies, copies a frame as hex, selects all,
// clears and saves.
class LogPane : public QPlainTextEdit {
    Q_OBJECT
public:
    // Milliseconds without a catch-up after which the whole text is put in: twice the pace of
    // catch-ups in a flood (ScreenPacer), so that it comes only once a stream pauses.
    static constexpr int kWholeAfterMs = 600;

    // The counter's accessible name is `counterCaption` (a marked source) followed by the
    // count, so that a screen reader reads the number and not only what it counts.
    LogPane(const QString& name, LogModel& model, QLabel& counter, const char* counterCaption,
            QWidget* parent = nullptr);

    const LogModel& model() const { return m_model; }
    // Brings the view up to date now, all of its text (tests, screenshots).
    void refresh();
    // The paced update: the counter always, the text only while the pane can be seen in its
    // window. True when all the pane shows is new (started anew, or a screenful or more came on
    // top): a stream is overrunning it.
    bool catchUp();
    // The bytes of the frame at `cursor` ("01 06 00 1A"), read from its hex line, without time
    // stamp or direction; empty when the cursor is on no frame (a note, a line event).
    QString frameHex(const QTextCursor& cursor) const;
    // Puts the frame at the text cursor on the clipboard as hex (Ctrl+Shift+C); false, and the
    // clipboard untouched, when there is no frame there.
    bool copyFrameAsHex();

Q_SIGNALS:
    // "保存…" was chosen in the context menu.
    void saveRequested();
    // The model changed since the last catch-up (said once until then).
    void refreshWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void buildMenu();
    void scheduleRefresh();
    void showCount();
    // `whole`: all of the model's text; otherwise a text started anew may get its head only.
    // True when all the pane shows is new.
    bool bringUp(bool whole);
    // The length of the first lines of `text`, enough to fill the pane `screens` times.
    qsizetype headLength(const QString& text, int screens) const;

    LogModel& m_model;
    QLabel& m_counter;
    const char* m_counterCaption;
    QMenu* m_menu = nullptr;
    QAction* m_copyHex = nullptr;
    bool m_dirty = false; // the text is behind its model
    bool m_asked = false; // refreshWanted was said and no catch-up came since
    bool m_reset = false;
    qsizetype m_newAtTop = 0;
    bool m_partial = false; // the text holds the head of its model's only
    qsizetype m_shown = 0;  // while partial: how much of the model's text it holds
    QTimer m_whole;
};

} // namespace torvane
