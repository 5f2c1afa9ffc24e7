// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/TypedRequest.h"
#include "tools/FormState.h"

#include <QString>

#include <functional>
#include <span>

// Every command button of the panels, as data: what it sends and how it is built.

namespace torvane {

enum Honours : unsigned { HonoursNone = 0, HonoursRecord = 1, HonoursCapture = 2 };

struct CommandRow {
    const char* button;
    const char* caption;
    quint8 code;
    DataShape shape;
    const char* source;  // control of the shape's first field, or nullptr
    const char* source2; // control of its second field, or nullptr
    quint8 constant;
    unsigned honours;
    bool addressZero; // the address query always goes to 0x00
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
// The record or capture companion of an action button; null where it has none.
const char* companionOf(const char* action, CompanionFlag flag);

// Reads the current text of a control by its name ("" for a control that does not exist).
using ControlText = std::function<QString(const char* control)>;

// A value that does not fit its field: the control to highlight and what the user must know.
struct FieldProblem {
    QString control;
    QString message;
};

// The device address typed in the address box (`Text23`), hex; the problem names the box.
AddressReading readDeviceAddress(QStringView text);

struct BuildResult {
    enum Kind {
        Built,      // request ready for capture, recording and sending
        Refused,    // a field does not fit: nothing is built
        Stopped,    // nothing to send (an empty box); companion flags keep their values
        OutOfRange, // register base outside 0..65503
    };
    Kind kind = Built;
    const DriverCommand* command = nullptr; // the row's command, whatever the kind
    Request request;
    FieldProblem problem;
};

// Reads the request of one catalogue row from the controls' texts, each read once, in one
// pass. Toggles K1/K2 and LastChr state as the buttons do (only when the request is built).
BuildResult buildCommand(const CommandRow& row, const ControlText& text, FormState& state);

} // namespace torvane
