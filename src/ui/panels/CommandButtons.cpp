// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panels/CommandButtons.h"

#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "ui/Language.h"
#include "ui/panels/CommandListPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QWidget>

namespace torvane {

namespace {

// Pale red background that highlight() puts on the control a refused command names; the control's
// first edit removes it again.
const char* const kProblemStyle = "background-color: rgb(255, 200, 200);";

} // namespace

// Making the window the parent ties this object's lifetime to the window, and every lambda below
// uses `this` as its context, so those connections end when this object is destroyed.
CommandButtons::CommandButtons(QWidget& window, FormState& state, LinkSession& session,
                               Report report)
    : QObject(&window), m_window(window), m_state(state), m_session(session),
      m_report(std::move(report)) {}

// Buttons are looked up by object name, and any name the window lacks is skipped without a report.
// A second call would connect every button again, and each click would then perform its row twice.
void CommandButtons::connectButtons() {
    // Each toggle's caption names what its next click does, in the window's language.
    for (const char* name : {"Command109", "Command110", "Command78"}) {
        if (auto* button = m_window.findChild<QAbstractButton*>(QLatin1String(name))) {
            bindText(button, [this] { showToggleCaptions(); });
        }
    }
    for (const CommandRow& row : commandCatalogue()) {
        auto* button = m_window.findChild<QAbstractButton*>(QLatin1String(row.button));
        if (button != nullptr) {
            // The row is captured by reference, so the catalogue entry must stay alive as long as
            // the button's connection does.
            connect(button, &QAbstractButton::clicked, this, [this, &row] { perform(row); });
        }
    }
    for (const CompanionRow& companion : companionButtons()) {
        auto* button = m_window.findChild<QAbstractButton*>(QLatin1String(companion.companion));
        if (button == nullptr) {
            continue;
        }
        // A companion sets its one-shot flag before it runs its action. perform() reads the flag
        // and clears it, so the action's frame is recorded into the list or captured into Text31
        // on that click only.
        connect(button, &QAbstractButton::clicked, this, [this, &companion] {
            if (companion.flag == CompanionFlag::Record) {
                m_state.RecordToList = true;
            } else {
                m_state.CaptureToIoCommand = true;
            }
            // An action named in the catalogue is performed directly. Otherwise the action is
            // another button in the window, and clicking it lets that button's own handler see the
            // flag just set.
            if (const CommandRow* row = findButton(QLatin1String(companion.action))) {
                perform(*row);
            } else if (auto* action =
                           m_window.findChild<QAbstractButton*>(QLatin1String(companion.action))) {
                action->click();
            }
        });
    }
}

// A missing control, or one that is neither a line edit nor a combo box, gives empty text, so the
// builder sees a blank value.
QString CommandButtons::controlText(const char* name) const {
    QWidget* control = m_window.findChild<QWidget*>(QLatin1String(name));
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText();
    }
    return {};
}

void CommandButtons::setPlcMode(bool on) {
    if (auto* check = m_window.findChild<QCheckBox*>(QStringLiteral("Check2"))) {
        check->setChecked(on);
    }
}

// Leave keeps whatever PLC selection the window already has. Read and Write check radio Option3 or
// Option4. Off unchecks Check2.
void CommandButtons::selectPlcOption(PlcRule rule) {
    switch (rule) {
    case PlcRule::Leave:
        break;
    case PlcRule::Read:
    case PlcRule::Write: {
        const QString name =
            rule == PlcRule::Read ? QStringLiteral("Option3") : QStringLiteral("Option4");
        if (auto* radio = m_window.findChild<QRadioButton*>(name)) {
            radio->setChecked(true);
        }
        break;
    }
    case PlcRule::Off:
        setPlcMode(false);
        break;
    }
}

