// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panels/CommandListPanel.h"

#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "tools/CommandFile.h"
#include "tools/CommandList.h"
#include "ui/Language.h"
#include "ui/widgets/BlankRunLabel.h"
#include "ui/widgets/Widgets.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace torvane {

namespace {

// Eight spaces between the delay label's two captions. BlankRunLabel reports where this blank
// starts, and the delay box is placed over it.
const QString kBlank = QStringLiteral("        ");
constexpr const char* kOpenFile = QT_TRANSLATE_NOOP("Workbench", "打开文件");
constexpr int kDelayBoxWidth = 46;

// Converts for DeadlinePacer and the check clock, which count nanoseconds: 1000 ms becomes
// 1,000,000,000 ns.
constexpr qint64 msToNs(qint64 ms) {
    return ms * 1'000'000;
}

// Background of the entry now running; the green and red below are the text colours showVerdict()
// gives to passed and failed entries.
const QColor kRunningEntry(255, 226, 140);
const QColor kPassedEntry(0, 128, 0);
const QColor kFailedEntry(200, 0, 0);
// How long a request of a run waits for its reply.
constexpr qint64 kReplyWaitMs = 1000;
// A report keeps this many checks of an endless run; the counts go on.
constexpr qsizetype kMaxRecords = 100000;

// Hours are not capped, while minutes and seconds are padded to two digits and any part of a
// second is dropped: 3,725,400 ms gives 3725 s, which shows as "1:02:05".
QString elapsedText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Open returns an existing file name. Save turns off the dialog's own overwrite prompt, because
// saveList() and saveReport() ask that question after FileExists().
QString askWithFileDialog(QWidget* parent, CommandListPanel::Dialog dialog, const QString& title,
                          const QString& filter, const QString& folder) {
    if (dialog == CommandListPanel::Dialog::Open) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }
    // The panel asks its own overwrite question.
    return QFileDialog::getSaveFileName(parent, title, folder, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace

CommandListPanel::CommandListPanel(QGroupBox& frame, FormState& state, LinkSession& session,
                                   Report report)
    : QObject(&frame), m_frame(frame), m_state(state), m_session(session),
      m_report(std::move(report)) {
    // CommandButtons::perform() finds this panel under this name when it records an entry.
    setObjectName(QStringLiteral("CommandListPanel"));
    // The file and expectation prompts are kept in members that callers use as functions. By
    // default the file prompt opens in m_folder, the folder of the last file chosen.
    m_askFileName = [this](Dialog dialog, const QString& title, const QString& filter) {
        return askWithFileDialog(&m_frame, dialog, title, filter, m_folder);
    };
    m_pacer.setParent(this);
    m_pacer.setObjectName(QStringLiteral("Timer2"));
    // Pacer deadlines call onTick(false). roomAvailable() calls onTick(true) after a run has held
    // for room, so the pacer starts over from that moment.
    connect(&m_pacer, &DeadlinePacer::due, this, [this] { onTick(false); });
    connect(&m_session, &LinkSession::roomAvailable, this, &CommandListPanel::roomAvailable);
    // Every frame the session writes passes through onFrameWritten(), which trims m_unwritten up
    // to it.
    connect(&m_session, &LinkSession::frameWritten, this,
            [this](const Transmission& transmission) { onFrameWritten(transmission.frame.bytes); });
    // A lost port rewinds the run to the first entry whose frame never reached the driver.
    connect(&m_session.port(), &LinkPort::portLost, this, &CommandListPanel::onPortLost);
    // Decoded replies settle pending checks in onReply().
    connect(
        &m_session, &LinkSession::replyDecoded, this,
        [this](const QByteArray&, const ReplyDecoding&, const Frame& reply) { onReply(reply); });
    // Single shot: armCheckTimeout() re-arms it for the oldest pending check after each change.
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &CommandListPanel::onCheckTimeout);
    // Monotonic base for every check's dueNs, so changes to the wall clock do not move the
    // deadlines.
    m_checkClock.start();
    // Cancelling gives nullopt, which leaves the entry as it is. Accepting empty text removes the
    // expectation line; see editSelectedExpectation().
    m_askExpectation = [this](const QString& current) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(&m_frame, tr("期望回复"),
                                  tr("应答须为（ok、timeout、名称=值 或 名称 in 下限..上限）："),
                                  QLineEdit::Normal, current, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    buildControls();
}

void CommandListPanel::buildControls() {
    auto* column = new QVBoxLayout(&m_frame);
    column->setContentsMargins(6, 4, 6, 6);
    column->setSpacing(4);

    auto* gapRow = new QHBoxLayout;
    auto* gapLabel = makeLabel(QStringLiteral("Label59"), QT_TRANSLATE_NOOP("Workbench", "隔"));
    // Text22 holds the gap in milliseconds between list steps. gapFromText() reads it when a run
    // starts.
    m_gapBox = makeEdit(QStringLiteral("Text22"), QStringLiteral("1000"));
    m_gapBox->setFixedWidth(56);
    bindSpokenName(m_gapBox, QT_TRANSLATE_NOOP("Workbench", "命令间隔(MS)"));
    gapLabel->setBuddy(m_gapBox);
    gapRow->addWidget(gapLabel);
    gapRow->addWidget(m_gapBox);
    gapRow->addWidget(makeLabel(QStringLiteral("Label60"), QStringLiteral("MS")));
    gapRow->addStretch(1);
    auto* loopLabel =
        makeLabel(QStringLiteral("LoopCountLabel"), QT_TRANSLATE_NOOP("Workbench", "轮数"));
    m_loops = new QSpinBox;
    m_loops->setObjectName(QStringLiteral("LoopCountBox"));
    // 0 shows the special text and means an endless run: with m_rounds at 0, onTick() never sets
    // m_finished.
    m_loops->setRange(0, 999999);
    bindText(m_loops, [this] {
        m_loops->setSpecialValueText(uiText(QT_TRANSLATE_NOOP("Workbench", "无限")));
        m_loops->setToolTip(uiText(QT_TRANSLATE_NOOP("Workbench", "运行的轮数，0为无限循环")));
    });
    loopLabel->setBuddy(m_loops);
    // Its text box takes the focus and is what a screen reader names.
    for (QWidget* part : {static_cast<QWidget*>(m_loops),
                          m_loops->findChild<QWidget*>(QStringLiteral("qt_spinbox_lineedit"))}) {
        bindSpokenName(part, QT_TRANSLATE_NOOP("Workbench", "运行轮数"));
    }
    gapRow->addWidget(loopLabel);
    gapRow->addWidget(m_loops);
    column->addLayout(gapRow);

    auto* runRow = new QHBoxLayout;
    m_run = new QCheckBox;
    m_run->setObjectName(QStringLiteral("Check1"));
    bindCaption(m_run, QT_TRANSLATE_NOOP("Workbench", "按行循环执行命令"));
    m_runButton = new QPushButton;
    m_runButton->setObjectName(QStringLiteral("RunListButton"));
    // The checkable button and Check1 mirror each other. setChecked() emits toggled only on a real
    // change, so the pair of connections settles after one round trip.
    m_runButton->setCheckable(true);
    bindText(m_runButton, [this] { showRunCaption(); });
    runRow->addWidget(m_run);
    m_stopOnFailure = new QCheckBox;
    m_stopOnFailure->setObjectName(QStringLiteral("StopOnFailure"));
    bindCaption(m_stopOnFailure, QT_TRANSLATE_NOOP("Workbench", "失败时停止"));
    runRow->addWidget(m_stopOnFailure);
    runRow->addStretch(1);
    runRow->addWidget(m_runButton);
    column->addLayout(runRow);

    m_runStatus = new QLabel(&m_frame);
    m_runStatus->setObjectName(QStringLiteral("ListRunStatus"));
    m_runStatus->hide();
    // While a run goes on, the status line is rewritten once a second.
    m_statusTimer.setInterval(1000);
    connect(&m_statusTimer, &QTimer::timeout, this, &CommandListPanel::showRunStatus);

    auto* fileRow = new QHBoxLayout;
    auto* open = makeButton(QStringLiteral("Command54"), kOpenFile);
    auto* save =
        makeButton(QStringLiteral("Command55"), QT_TRANSLATE_NOOP("Workbench", "命令另存为"));
    fileRow->addWidget(open);
    fileRow->addWidget(save);
    m_saveReport =
        makeButton(QStringLiteral("SaveReportButton"), QT_TRANSLATE_NOOP("Workbench", "保存报告"));
    // Enabled only when the last run has records and no checks are still pending.
    m_saveReport->setEnabled(false);
    fileRow->addWidget(m_saveReport);
    column->addLayout(fileRow);

    m_recordOnly = new QCheckBox;
    m_recordOnly->setObjectName(QStringLiteral("CheckRecordOnly"));
    bindCaption(m_recordOnly, QT_TRANSLATE_NOOP("Workbench", "只录入不发送"));
    column->addWidget(m_recordOnly);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("List1"));
    bindSpokenName(m_list, QT_TRANSLATE_NOOP("Workbench", "命令列表"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Right clicks go to showMenu() through customContextMenuRequested. The viewport filter
    // swallows the mouse presses themselves.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Five entries at the least; on a 768-pixel screen the column beside sets its height.
    m_list->setMinimumHeight(5 * m_list->fontMetrics().lineSpacing() + 2 * m_list->frameWidth());
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);

    // The delay box stands over the blank part of its label.
    m_delayLabel = new BlankRunLabel(kDelayBoxWidth, &m_frame);
    m_delayLabel->setObjectName(QStringLiteral("Label32"));
    bindText(m_delayLabel, [label = m_delayLabel] {
        label->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "延时:")) + kBlank +
                       uiText(QT_TRANSLATE_NOOP("Workbench", "毫秒50-6000")));
        label->updateGeometry();
    });
    // The box is a child of the frame but is not in any layout. placeDelayBox() positions it over
    // the blank in the label.
    m_delayBox = makeEdit(QStringLiteral("Text20"), QStringLiteral("1000"), &m_frame);
    bindSpokenName(m_delayBox, QT_TRANSLATE_NOOP("Workbench", "延时(毫秒)"));
    m_delayLabel->setBuddy(m_delayBox);
    // The label is at least as tall as the box's preferred height, so the box fits inside it.
    m_delayLabel->setMinimumHeight(m_delayBox->sizeHint().height());
    m_delayLabel->installEventFilter(this);
    // The blank moves with the caption before it.
    bindText(m_delayLabel, [this] { placeDelayBox(); });
    column->addWidget(m_delayLabel);

    auto* insert =
        makeButton(QStringLiteral("Command34"), QT_TRANSLATE_NOOP("Workbench", "插入命令"));
    column->addWidget(insert);

    // Actions are created with empty text; the bindText() callback below fills in the current
    // language.
    m_menu = new QMenu(&m_frame);
    m_menu->setObjectName(QStringLiteral("MenuCMD"));
    QAction* remove = m_menu->addAction(QString());
    remove->setObjectName(QStringLiteral("DelectList"));
    QAction* clear = m_menu->addAction(QString());
    clear->setObjectName(QStringLiteral("DelectAll"));
    m_menu->addSeparator();
    m_moveUp = m_menu->addAction(QString());
    m_moveUp->setObjectName(QStringLiteral("MoveUpList"));
    m_moveDown = m_menu->addAction(QString());
    m_moveDown->setObjectName(QStringLiteral("MoveDownList"));
    m_duplicate = m_menu->addAction(QString());
    m_duplicate->setObjectName(QStringLiteral("CopyList"));
    m_editDelay = m_menu->addAction(QString());
    m_editDelay->setObjectName(QStringLiteral("EditDelayList"));
    m_editExpectation = m_menu->addAction(QString());
    m_editExpectation->setObjectName(QStringLiteral("ExpectReplyList"));
    bindText(m_menu, [this, remove, clear] {
        m_menu->setTitle(uiText(QT_TRANSLATE_NOOP("Workbench", "命令操作")));
        remove->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "删除")));
        clear->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "清空")));
        m_moveUp->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "上移")));
        m_moveDown->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "下移")));
        m_duplicate->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "复制本行")));
        m_editDelay->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "修改延时")));
        m_editExpectation->setText(uiText(QT_TRANSLATE_NOOP("Workbench", "期望回复…")));
    });

    connect(m_run, &QCheckBox::toggled, this, &CommandListPanel::onRunToggled);
    // The button follows the box as it ends up: a refused start leaves both off.
    connect(m_run, &QCheckBox::toggled, this, [this] {
        // Reads isChecked() instead of the signal's argument. When onRunToggled() refuses a start,
        // it unchecks the box during the `true` emission, so this slot then runs with the box
        // already off.
        m_runButton->setChecked(m_run->isChecked());
        showRunCaption();
    });
    connect(m_runButton, &QPushButton::toggled, m_run, &QCheckBox::setChecked);
    // With the flag reset, the next record-only entry reports its notice again.
    connect(m_recordOnly, &QCheckBox::toggled, this, [this] { m_recordOnlySaid = false; });
    connect(open, &QPushButton::clicked, this, &CommandListPanel::onOpenClicked);
    connect(save, &QPushButton::clicked, this, &CommandListPanel::saveList);
    connect(insert, &QPushButton::clicked, this, [this] {
        // The typed delay is limited before it becomes an entry, so an inserted delay never falls
        // outside the box's range.
        limitDelayBox();
        m_list->addItem(delayEntry(m_delayBox->text()));
    });
    // Limited once the user is done, not per keystroke: typing 20 over 1000 must not pass
    // through 50 and end as 5020.
    connect(m_delayBox, &QLineEdit::editingFinished, this, &CommandListPanel::limitDelayBox);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &CommandListPanel::showMenu);
    // With single selection, the first selected item is the only one; deleting it frees the item.
    connect(remove, &QAction::triggered, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        if (!selected.isEmpty()) {
            delete m_list->takeItem(m_list->row(selected.first()));
        }
    });
    // Clearing resets the model, and modelReset marks the list as modified.
    connect(clear, &QAction::triggered, m_list, &QListWidget::clear);
    connect(m_moveUp, &QAction::triggered, this, [this] { moveSelected(-1); });
    connect(m_moveDown, &QAction::triggered, this, [this] { moveSelected(1); });
    connect(m_duplicate, &QAction::triggered, this, &CommandListPanel::duplicateSelected);
    connect(m_editDelay, &QAction::triggered, this, &CommandListPanel::editSelectedDelay);
    connect(m_editExpectation, &QAction::triggered, this,
            &CommandListPanel::editSelectedExpectation);
    connect(m_saveReport, &QPushButton::clicked, this, &CommandListPanel::saveReport);
    connect(m_list, &QListWidget::itemChanged, this, &CommandListPanel::onItemChanged);
    // An editor closed without a change leaves the entry as it was: not editable.
    connect(m_list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (m_editedDelay != nullptr) {
            QListWidgetItem* item = m_editedDelay;
            m_editedDelay = nullptr;
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    });

    // Any change of an entry's text or of the order counts; the run's marks do not.
    QAbstractItemModel* model = m_list->model();
    // setEntries(), discardList() and a successful saveList() reset this flag. Backgrounds,
    // colours and tooltips change other roles, so they are not counted.
    const auto changed = [this] { m_modified = true; };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)) {
                    m_modified = true;
                }
            });
}

