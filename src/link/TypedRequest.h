// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/Request.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A button's request read from the texts typed into its fields, in one pass: every field is
// parsed and ranged here, and what does not fit is named for the user.

namespace torvane {

struct DriverCommand;

// How a button's fields become its request's data.
enum class DataShape {
    None,         // no data
    HexByte,      // one byte, the first field read as hex
    Constant,     // one byte, the first fixed value
    BaudCode,     // one byte, code of the first field's exact text in the line-speed table
    CanRateCode,  // one byte, position of the first field's exact text in the CAN rate table
    Int32,        // four bytes, signed, most significant first
    Direction24,  // direction byte from the first field (decimal), low 24 bits of the second
    InputNumber,  // one byte, input number from the five binary digits of the first field
    IoDownload,   // input number of the first field, then the bytes typed in the second
    CanHex,       // up to five bytes typed in hex in the first field
    LastChr,      // the first fixed value (the option's state), then the first field as a
                  // byte (never refuses)
    OutputK1,     // both fixed values: the output states
    OutputK2,     // both fixed values: the output states
    RegisterBase, // the PLC register base, signed 32-bit, 0..65503
};

// One field as typed, with what the user calls it.
struct TypedField {
    QString text;
    QString name;
};

// Where a field stands in TypedRequest::fields.
enum FieldIndex { AddressField = 0, FirstField = 1, SecondField = 2 };

struct TypedRequest {
    quint8 code = 0;
    DataShape shape = DataShape::None;
    bool toAddressZero = false; // the address query: the address field is not read
    std::array<TypedField, 3> fields;
    std::array<qint64, 2> fixed{}; // values the shape takes as they are, not typed
};

struct RequestReading {
    enum Outcome {
        Read,
        Refused,                // a field does not fit: `field` and `problem` say which and why
        Empty,                  // a box of bytes is empty: nothing to send
        RegisterBaseOutOfRange, // outside 0..65503
    };
    Outcome outcome = Read;
    const DriverCommand* command = nullptr; // the code's row, whatever the outcome
    Request request;                        // when read
    int field = AddressField;
    QString problem;
};

RequestReading readTypedRequest(const TypedRequest& typed);

// The device address typed in hex. Address 00 reaches every drive on the bus, so it is taken
// only from a text of zeros: a text with nothing readable ("", blanks, "-0", "0x10") is
// refused like an address that does not fit, and `problem` names the field.
struct AddressReading {
    std::optional<quint8> address;
    QString problem;
};
AddressReading readAddressField(const TypedField& field);

// Line-speed code sent by the baud-rate change for the exact text (0 when not in the table).
quint8 baudRateCode(const QString& text);
// CAN rate code 1..18 for the exact text (0 when not in the table).
quint8 canRateCode(const QString& text);
// Input number from five binary digits IN5..IN1; anything but "1" counts as 0.
quint8 inputNumber(const QString& text);

} // namespace torvane
