// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/TypedRequest.h"
#include "tools/FormState.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

// Every command button of the panels, as data: what it sends and how it is built.

namespace torvane {

enum Honours : unsigned { HonoursNone = 0, HonoursRecord = 1, HonoursCapture = 2 };

// The panels that lay out the catalogue rows placed on them (each on its grid).
enum class PanelId { Parameters, Motion, Other, ClosedLoop };

// A cell of a panel's grid.
struct Place {
    PanelId panel;
    int row;
    int column;
};

struct CommandRow {
    const char* button;
    const char* caption; // a marked source: the panels show it
    quint8 code;
    DataShape shape;
    const char* source;  // control of the shape's first field, or nullptr
    const char* source2; // control of its second field, or nullptr
    quint8 constant;
    unsigned honours;
    bool addressZero; // the address query always goes to 0x00
    // The box the reply's value goes to, or nullptr.
    const char* result = nullptr;
    // Spoken names (marked sources) where a caption alone does not tell the control apart.
    const char* spokenName = nullptr; // of the button
    const char* sourceSpokenName = nullptr;
    const char* resultSpokenName = nullptr;
    // Where the panel lays out the button, for a row that places itself; the box its reply
    // fills goes in the next cell unless the panel holds it already.
    std::optional<Place> place = std::nullopt;

    constexpr CommandRow at(PanelId panel, int row, int column) const {
        CommandRow placed = *this;
        placed.place = Place{panel, row, column};
        return placed;
    }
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