// Texts in display order, including delay and expectation lines; saveList() writes exactly these.
QStringList CommandListPanel::entries() const {
    QStringList out;
    out.reserve(m_list->count());
    for (int row = 0; row < m_list->count(); ++row) {
        out << m_list->item(row)->text();
    }
    return out;
}

// Adding the items marks the list modified, so the flag is reset after the rows are in place.
void CommandListPanel::setEntries(const QStringList& entries) {
    m_list->clear();
    m_list->addItems(entries);
    m_modified = false;
}

void CommandListPanel::discardList() {
    m_list->clear();
    m_modified = false;
}

// -1 when nothing is selected; every menu action checks for this.
int CommandListPanel::selectedRow() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

// A take and insert pair: with row 2 and delta -1 the item goes to row 1. Moves past either end
// are ignored. The moved item is selected again so repeated moves keep going.
void CommandListPanel::moveSelected(int delta) {
    const int row = selectedRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= m_list->count()) {
        return;
    }
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentItem(item);
}

// The copy is inserted directly below and selected, and the insertion marks the list modified.
void CommandListPanel::duplicateSelected() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    m_list->insertItem(row + 1, m_list->item(row)->text());
    m_list->setCurrentRow(row + 1);
}

// Only delay entries become editable, and only for this one edit; both onItemChanged() and the
// closeEditor handler remove the flag again.
void CommandListPanel::editSelectedDelay() {
    const int row = selectedRow();
    if (row < 0 || classifyEntry(m_list->item(row)->text()) != EntryKind::Delay) {
        return;
    }
    QListWidgetItem* item = m_list->item(row);
    // Noted after the flag: a change of flags is reported as a change of the item too.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_editedDelay = item;
    m_list->editItem(item);
}

