// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panels/RawToolsPanel.h"

#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "ui/Language.h"
#include "ui/widgets/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvane {

namespace {

// The column beside the logs is narrow: buttons are only as wide as their captions, in every
// language. `caption`: a marked source, or a text that is never translated.
QPushButton* compactButton(const QString& name, const char* caption,
                           const char* spokenName = nullptr) {
    QPushButton* button = makeButton(name, caption, spokenName);
    // The width is set again each time the caption is rebound, so after a language change the
    // button is still its caption's width plus 6 pixels.
    bindText(button, [button] {
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 6);
    });
    return button;
}

QPushButton* companionButton(const QString& name, const char* spokenName) {
    // Only the caption, tooltip and spoken name are set here; clicks on these ">" buttons are not
    // connected in this panel.
    QPushButton* button = compactButton(name, ">", spokenName);
    bindToolTip(button, QT_TRANSLATE_NOOP("Workbench", "添加高级命令"));
    return button;
}

// Each call appends a new horizontal row, with 2 pixels between its widgets, below the rows
// already in `column`.
QHBoxLayout* row(QVBoxLayout* column) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(2);
    column->addLayout(layout);
    return layout;
}

} // namespace

RawToolsPanel::RawToolsPanel(QWidget& host, FormState& state, LinkSession& session, Hooks hooks)
    : QObject(&host), m_state(state), m_session(session), m_hooks(std::move(hooks)) {
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    QHBoxLayout* first = row(column);
    QLabel* textLabel =
        makeLabel(QStringLiteral("Label4"), QT_TRANSLATE_NOOP("Workbench", "字符串："));
    m_text = makeEdit(QStringLiteral("Text5"), QString());
    // Both boxes share the kMaxToolText limit, which bounds what the raw tools are given to
    // convert or send.
    m_text->setMaxLength(int(kMaxToolText));
    labelFor(textLabel, m_text);
    QPushButton* sendString =
        compactButton(QStringLiteral("Command37"), QT_TRANSLATE_NOOP("Workbench", "发字符串"));
    QPushButton* toHex =
        compactButton(QStringLiteral("Command5"), QT_TRANSLATE_NOOP("Workbench", "转16进制"));
    first->addWidget(textLabel);
    first->addWidget(m_text, 1);
    first->addWidget(sendString);
    first->addWidget(toHex);

    QHBoxLayout* second = row(column);
    QLabel* hexLabel =
        makeLabel(QStringLiteral("Label3"), QT_TRANSLATE_NOOP("Workbench", "16进制："));
    m_hex = makeEdit(QStringLiteral("Text1"), QString());
    m_hex->setMaxLength(int(kMaxToolText));
    labelFor(hexLabel, m_hex);
    QPushButton* sendHex =
        compactButton(QStringLiteral("Command1"), QT_TRANSLATE_NOOP("Workbench", "发16进制"));
    second->addWidget(hexLabel);
    second->addWidget(m_hex, 1);
    second->addWidget(sendHex);
    second->addWidget(companionButton(QStringLiteral("Command79"),
                                      QT_TRANSLATE_NOOP("Workbench", "记录并发16进制")));

    QHBoxLayout* third = row(column);
    third->setSpacing(1);
    // The CRC captions are plain text and stay the same in every language.
    QPushButton* crcLowHigh = compactButton(QStringLiteral("Command8"), "CRC-L/H");
    QPushButton* crcHighLow = compactButton(QStringLiteral("Command2"), "CRC-H/L");
    m_crcFirst = makeEdit(QStringLiteral("Text2"), QString());
    bindSpokenName(m_crcFirst, QT_TRANSLATE_NOOP("Workbench", "CRC第一字节"));
    m_crcSecond = makeEdit(QStringLiteral("Text3"), QString());
    bindSpokenName(m_crcSecond, QT_TRANSLATE_NOOP("Workbench", "CRC第二字节"));
    for (QLineEdit* box : {m_crcFirst, m_crcSecond}) {
        // Each CRC box is just wide enough for two hex digits plus 6 pixels, since each shows a
        // single byte.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("DD")) + 6);
    }
    QPushButton* sendAsc =
        compactButton(QStringLiteral("Command10"), QT_TRANSLATE_NOOP("Workbench", "发送ASC"));
    QPushButton* sendRtu =
        compactButton(QStringLiteral("Command11"), QT_TRANSLATE_NOOP("Workbench", "发送RTU"));
    third->addWidget(crcLowHigh);
    third->addWidget(crcHighLow);
    third->addWidget(m_crcFirst);
    third->addWidget(m_crcSecond);
    // The stretch pushes the send buttons and their companions to the right edge, away from the
    // CRC boxes.
    third->addStretch(1);
    third->addWidget(sendAsc);
    third->addWidget(companionButton(QStringLiteral("Command77"),
                                     QT_TRANSLATE_NOOP("Workbench", "记录并发送ASC")));
    third->addWidget(sendRtu);
    third->addWidget(companionButton(QStringLiteral("Command80"),
                                     QT_TRANSLATE_NOOP("Workbench", "记录并发送RTU")));

    // The three hex sends differ only in framing: as typed, ASC or RTU; the two CRC buttons differ
    // only in byte order.
    connect(sendString, &QPushButton::clicked, this, &RawToolsPanel::sendString);
    connect(toHex, &QPushButton::clicked, this, &RawToolsPanel::convertToHex);
    connect(sendHex, &QPushButton::clicked, this, [this] { this->sendHex(RawFraming::AsTyped); });
    connect(sendAsc, &QPushButton::clicked, this, [this] { this->sendHex(RawFraming::Asc); });
    connect(sendRtu, &QPushButton::clicked, this, [this] { this->sendHex(RawFraming::Rtu); });
    connect(crcLowHigh, &QPushButton::clicked, this, [this] { showCrc(false); });
    connect(crcHighLow, &QPushButton::clicked, this, [this] { showCrc(true); });
}