// Does nothing when no widget has that name. Only line edits and combo boxes get a one-shot
// connection that clears the mark; any other widget keeps its colour until something else resets
// it.
void CommandButtons::highlight(const QString& control) {
    QWidget* widget = m_window.findChild<QWidget*>(control);
    if (widget == nullptr) {
        return;
    }
    widget->setStyleSheet(QString::fromLatin1(kProblemStyle));
    widget->setFocus();
    // The mark stays until the user edits the field.
    auto clear = [widget] { widget->setStyleSheet(QString()); };
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textEdited, widget, clear, Qt::SingleShotConnection);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        connect(combo, &QComboBox::currentTextChanged, widget, clear, Qt::SingleShotConnection);
    }
}

// Refused clears both companion flags, so the next plain click is not captured or recorded;
// OutOfRange clears only the record flag. In both cases nothing is framed or sent.
void CommandButtons::perform(const CommandRow& row) {
    const BuildResult built = buildCommand(
        row, [this](const char* name) { return controlText(name); }, m_state);
    selectPlcOption(built.command->plc);
    switch (built.kind) {
    case BuildResult::Built:
        break;
    case BuildResult::Stopped:
        return;
    case BuildResult::Refused:
        m_state.RecordToList = false;
        m_state.CaptureToIoCommand = false;
        m_report(built.problem.message);
        highlight(built.problem.control);
        return;
    case BuildResult::OutOfRange:
        m_state.RecordToList = false;
        QMessageBox::warning(&m_window, tr("系统提示"), tr("偏移地址超出范围,请设置0-65500之间"));
        return;
    }

    // The frame is built once, and the same bytes serve capture, recording and sending.
    const Frame frame = m_session.framed(built.request);
    const QByteArray& bytes = frame.bytes;
    // A capture writes part of the frame as hex into Text31 and returns. Nothing is sent and
    // afterSend() does not run.
    if ((row.honours & HonoursCapture) && m_state.CaptureToIoCommand) {
        m_state.CaptureToIoCommand = false;
        if (auto* box = m_window.findChild<QLineEdit*>(QStringLiteral("Text31"))) {
            box->setText(FormatHexPairs(bytes, 1, bytes.size() - 3));
        }
        return;
    }
    // When no CommandListPanel is found, the frame is still sent. When record() returns true, the
    // entry is both listed and sent.
    if ((row.honours & HonoursRecord) && m_state.RecordToList) {
        m_state.RecordToList = false;
        auto* list = m_window.findChild<CommandListPanel*>(QStringLiteral("CommandListPanel"));
        if (list != nullptr && !list->record(FormatHexPairs(bytes))) {
            // Recorded only: nothing went out, but a toggle's caption follows its state.
            showToggleCaptions();
            return;
        }
    }
    m_session.sendNow(frame);
    afterSend(row);
}

// Each caption is picked from its state flag, so the text changes whenever that flag flips.
void CommandButtons::showToggleCaptions() {
    auto caption = [this](const char* name, const QString& text) {
        if (auto* button = m_window.findChild<QAbstractButton*>(QLatin1String(name))) {
            button->setText(text);
        }
    };
    caption("Command109", uiText(m_state.K1State ? QT_TRANSLATE_NOOP("Workbench", "K1关")
                                                 : QT_TRANSLATE_NOOP("Workbench", "K1开")));
    caption("Command110", uiText(m_state.K2State ? QT_TRANSLATE_NOOP("Workbench", "K2关")
                                                 : QT_TRANSLATE_NOOP("Workbench", "K2开")));
    // The option names stay as they are in every language.
    caption("Command78",
            m_state.LastChrState ? QStringLiteral("NoLast") : QStringLiteral("LastChr"));
}

// Rows for K1, K2 and LastChr refresh all three captions from m_state. A RegisterBase row turns
// PLC mode on by checking Check2. Other shapes leave the window unchanged.
void CommandButtons::afterSend(const CommandRow& row) {
    switch (row.shape) {
    case DataShape::OutputK1:
    case DataShape::OutputK2:
    case DataShape::LastChr:
        showToggleCaptions();
        break;
    case DataShape::RegisterBase:
        setPlcMode(true);
        break;
    default:
        break;
    }
}

} // namespace torvane