// setFlags(), setBackground() and setText() all emit itemChanged. Because m_editedDelay is cleared
// before this method changes anything, those emissions return at the first check.
void CommandListPanel::onItemChanged(QListWidgetItem* item) {
    if (item != m_editedDelay) {
        return;
    }
    m_editedDelay = nullptr;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // Typed with or without its tag, the delay keeps Text20's limits.
    QString delay = item->text().trimmed();
    if (classifyEntry(delay) == EntryKind::Delay) {
        // Drops the first six characters, then the surrounding spaces, so only the number is left
        // for limiting.
        delay = delay.mid(6).trimmed();
    }
    // When limitDelayText() rejects the text, the entry is rebuilt from the text exactly as typed.
    item->setText(delayEntry(limitDelayText(delay).value_or(delay)));
}

// The entry is always added. Returning false tells perform() not to send. In record-only mode the
// notice is reported only once, until the checkbox is toggled.
bool CommandListPanel::record(const QString& entry) {
    m_list->addItem(entry);
    if (!m_recordOnly->isChecked()) {
        return true;
    }
    if (!m_recordOnlySaid) {
        m_recordOnlySaid = true;
        m_report(tr("只录入不发送：命令已加入列表，未发送"));
    }
    return false;
}

// Width is fixed at kDelayBoxWidth. Height is the smaller of the label's height and the box's
// hint, and the box is centred vertically at the label's blank offset.
void CommandListPanel::placeDelayBox() {
    const QRect label = m_delayLabel->geometry();
    const int height = qMin(label.height(), m_delayBox->sizeHint().height());
    m_delayBox->setGeometry(label.x() + m_delayLabel->blankStart(),
                            label.y() + (label.height() - height) / 2, kDelayBoxWidth, height);
}

