// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/DeadlinePacer.h"
#include "link/FrameCodec.h"
#include "tools/FormState.h"
#include "tools/ListExpectation.h"
#include "tools/ListRunReport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace torvane {

class BlankRunLabel;
class LinkSession;

// The automation panel Frame6: the command list List1, recorded into by the ">" companions,
// completed with delay entries, saved and loaded as command files, and replayed by Timer2
// while Check1 (or its run button) is on. A run waits for room towards the line, and its stop
// drops what it queued. A run ends by itself after the rounds in LoopCountBox (0: endless); a
// round ends each time the run goes back to the first entry.
class CommandListPanel : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;
    enum class Dialog { Open, Save };
    // Asks the user for a file name; the empty text means cancelled.
    using AskFileName =
        std::function<QString(Dialog dialog, const QString& title, const QString& filter)>;

    // The frames go to `session`.
    CommandListPanel(QGroupBox& frame, FormState& state, LinkSession& session, Report report);

    // The folder the file dialogs open in: where the last command file was opened or saved.
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }
    // Replaces the file dialogs (tests answer them without a display).
    void setFileNameAsker(AskFileName ask) { m_askFileName = std::move(ask); }
    // Asks for an entry's expectation, showing the current one ("" for none); nothing means
    // cancelled, the empty text removes it.
    using AskExpectation = std::function<std::optional<QString>(const QString& current)>;
    void setExpectationAsker(AskExpectation ask) { m_askExpectation = std::move(ask); }

    // What the last run did with each request, in the order they went.
    const QList<EntryRecord>& runRecords() const { return m_records; }
    // Asks for a file name and writes the last run's report: HTML for a .html or .htm name,
    // CSV otherwise. False when cancelled or not written.
    bool saveReport();

    // Appends an entry a ">" companion recorded. False when its frame must not go out as well:
    // CheckRecordOnly is ticked (said once in the status bar each time it is ticked).
    bool record(const QString& entry);

    QStringList entries() const;
    // Puts a kept list back (after a restart); it counts as unchanged.
    void setEntries(const QStringList& entries);
    // The list changed since it was opened, saved, put back or discarded.
    bool isModified() const { return m_modified; }
    // Asks for a file name and saves the list there; false when cancelled or not saved.
    bool saveList();
    // Drops the changes: the list empties.
    void discardList();

    // The round and time of the run, hidden while none runs; the window puts it in its status
    // bar.
    QLabel* runStatus() const { return m_runStatus; }

private:
    // Room came towards the line: a run that waited for it goes on.
    void roomAvailable();
    // A frame of the run reached the driver: it and the ones before it are done with.
    void onFrameWritten(const QByteArray& frame);
    // The port went away: the run goes on from the first entry that did not reach the line.
    void onPortLost();
    void buildControls();
    void placeDelayBox();
    void onRunToggled(bool on);
    void showRunCaption();
    void showRunStatus();
    void highlight(int row);
    // `resumed`: the run held for room and goes on now.
    void onTick(bool resumed);
    void onOpenClicked();
    int selectedRow() const;
    // Moves the selected entry by `delta` rows; the selection follows it.
    void moveSelected(int delta);
    void duplicateSelected();
    void editSelectedDelay();
    void onItemChanged(QListWidgetItem* item);
    void limitDelayBox();
    void showMenu(const QPoint& pos);
    void editSelectedExpectation();
    // The run's checks: a request waits for its reply, matched by address and command.
    void expectReply(qint16 index, const Frame& frame);
    void onReply(const Frame& frame);
    void onCheckTimeout();
    void armCheckTimeout();
    void settle(qsizetype pending, const std::optional<QByteArray>& reply, const QByteArray& chunk);
    void showVerdict(int row, const Verdict& verdict);
    QString tallyText() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QGroupBox& m_frame;
    FormState& m_state;
    LinkSession& m_session;
    Report m_report;
    AskFileName m_askFileName;
    QString m_folder;

    QLineEdit* m_gapBox = nullptr;
    QCheckBox* m_run = nullptr;
    QPushButton* m_runButton = nullptr;
    QSpinBox* m_loops = nullptr;
    QLabel* m_runStatus = nullptr;
    QTimer m_statusTimer;
    QElapsedTimer m_elapsed;
    int m_round = 0;
    int m_rounds = 0;
    int m_highlighted = -1;
    // The last round ended: the run stops, and what it queued still goes out.
    bool m_finished = false;
    QCheckBox* m_recordOnly = nullptr;
    bool m_recordOnlySaid = false;
    QListWidget* m_list = nullptr;
    BlankRunLabel* m_delayLabel = nullptr;
    QLineEdit* m_delayBox = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_moveUp = nullptr;
    QAction* m_moveDown = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_editDelay = nullptr;
    QAction* m_editExpectation = nullptr;
    AskExpectation m_askExpectation;
    QCheckBox* m_stopOnFailure = nullptr;
    QPushButton* m_saveReport = nullptr;
    struct PendingCheck {
        qint16 entry = 0;
        quint8 address = 0;
        quint8 code = 0;
        bool replyExpected = true;
        std::optional<ReadExpectation> expectation;
        qint64 dueNs = 0;
        qsizetype record = -1; // its place in m_records; -1 once they are full
    };
    QList<PendingCheck> m_pending;
    QTimer m_checkTimer;
    QElapsedTimer m_checkClock;
    QList<EntryRecord> m_records;
    RunTally m_tally;
    // The delay entry being edited in place, checked when the editor commits.
    QListWidgetItem* m_editedDelay = nullptr;
    bool m_modified = false;
    DeadlinePacer m_pacer;
    int m_gap = 1000;
    bool m_waitingForRoom = false;
    // Entries handed to the session whose frame has not reached the driver yet, in order.
    struct Unwritten {
        qint16 index;
        QByteArray frame;
    };
    QList<Unwritten> m_unwritten;
};

} // namespace torvane
