// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/FormState.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <span>

// Every command button of the panels, as data: what it sends and how it is built.

namespace torvane {

enum class DataShape {
    None,         // no data
    HexByte,      // one byte, `source` read as hex
    Constant,     // one byte, `constant`
    BaudCode,     // one byte, code of `source`'s exact text in the line-speed table
    CanRateCode,  // one byte, position of `source`'s exact text in the CAN rate table
    Int32,        // four bytes, signed, most significant first
    Direction24,  // direction byte from `source` (decimal), low 24 bits of `source2`
    InputNumber,  // one byte, input number from the five binary digits of `source`
    IoDownload,   // input number of `source`, then the bytes typed in `source2`
    CanHex,       // up to five bytes typed in hex in `source`
    LastChr,      // toggled option state, then `source` as a byte (never refuses)
    OutputK1,     // K1 toggled, then both output states
    OutputK2,     // K2 toggled, then both output states
    RegisterBase, // the PLC register base, signed 32-bit, 0..65503
};

enum Honours : unsigned { HonoursNone = 0, HonoursRecord = 1, HonoursCapture = 2 };

struct CommandRow {
    const char* button;
    const char* caption; // a marked source: the panels show it
    quint8 code;
    DataShape shape;
    const char* source;  // control read for the data, or nullptr
    const char* source2; // second control, or nullptr
    quint8 constant;
    unsigned honours;
    bool addressZero; // the address query always goes to 0x00
    // The box the reply's value goes to, or nullptr.
    const char* result = nullptr;
    // Spoken names (marked sources) where a caption alone does not tell the control apart.
    const char* spokenName = nullptr; // of the button
    const char* sourceSpokenName = nullptr;
    const char* resultSpokenName = nullptr;

    constexpr CommandRow fills(const char* box, const char* spoken = nullptr) const {
        CommandRow row = *this;
        row.result = box;
        row.resultSpokenName = spoken;
        return row;
    }
    constexpr CommandRow spoken(const char* name) const {
        CommandRow row = *this;
        row.spokenName = name;
        return row;
    }
    constexpr CommandRow sourceSpoken(const char* name) const {
        CommandRow row = *this;
        row.sourceSpokenName = name;
        return row;
    }
};

enum class CompanionFlag { Record, Capture };

struct CompanionRow {
    const char* companion;
    CompanionFlag flag;
    const char* action;
};

std::span<const CommandRow> commandCatalogue();
std::span<const CompanionRow> companionButtons();
const CommandRow* findButton(const QString& button);
// The caption of a catalogue button (a marked source); the button must be in the catalogue.
const char* captionOf(const char* button);
// The record or capture companion of an action button; null where it has none.
const char* companionOf(const char* action, CompanionFlag flag);

// Reads the current text of a control by its name ("" for a control that does not exist).
using ControlText = std::function<QString(const char* control)>;

// A value that does not fit its field: the control to highlight and what the user must know.
struct FieldProblem {
    QString control;
    QString message;
};

// The device address typed in the address box (`Text23`), hex. Address 00 reaches every
// drive on the bus, so it is taken only from a text of zeros: a text with nothing readable
// ("", blanks, "-0", "0x10") is refused like an address that does not fit.
struct AddressReading {
    std::optional<quint8> address;
    FieldProblem problem; // when there is no address
};
AddressReading readDeviceAddress(QStringView text);

struct BuildResult {
    enum Kind {
        Built,      // frame ready for capture, recording and sending
        Refused,    // a field does not fit: nothing is built
        Stopped,    // nothing to send (an empty box); companion flags keep their values
        OutOfRange, // register base outside 0..65503
    };
    Kind kind = Built;
    QByteArray frame;
    FieldProblem problem;
};

// Builds and frames the request of one catalogue row from the controls' texts. The mode is
// read from Combo7 unless the command is always RTU. Toggles K1/K2 and LastChr state as the
// buttons do (only when the request is built).
BuildResult buildCommand(const CommandRow& row, const ControlText& text, FormState& state);

// Line-speed code sent by the baud-rate change for the exact text (0 when not in the table).
quint8 baudRateCode(const QString& text);
// CAN rate code 1..18 for the exact text (0 when not in the table).
quint8 canRateCode(const QString& text);
// Input number from five binary digits IN5..IN1; anything but "1" counts as 0.
quint8 inputNumber(const QString& text);

} // namespace torvane