// Returning true stops right-button presses, releases and double clicks from reaching the
// viewport; every other event goes on to the base class.
bool CommandListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_delayLabel &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeDelayBox();
    } else if (watched == m_list->viewport()) {
        // The right button opens the menu without touching the selection.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// With 3 entries and row 2 selected, move down is disabled because 2 < 2 fails. Expectations can
// be edited only on hex entries and delays only on delay entries.
void CommandListPanel::showMenu(const QPoint& pos) {
    const int row = selectedRow();
    m_moveUp->setEnabled(row > 0);
    m_moveDown->setEnabled(row >= 0 && row < m_list->count() - 1);
    m_duplicate->setEnabled(row >= 0);
    m_editDelay->setEnabled(row >= 0 &&
                            classifyEntry(m_list->item(row)->text()) == EntryKind::Delay);
    m_editExpectation->setEnabled(row >= 0 &&
                                  classifyEntry(m_list->item(row)->text()) == EntryKind::Hex);
    m_menu->popup(m_list->viewport()->mapToGlobal(pos));
}

// Text that limitDelayText() rejects is left in the box unchanged.
void CommandListPanel::limitDelayBox() {
    if (const std::optional<QString> limited = limitDelayText(m_delayBox->text())) {
        m_delayBox->setText(*limited);
    }
}

void CommandListPanel::showRunCaption() {
    m_runButton->setText(uiText(m_run->isChecked() ? QT_TRANSLATE_NOOP("Workbench", "停止")
                                                   : QT_TRANSLATE_NOOP("Workbench", "运行")));
}

// With m_rounds at 0 (endless), no total is shown. The pass and fail tally is added once any check
// has settled.
void CommandListPanel::showRunStatus() {
    const QString elapsed = elapsedText(m_elapsed.elapsed());
    m_runStatus->setText((m_rounds > 0
                              ? tr("第 %1/%2 轮，已运行 %3").arg(m_round).arg(m_rounds).arg(elapsed)
                              : tr("第 %1 轮，已运行 %2").arg(m_round).arg(elapsed)) +
                         tallyText());
}

// -1 clears every background. Any other row clears only the previous mark, if that row still
// exists. A row outside the list is stored as -1, so nothing is marked.
void CommandListPanel::highlight(int row) {
    if (row < 0) {
        // Entries may have moved while the run went on: no mark stays behind.
        for (int i = 0; i < m_list->count(); ++i) {
            m_list->item(i)->setBackground(QBrush());
        }
    } else if (m_highlighted >= 0 && m_highlighted < m_list->count()) {
        m_list->item(m_highlighted)->setBackground(QBrush());
    }
    m_highlighted = row >= 0 && row < m_list->count() ? row : -1;
    if (m_highlighted >= 0) {
        QListWidgetItem* item = m_list->item(m_highlighted);
        item->setBackground(kRunningEntry);
        m_list->scrollToItem(item);
    }
}

void CommandListPanel::onRunToggled(bool on) {
    if (!on) {
        // A start refused never ran and has nothing queued.
        const bool wasRunning = !m_gapBox->isEnabled();
        m_pacer.stop();
        m_waitingForRoom = false;
        m_unwritten.clear();
        m_gapBox->setEnabled(true);
        m_loops->setEnabled(true);
        if (!wasRunning) {
            return;
        }
        m_statusTimer.stop();
        m_runStatus->hide();
        highlight(-1);
        // A run that completed its rounds keeps its pending checks. settle() reports the final
        // tally when the last one resolves.
        if (m_finished) {
            // What went out is still answered: the checks wait for it.
            m_finished = false;
            m_report(tr("命令列表已运行完 %1 轮，用时 %2")
                         .arg(m_rounds)
                         .arg(elapsedText(m_elapsed.elapsed())) +
                     tallyText());
        } else {
            // A stopped run drops frames still queued in the session. Pending records are removed
            // from the back, so the record indexes held by earlier checks stay valid.
            m_session.dropQueued();
            // A stopped run checks no more: what it still waited for is no part of it.
            for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it) {
                if (it->record >= 0) {
                    m_records.remove(it->record);
                }
            }
            m_pending.clear();
            m_checkTimer.stop();
            if (m_tally.passed + m_tally.failed > 0) {
                m_report(tr("命令列表已停止") + tallyText());
            }
        }
        m_saveReport->setEnabled(!m_records.isEmpty() && m_pending.isEmpty());
        return;
    }
    // A lost port waiting to reconnect holds the run instead.
    if (!m_session.port().isOpen() && !m_session.isAway()) {
        m_report(tr("串口未打开，命令列表未运行：请先打开串口"));
        m_run->setChecked(false);
        return;
    }
    // An invalid gap refuses the start, then the text is selected so the user can correct it.
    const std::optional<int> gap = gapFromText(m_gapBox->text());
    if (!gap) {
        m_report(
            tr("间隔“%1”无效：隔须为1到65535之间的整数毫秒，命令未执行").arg(m_gapBox->text()));
        m_run->setChecked(false);
        m_gapBox->setFocus();
        m_gapBox->selectAll();
        return;
    }
    // Each start resets the step index, the unwritten and pending queues, records, tally and
    // verdict colours, so a report covers one run only.
    m_state.ListStepIndex = 0;
    m_unwritten.clear();
    m_pending.clear();
    m_checkTimer.stop();
    m_records.clear();
    m_tally = {};
    m_saveReport->setEnabled(false);
    for (int row = 0; row < m_list->count(); ++row) {
        m_list->item(row)->setData(Qt::ForegroundRole, QVariant());
        m_list->item(row)->setToolTip(QString());
    }
    m_gapBox->setEnabled(false);
    m_loops->setEnabled(false);
    m_gap = *gap;
    m_round = 1;
    m_rounds = m_loops->value();
    m_finished = false;
    m_elapsed.start();
    showRunStatus();
    m_runStatus->show();
    m_statusTimer.start();
    // The first tick comes one gap after the start, not at once.
    m_pacer.start(msToNs(m_gap));
}