// PLC mode is unticked before the hex is parsed, so even a send that is refused or empty leaves it
// off.
void RawToolsPanel::sendHex(RawFraming framing) {
    // Raw frames are never re-mapped.
    m_hooks.plcModeOff();
    const RawFrame raw = rawHexFrame(m_hex->text(), framing);
    if (!raw.problem.isEmpty()) {
        // A rejected frame clears the ">" flag, so the record request does not carry over to a
        // later action.
        m_state.RecordToList = false;
        m_hooks.report(raw.problem);
        return;
    }
    // With nothing typed, a ">" flag stays set for the next action.
    if (raw.frame.isEmpty()) {
        return;
    }
    // The entry recorded is the frame as hex pairs, after any framing, so it matches the bytes
    // sent.
    if (m_state.RecordToList) {
        m_state.RecordToList = false;
        // When the record hook returns false, the entry is kept in the list but nothing goes on
        // the line.
        if (!m_hooks.record(FormatHexPairs(raw.frame))) {
            return;
        }
    }
    m_session.sendNow(raw.frame);
}

void RawToolsPanel::sendString() {
    const QString text = m_text->text();
    // PLC mode goes off before the empty check, so clicking with an empty box still unticks it
    // while leaving any ">" flag set.
    m_hooks.plcModeOff();
    if (text.isEmpty()) {
        return;
    }
    const TextBytes frame = rawTextBytes(text);
    if (!frame.problem.isEmpty()) {
        m_state.RecordToList = false;
        m_hooks.report(frame.problem);
        return;
    }
    // A flag left set by a ">" whose action stopped early records the text itself.
    if (m_state.RecordToList) {
        m_state.RecordToList = false;
        // Unlike sendHex, the entry recorded is the typed text, not its bytes.
        if (!m_hooks.record(text)) {
            return;
        }
    }
    m_session.sendNow(frame.bytes);
}

void RawToolsPanel::convertToHex() {
    // On a problem the hex box is left as it was; otherwise its text is replaced.
    const HexText converted = rawTextToHex(m_text->text());
    if (!converted.problem.isEmpty()) {
        m_hooks.report(converted.problem);
        return;
    }
    m_hex->setText(converted.hex);
}

void RawToolsPanel::showCrc(bool highFirst) {
    // `highFirst` is false for CRC-L/H and true for CRC-H/L; an empty result returns without a
    // report and leaves both boxes as they were.
    const auto crc = rawCrcTexts(m_hex->text(), highFirst);
    if (!crc) {
        return;
    }
    // A reported problem also leaves the previous CRC bytes in place.
    if (!crc->problem.isEmpty()) {
        m_hooks.report(crc->problem);
        return;
    }
    m_crcFirst->setText(crc->first);
    m_crcSecond->setText(crc->second);
}

} // namespace torvane
