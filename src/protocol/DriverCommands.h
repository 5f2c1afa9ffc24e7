// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

// The drivers' command protocol, one row per command code: what the request carries, how the
// two logs name it, how its reply is decoded and how many registers a PLC read asks for.

namespace torvane {

namespace DriverCode {
constexpr quint8 Handshake = 0x20;
constexpr quint8 QueryAddress = 0x21;
constexpr quint8 SetAddress = 0x22;
constexpr quint8 QueryBaud = 0x23;
constexpr quint8 SetBaud = 0x24;
constexpr quint8 SetStartSpeed = 0x25;
constexpr quint8 QueryStartSpeed = 0x26;
constexpr quint8 SetMaxSpeed = 0x27;
constexpr quint8 QueryMaxSpeed = 0x28;
constexpr quint8 SetEndSpeed = 0x29;
constexpr quint8 QueryEndSpeed = 0x2A;
constexpr quint8 SetAcceleration = 0x2B;
constexpr quint8 QueryAcceleration = 0x2C;
constexpr quint8 SetDeceleration = 0x2D;
constexpr quint8 QueryDeceleration = 0x2E;
constexpr quint8 SetHomingSpeed = 0x2F;
constexpr quint8 QueryHomingSpeed = 0x30;
constexpr quint8 MoveBy = 0x31;
constexpr quint8 MoveByDirection = 0x32;
constexpr quint8 Run = 0x33;
constexpr quint8 RunDirection = 0x34;
constexpr quint8 ChangeSpeed = 0x35;
constexpr quint8 QuerySpeed = 0x36;
constexpr quint8 QueryAbsolute = 0x37;
constexpr quint8 ZeroAbsolute = 0x38;
constexpr quint8 QueryRelative = 0x39;
constexpr quint8 ZeroRelative = 0x3A;
constexpr quint8 QueryStatus = 0x3B;
constexpr quint8 StopNow = 0x3C;
constexpr quint8 StopDecelerating = 0x3D;
constexpr quint8 Home1 = 0x3E;
constexpr quint8 SetRegisterBase = 0x3F;
constexpr quint8 StoreIoCommand = 0x40;
constexpr quint8 ReadIoCommand = 0x41;
constexpr quint8 QueryInputs = 0x42;
constexpr quint8 QueryInputNumber = 0x43;
constexpr quint8 SetSpeedFactor = 0x44;
constexpr quint8 SpeedUpByFactor = 0x45;
constexpr quint8 SlowDownByFactor = 0x46;
constexpr quint8 FactorySettings = 0x47;
constexpr quint8 ChecksumOption = 0x48;
constexpr quint8 ReplyLengthOption = 0x49;
constexpr quint8 CanFrameType = 0x4A;
constexpr quint8 CanBitRate = 0x4B;
constexpr quint8 CanSend = 0x4C;
constexpr quint8 Home2 = 0x4E;
constexpr quint8 Home3 = 0x4F;
constexpr quint8 MoveToAbsolute = 0x50;
constexpr quint8 LastChr = 0x51;
constexpr quint8 SetOutputs = 0x52;
constexpr quint8 MoveByCounts = 0x55;
constexpr quint8 MoveByFeedbackPulses = 0x56;
constexpr quint8 MoveToClosedLoop = 0x57;
constexpr quint8 QueryClosedLoopAbsolute = 0x58;
constexpr quint8 ZeroClosedLoopAbsolute = 0x59;
constexpr quint8 QueryClosedLoopRelative = 0x5A;
constexpr quint8 ZeroClosedLoopRelative = 0x5B;
constexpr quint8 EncoderDirection = 0x5C;
constexpr quint8 ControlDirection = 0x5D;
constexpr quint8 AccumulatedErrorMode = 0x5E;
constexpr quint8 SetGearNumerator = 0x5F;
constexpr quint8 QueryGearNumerator = 0x60;
constexpr quint8 SetGearDenominator = 0x61;
constexpr quint8 QueryGearDenominator = 0x62;
constexpr quint8 QueryClosedLoopError = 0x64;
} // namespace DriverCode

// What the data bytes of a request carry. The kind fixes the data length.
enum class ArgumentKind {
    None,          // no data
    HexByte,       // one byte, written in hex
    Flag,          // one byte, 0 or 1
    LineSpeedCode, // one byte, a code of kLineSpeeds
    CanRateCode,   // one byte, a code of kCanRates
    InputNumber,   // one byte, the input combination IN5..IN1 as a number
    Int32,         // four bytes, signed, most significant first
    Direction24,   // direction byte (0 forward, 1 reverse), then a 24-bit amount
    TwoBytes,      // two bytes, each 0..255
    IoCommand,     // input number, then one stored request [code][length][data] (or none)
    Bytes,         // raw bytes, up to the maximum data length
};

// What a request becomes when the PLC mapping is on: a register read, a register write, the
// read or write the user chose, or the driver's own frame (the mapping is switched off for it).
enum class PlcRule { Leave, Read, Write, Off };

// What a reply's value is, for whoever shows it (the window maps each to its box): known by
// the code of the query whose reply carries it, so a new query needs no new name here. The
// names are for the code that picks a quantity out.
enum class Quantity : quint8 {
    None = 0,
    StartSpeed = DriverCode::QueryStartSpeed,
    MaxSpeed = DriverCode::QueryMaxSpeed,
    EndSpeed = DriverCode::QueryEndSpeed,
    Acceleration = DriverCode::QueryAcceleration,
    Deceleration = DriverCode::QueryDeceleration,
    HomingSpeed = DriverCode::QueryHomingSpeed,
    Speed = DriverCode::QuerySpeed,
    AbsolutePosition = DriverCode::QueryAbsolute,
    RelativePosition = DriverCode::QueryRelative,
    MotionState = DriverCode::QueryStatus, // "运动中" or "停止"
    StoredIoCommand = DriverCode::ReadIoCommand,
    ClosedLoopAbsolute = DriverCode::QueryClosedLoopAbsolute,
    ClosedLoopRelative = DriverCode::QueryClosedLoopRelative,
    GearNumerator = DriverCode::QueryGearNumerator,
    GearDenominator = DriverCode::QueryGearDenominator,
    ClosedLoopError = DriverCode::QueryClosedLoopError,
};

// How the receive path reads the value of a reply.
enum class ReplyValue {
    None,        // the label alone
    U32,         // bytes 3..6, unsigned
    S32,         // bytes 3..6, signed
    B3,          // byte 3
    AddressHex,  // the replying address, in hex after the label
    BaudHex,     // byte 3, in hex after the label
    MotionLamps, // moving flag and the three switch lamps
    InputLamps,  // the five input lamps
    HexCapture,  // the stored request, as hex pairs
};

struct DriverCommand {
    quint8 code;
    const char* name; // stable identifier, lower case with underscores
    ArgumentKind argument;
    qint64 minValue; // range of each number the argument carries: the amount of Direction24,
                     // the input number of IoCommand
    qint64 maxValue;
    const char* unit; // of that number, or nullptr
    int minDataLength;
    int maxDataLength;
    // The logs' lines as Chinese sources of the "Workbench" translation context; whoever
    // writes a line translates it (a program without a translator keeps the Chinese).
    const char* sendLabel;  // the send log's line, or nullptr
    const char* replyLabel; // the receive log's line, or nullptr
    ReplyValue reply;
    Quantity shows;   // what the reply's value is, or Quantity::None
    int plcRegisters; // registers a PLC read asks for; 0 where the mapping asks none
    PlcRule plc;
    bool rtuAlways; // sent as an RTU frame whatever framing is chosen
    // A drive setting this command writes: the code of the query that reads it back, or 0;
    // a setting no query reads back is write-only.
    quint8 readBackBy;
    bool writeOnlySetting;
};

std::span<const DriverCommand> driverCommands();
// Null for a code that no command uses.
const DriverCommand* findDriverCommand(quint8 code);
// By name; "-" stands for "_" so that "query-start-speed" finds query_start_speed.
const DriverCommand* findDriverCommand(QStringView name);

// The data bytes of a request as its argument kind lays them out: `numbers` hold the values
// in the order the kind names them (the direction before the amount, the input number before
// the stored request), `bytes` the byte list of IoCommand and Bytes. Values are taken as they
// come (the low bits of each field); ranges are the caller's to check.
QByteArray encodeArguments(ArgumentKind kind, std::span<const qint64> numbers,
                           QByteArrayView bytes = {});

// A CAN send carries at most five bytes; an IO substitution stores one such request.
inline constexpr int kMaxCanBytes = 5;
inline constexpr qint32 kMaxRegisterBase = 65503;

struct LineSpeed {
    quint8 code;
    int rate;
};
inline constexpr std::array kLineSpeeds{
    LineSpeed{4, 2400},  LineSpeed{5, 4800},  LineSpeed{6, 9600},   LineSpeed{7, 14400},
    LineSpeed{8, 19200}, LineSpeed{9, 38400}, LineSpeed{10, 56000}, LineSpeed{11, 57600},
};
inline constexpr quint8 kFirstBaudCode = kLineSpeeds.front().code;
inline constexpr quint8 kLastBaudCode = kLineSpeeds.back().code;
// 0 for a code outside the table.
int baudRateForCode(quint8 code);
std::optional<quint8> baudCodeForRate(int rate);

struct CanRate {
    quint8 code;
    const char* text;
};
inline constexpr std::array kCanRates{
    CanRate{1, "1M"},   CanRate{2, "900K"},  CanRate{3, "800K"},  CanRate{4, "750K"},
    CanRate{5, "600K"}, CanRate{6, "500K"},  CanRate{7, "400K"},  CanRate{8, "250K"},
    CanRate{9, "200K"}, CanRate{10, "150K"}, CanRate{11, "125K"}, CanRate{12, "100K"},
    CanRate{13, "80K"}, CanRate{14, "50K"},  CanRate{15, "25K"},  CanRate{16, "20K"},
    CanRate{17, "10K"}, CanRate{18, "5K"},
};
// For the exact text.
std::optional<quint8> canRateCodeForText(QStringView text);

} // namespace torvane