// Resumes only if the run is still on; a stop while it waited has already cleared
// m_waitingForRoom.
void CommandListPanel::roomAvailable() {
    if (m_waitingForRoom && m_run->isChecked()) {
        m_waitingForRoom = false;
        onTick(true);
    }
}

void CommandListPanel::onFrameWritten(const QByteArray& frame) {
    // Frames reach the driver in the order they were handed over; one that never will (a
    // frame PLC mode could not map, one a stop dropped) is passed by a later one.
    for (qsizetype i = 0; i < m_unwritten.size(); ++i) {
        // Frames are matched by byte equality, and the first match wins. With A, B and C
        // unwritten, writing B removes A and B. A frame not found changes nothing.
        if (m_unwritten[i].frame == frame) {
            m_unwritten.remove(0, i + 1);
            return;
        }
    }
}

void CommandListPanel::onPortLost() {
    // The session dropped what had not reached the driver: those entries are due again.
    if (!m_unwritten.isEmpty() && m_run->isChecked()) {
        // The run continues from the first unwritten entry, so those entries are sent again once
        // the port returns.
        m_state.ListStepIndex = m_unwritten.first().index;
    }
    m_unwritten.clear();
}

void CommandListPanel::onTick(bool resumed) {
    // No entry is skipped: with no room towards the line the run holds here until there is.
    if (!m_session.hasRoom()) {
        m_pacer.stop();
        m_waitingForRoom = true;
        return;
    }
    // The index is taken before stepCommandList() advances it. The unwritten note, the reply check
    // and the highlight all refer to the entry just stepped.
    const qint16 index = m_state.ListStepIndex;
    const ListStep step = stepCommandList(
        m_list->count(), [this](qsizetype row) { return m_list->item(int(row))->text(); },
        m_state.ListStepIndex, m_gap);
    m_state.ListStepIndex = step.nextIndex;
    // The next deadline follows from this one, set before the frame goes out, so neither
    // writing and logging it nor a late wake-up lengthens the gaps. An interval of 0 ends the
    // ticks until the next start.
    // A run that held for room goes on from now: its old deadline is gone.
    if (step.interval > 0 && resumed) {
        m_pacer.start(msToNs(step.interval));
    } else if (step.interval > 0) {
        m_pacer.next(msToNs(step.interval));
    } else {
        m_pacer.stop();
    }
    // A step with an empty frame sends nothing, while its interval has already set the next
    // deadline.
    if (!step.frame.isEmpty()) {
        const Frame frame = m_session.readOutgoing(step.frame);
        // Noted first: the port may report the frame written from inside sendNow().
        m_unwritten.append({index, step.frame});
        // Written inside this tick: left to the port's next pass of the event loop, a repaint
        // due at the same moment would go first and lengthen the gap.
        m_session.sendNow(frame);
        expectReply(index, frame);
    }
    // Only a real entry at a valid index is highlighted and counted towards finishing a round.
    const bool processed = index >= 0 && index < m_list->count() &&
                           classifyEntry(m_list->item(index)->text()) != EntryKind::Empty;
    if (!processed) {
        return;
    }
    highlight(index);
    // A next index of 0 means the list wrapped, so a round is complete. With 3 rounds, the wrap
    // during round 3 sets m_finished and unchecks the run.
    if (step.nextIndex != 0) {
        return;
    }
    if (m_rounds > 0 && m_round >= m_rounds) {
        m_finished = true;
        m_run->setChecked(false);
        return;
    }
    ++m_round;
    showRunStatus();
}

