// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/FormState.h"
#include "tools/RawFrames.h"

#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace torvane {

class LinkSession;

// The raw frame tools below the logs: send typed hex as it is or framed with CRC or LRC, send
// a text, turn a text into hex, show the CRC of typed bytes in either byte order.
class RawToolsPanel : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Appends an entry to the command list; false when its bytes must not be sent too.
        std::function<bool(const QString& entry)> record;
        std::function<void()> plcModeOff; // unticks the PLC mode
        std::function<void(const QString& message)> report;
    };

    // Builds the three rows into `host`; the frames go to `session`. The ">" companions are
    // wired by the catalogue.
    RawToolsPanel(QWidget& host, FormState& state, LinkSession& session, Hooks hooks);

private:
    void sendHex(RawFraming framing);
    void sendString();
    void convertToHex();
    void showCrc(bool highFirst);

    FormState& m_state;
    LinkSession& m_session;
    Hooks m_hooks;
    QLineEdit* m_text = nullptr;     // Text5
    QLineEdit* m_hex = nullptr;      // Text1
    QLineEdit* m_crcFirst = nullptr; // Text2
    QLineEdit* m_crcSecond = nullptr;
};

} // namespace torvane