void CommandListPanel::onOpenClicked() {
    const QString name =
        m_askFileName(Dialog::Open, uiText(kOpenFile), tr("txt文件(*.txt);;所有文件(*.*)"));
    if (name.isEmpty()) {
        return;
    }
    // The folder is remembered even when the chosen file then turns out not to exist.
    m_folder = QFileInfo(name).absolutePath();
    if (!FileExists(name)) {
        QMessageBox::information(&m_frame, uiText(kOpenFile), tr("文件名无效,请重新打开!"));
        return;
    }
    const LoadedCommandFile loaded = LoadCommandFile(name);
    if (!loaded.problem.isEmpty()) {
        // The list the user has stays when the file cannot be read.
        m_report(loaded.problem);
        return;
    }
    setEntries(loaded.entries);
}

// Returns true only when the file was written. Cancelling the dialog, declining to overwrite, or a
// write problem returns false and leaves the list marked as modified.
bool CommandListPanel::saveList() {
    const QString name =
        m_askFileName(Dialog::Save, tr("保存文件"), tr("TXT文件(*.TXT);;所有文件(*.*)"));
    if (name.isEmpty()) {
        return false;
    }
    m_folder = QFileInfo(name).absolutePath();
    if (FileExists(name) &&
        QMessageBox::question(&m_frame, tr("文件保存"), tr("是否覆盖文件？"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return false;
    }
    const QString problem = SaveCommandFile(name, entries());
    if (!problem.isEmpty()) {
        m_report(problem);
        return false;
    }
    m_modified = false;
    return true;
}

void CommandListPanel::editSelectedExpectation() {
    const int row = selectedRow();
    if (row < 0 || classifyEntry(m_list->item(row)->text()) != EntryKind::Hex) {
        return;
    }
    // The expectation of a hex entry is the entry directly below it, if that entry is an
    // expectation line.
    QListWidgetItem* line =
        row + 1 < m_list->count() && isExpectationEntry(m_list->item(row + 1)->text())
            ? m_list->item(row + 1)
            : nullptr;
    const QString current = line ? line->text().mid(QStringLiteral("Expect:").size()) : QString();
    const std::optional<QString> answer = m_askExpectation(current);
    if (!answer) {
        return;
    }
    const QString typed = answer->trimmed();
    if (typed.isEmpty()) {
        // An empty answer removes the existing line; when there is none, deleting a null pointer
        // does nothing.
        delete line;
        return;
    }
    const std::optional<ReadExpectation> read = readExpectation(QStringLiteral("Expect:") + typed);
    if (!read->expectation) {
        // The entry keeps what it had.
        m_report(read->problem);
        return;
    }
    // The parsed expectation is written back in its normal form, replacing the old line or
    // inserted below the entry.
    const QString text = expectationEntry(*read->expectation);
    if (line) {
        line->setText(text);
    } else {
        m_list->insertItem(row + 1, text);
    }
}

// No check is made when the entry has no expectation, the frame has no address, or PLC mode is on.
// Checks made after kMaxRecords records still count in the tally but carry no record.
void CommandListPanel::expectReply(qint16 index, const Frame& frame) {
    std::optional<ReadExpectation> expectation = expectationAfter(
        m_list->count(), [this](qsizetype row) { return m_list->item(int(row))->text(); }, index);
    const Addressee asked = addresseeOf(frame);
    // Register replies of PLC mode carry no command to match: only the drivers' own are checked.
    if (!expectation || !asked.address || m_session.settings().plcMode) {
        return;
    }
    PendingCheck check;
    check.entry = index;
    check.address = *asked.address;
    check.code = *asked.code;
    check.replyExpected = asked.answers;
    check.expectation = std::move(expectation);
    // Every check waits kReplyWaitMs from the moment it is queued, so m_pending stays ordered by
    // due time.
    check.dueNs = m_checkClock.nsecsElapsed() + msToNs(kReplyWaitMs);
    if (m_records.size() < kMaxRecords) {
        EntryRecord record;
        record.entry = index;
        record.loop = m_round;
        record.request = FormatHexPairs(frame.bytes).trimmed();
        record.expectation = m_list->item(index + 1)->text();
        record.sentAt = QDateTime::currentDateTime();
        check.record = m_records.size();
        m_records.append(record);
    }
    m_pending.append(std::move(check));
    if (!m_checkTimer.isActive()) {
        armCheckTimeout();
    }
}

void CommandListPanel::armCheckTimeout() {
    if (m_pending.isEmpty()) {
        m_checkTimer.stop();
        return;
    }
    // All wait as long: the oldest is due first.
    const qint64 leftNs = m_pending.constFirst().dueNs - m_checkClock.nsecsElapsed();
    // Rounds up to whole milliseconds so the timer never fires early: 1,500,000 ns left gives 2
    // ms, and an overdue check gives 0.
    m_checkTimer.start(int(qMax<qint64>(0, (leftNs + 999'999) / 1'000'000)));
}

void CommandListPanel::onReply(const Frame& frame) {
    // Its checksum was checked once, where it was gathered.
    if (m_pending.isEmpty() || frame.check != FrameCheck::Right || !frame.request) {
        return;
    }
    const std::optional<QByteArray>& reply = frame.request;
    // The first pending check whose address and code the reply answers is settled. A reply that
    // matches none leaves every check waiting.
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (answers(*reply, m_pending[i].address, m_pending[i].code)) {
            settle(i, reply, frame.bytes);
            armCheckTimeout();
            return;
        }
    }
}

void CommandListPanel::onCheckTimeout() {
    const qint64 now = m_checkClock.nsecsElapsed();
    // Every overdue check is settled in order with no reply, so judgeReply() judges it as
    // unanswered.
    while (!m_pending.isEmpty() && m_pending.constFirst().dueNs <= now) {
        settle(0, std::nullopt, {});
    }
    armCheckTimeout();
}

void CommandListPanel::settle(qsizetype pending, const std::optional<QByteArray>& reply,
                              const QByteArray& chunk) {
    // The check is removed before anything else, so the m_pending.isEmpty() tests below already
    // see it gone.
    const PendingCheck check = m_pending.takeAt(pending);
    const Verdict verdict = judgeReply(check.expectation, check.code, check.replyExpected, reply);
    ++(verdict.passed ? m_tally.passed : m_tally.failed);
    if (check.record >= 0) {
        EntryRecord& record = m_records[check.record];
        record.reply = reply ? FormatHexPairs(chunk).trimmed() : QString();
        record.value = verdict.value;
        record.passed = verdict.passed;
        record.reason = verdict.reason;
        // The reply time is measured on the wall clock from sentAt, so it includes any time the
        // check waited before settling.
        record.ms = double(QDateTime::currentDateTime().toMSecsSinceEpoch() -
                           record.sentAt.toMSecsSinceEpoch());
    }
    showVerdict(check.entry, verdict);
    if (m_run->isChecked()) {
        showRunStatus();
    } else {
        m_saveReport->setEnabled(!m_records.isEmpty() && m_pending.isEmpty());
        if (m_pending.isEmpty()) {
            // The run ended before its last replies came: their count is said now.
            m_report(tr("命令列表检查完毕") + tallyText());
        }
    }
    // Unchecking the run goes through onRunToggled()'s stop path, which drops the remaining
    // pending checks and their records.
    if (!verdict.passed && m_stopOnFailure->isChecked() && m_run->isChecked()) {
        m_report(tr("第 %1 条未通过：%2，命令列表已停止").arg(check.entry + 1).arg(verdict.reason));
        m_run->setChecked(false);
    }
}

void CommandListPanel::showVerdict(int row, const Verdict& verdict) {
    // An entry index outside the list, for example after rows were deleted during the run, marks
    // nothing.
    if (row < 0 || row >= m_list->count()) {
        return;
    }
    QListWidgetItem* item = m_list->item(row);
    item->setForeground(verdict.passed ? kPassedEntry : kFailedEntry);
    item->setToolTip(verdict.passed ? tr("通过") : tr("失败：%1").arg(verdict.reason));
}

QString CommandListPanel::tallyText() const {
    // Empty until at least one check has settled, so messages about runs without checks carry no
    // counts.
    if (m_tally.passed + m_tally.failed == 0) {
        return {};
    }
    return tr("，通过 %1，失败 %2").arg(m_tally.passed).arg(m_tally.failed);
}

bool CommandListPanel::saveReport() {
    const QString name =
        m_askFileName(Dialog::Save, tr("保存运行报告"), tr("CSV 文件(*.csv);;HTML 网页(*.html)"));
    if (name.isEmpty()) {
        return false;
    }
    m_folder = QFileInfo(name).absolutePath();
    if (FileExists(name) &&
        QMessageBox::question(&m_frame, tr("文件保存"), tr("是否覆盖文件？"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return false;
    }
    // .html and .htm in any case give the HTML report; any other suffix, or none, gives CSV.
    const QString suffix = QFileInfo(name).suffix().toLower();
    const QByteArray bytes = suffix == u"html" || suffix == u"htm"
                                 ? htmlReport(tr("命令列表运行报告"), m_records)
                                 : csvReport(m_records);
    const QString problem = writeReportFile(name, bytes);
    if (!problem.isEmpty()) {
        m_report(problem);
        return false;
    }
    return true;
}

} // namespace torvane
