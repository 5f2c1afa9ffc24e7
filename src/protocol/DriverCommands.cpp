// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/DriverCommands.h"

#include "protocol/BigEndian.h"

#include <QLatin1StringView>
#include <QString>

#include <limits>

namespace torvane {

namespace {

// Limits that one argument kind places on a request. minData..maxData is the number of data bytes
// it takes, and minValue..maxValue is the range of each number it carries.
struct Shape {
    int minData;
    int maxData;
    qint64 minValue;
    qint64 maxValue;
};

// The signed 32-bit limits, widened to qint64 so that Int32 can share the Shape fields with the
// unsigned ranges.
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

// Evaluated at compile time for each row. For example, LineSpeedCode spans the codes 4..11 of
// kLineSpeeds, CanRateCode spans 1..18 of kCanRates, and Int32 spans the full signed 32-bit range.
constexpr Shape shapeOf(ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::None:
        return {0, 0, 0, 0};
    case ArgumentKind::HexByte:
        return {1, 1, 0, 255};
    case ArgumentKind::TwoBytes:
        // Two bytes of data, and the 0..255 range applies to each of them.
        return {2, 2, 0, 255};
    case ArgumentKind::Flag:
        return {1, 1, 0, 1};
    case ArgumentKind::LineSpeedCode:
        return {1, 1, kFirstBaudCode, kLastBaudCode};
    case ArgumentKind::CanRateCode:
        return {1, 1, kCanRates.front().code, kCanRates.back().code};
    case ArgumentKind::InputNumber:
        return {1, 1, 0, 31};
    case ArgumentKind::Int32:
        return {4, 4, kInt32Min, kInt32Max};
    case ArgumentKind::Direction24:
        // Four bytes travel, but the range covers only the 24-bit amount, 0..16777215; the
        // direction byte is not bounded by it.
        return {4, 4, 0, 0xFFFFFF};
    case ArgumentKind::IoCommand:
        // From 1 byte (the input number alone, storing nothing) up to 1 + 2 + 5 = 8 bytes (the
        // input number, then a stored code, its length and at most five data bytes). The 0..31
        // range is the input number's.
        return {1, 1 + 2 + kMaxCanBytes, 0, 31};
    case ArgumentKind::Bytes:
        return {0, kMaxCanBytes, 0, 255};
    }
    // Reached only by a value outside the enumerators; the zero shape then allows no data.
    return {};
}

// One row as written below: the label names the command in both logs unless a row says
// otherwise; data length and value range follow from the argument kind. Labels are marked
// for translation and translated where a log line is written ("Workbench" context).
struct Row {
    // The row under construction; each builder below copies and changes it, and the conversion
    // operator hands it to the table.
    DriverCommand command;

    // Sets the defaults every row starts from. Both log lines use the label, and the reply is
    // neither decoded nor shown. A command without an argument maps to a PLC register read and any
    // other to a write. The row is not RTU-only, not read back and not write-only. For example,
    // SetBaud gets 1 data byte, values 4..11 and PlcRule::Write.
    constexpr Row(quint8 code, const char* name, ArgumentKind argument, const char* unit,
                  const char* label, int plcRegisters = 0)
        : command{code,
                  name,
                  argument,
                  shapeOf(argument).minValue,
                  shapeOf(argument).maxValue,
                  unit,
                  shapeOf(argument).minData,
                  shapeOf(argument).maxData,
                  label,
                  label,
                  ReplyValue::None,
                  Quantity::None,
                  plcRegisters,
                  argument == ArgumentKind::None ? PlcRule::Read : PlcRule::Write,
                  false,
                  0,
                  false} {}
    // Each builder returns a changed copy, so calls chain in the table, and a later call on the
    // same field wins over an earlier one.
    constexpr Row decodes(ReplyValue value) const {
        Row row = *this;
        row.command.reply = value;
        return row;
    }
    // The reply's value is a quantity of its own, the one this query reads.
    constexpr Row shown() const {
        Row row = *this;
        // The query's own code becomes the quantity. QueryStartSpeed (0x26) therefore shows as
        // Quantity::StartSpeed, and ReadIoCommand (0x41) as StoredIoCommand.
        row.command.shows = Quantity{row.command.code};
        return row;
    }
    // A nullptr leaves the command without a receive-log line while its send line stays, as for
    // SetRegisterBase and QueryInputNumber.
    constexpr Row repliedAs(const char* label) const {
        Row row = *this;
        row.command.replyLabel = label;
        return row;
    }
    // Likewise for the send log: ReadIoCommand and the closed-loop queries keep only a receive
    // line.
    constexpr Row sentAs(const char* label) const {
        Row row = *this;
        row.command.sendLabel = label;
        return row;
    }
    // Narrows the value range without changing the data length. SetRegisterBase keeps four bytes
    // but takes 0..65503, and SetOutputs keeps two bytes, each 0 or 1.
    constexpr Row range(qint64 min, qint64 max) const {
        Row row = *this;
        row.command.minValue = min;
        row.command.maxValue = max;
        return row;
    }
    // Overrides the rule derived from the argument. The flag options, LastChr and SetOutputs carry
    // data yet map as reads, while SetRegisterBase and the IO rows take Off.
    constexpr Row mappedAs(PlcRule rule) const {
        Row row = *this;
        row.command.plc = rule;
        return row;
    }
    // Sends the command as an RTU frame whatever framing is chosen; set for StoreIoCommand and
    // CanSend.
    constexpr Row rtuOnly() const {
        Row row = *this;
        row.command.rtuAlways = true;
        return row;
    }
    // Ties a setting to the query that reads it back, for example SetBaud to QueryBaud. Without
    // this call readBackBy stays 0.
    constexpr Row readBack(quint8 queryCode) const {
        Row row = *this;
        row.command.readBackBy = queryCode;
        return row;
    }
    // Used for settings no query reads back; these rows keep readBackBy at 0.
    constexpr Row writeOnly() const {
        Row row = *this;
        row.command.writeOnlySetting = true;
        return row;
    }
    // The conversion is implicit, so std::to_array<DriverCommand> takes the Row expressions
    // directly.
    constexpr operator DriverCommand() const { return command; }
};

using enum ArgumentKind;
using R = ReplyValue;
using namespace DriverCode;

// Shared unit texts, so rows with the same unit point at one string; they are not marked for
// translation.
constexpr const char* kPulses = "pulses";
constexpr const char* kPulsesPerSecond = "pulses/s";
constexpr const char* kFeedbackPulses = "feedback pulses";

// code, name, argument, unit, label (both logs), registers of a PLC read. Under the PLC mapping
// a request without data is a register read and one with data a write, unless a row says
// otherwise.
constexpr auto kCommands = std::to_array<DriverCommand>({
    Row(Handshake, "handshake", None, nullptr, QT_TRANSLATE_NOOP("Workbench", "请求握手命令:")),
    Row(QueryAddress, "query_address", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询设备地址:"))
        .repliedAs(QT_TRANSLATE_NOOP("Workbench", "查询设备地址:当前地址为"))
        .decodes(R::AddressHex),
    Row(SetAddress, "set_address", HexByte, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "更改设备地址:"))
        .readBack(QueryAddress),
    Row(QueryBaud, "query_baud_rate", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询当前波特率:"), 2)
        .repliedAs(QT_TRANSLATE_NOOP("Workbench", "查询当前波特率:当前波特率设置为"))
        .decodes(R::BaudHex),
    Row(SetBaud, "set_baud_rate", LineSpeedCode, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "改变当前波特率:"))
        .readBack(QueryBaud),
    Row(SetStartSpeed, "set_start_speed", Int32, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "设置运动初速度:"))
        .readBack(QueryStartSpeed),
    Row(QueryStartSpeed, "query_start_speed", None, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "查询运动初速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(SetMaxSpeed, "set_max_speed", Int32, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "设置运动最大速度:"))
        .readBack(QueryMaxSpeed),
    Row(QueryMaxSpeed, "query_max_speed", None, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "查询运动最大速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(SetEndSpeed, "set_end_speed", Int32, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "设置运动末速度:"))
        .readBack(QueryEndSpeed),
    Row(QueryEndSpeed, "query_end_speed", None, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "查询运动末速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(SetAcceleration, "set_acceleration", Int32, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "设置运动加速度:"))
        .readBack(QueryAcceleration),
    Row(QueryAcceleration, "query_acceleration", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询运动加速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(SetDeceleration, "set_deceleration", Int32, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "设置运动减速度:"))
        .readBack(QueryDeceleration),
    Row(QueryDeceleration, "query_deceleration", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询运动减速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(SetHomingSpeed, "set_homing_speed", Int32, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "设置归零运动速度:"))
        .readBack(QueryHomingSpeed),
    Row(QueryHomingSpeed, "query_homing_speed", None, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "查询归零运动速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(MoveBy, "move_relative", Int32, kPulses,
        QT_TRANSLATE_NOOP("Workbench", "设置32位运动脉冲数并开始运动:")),
    Row(MoveByDirection, "move_relative_direction", Direction24, kPulses,
        QT_TRANSLATE_NOOP("Workbench", "设置24位运动脉冲数并开始运动:")),
    Row(Run, "run_constant_speed", Int32, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "设置32位运动速度，并恒速运动:")),
    Row(RunDirection, "run_constant_speed_direction", Direction24, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "设置24位运动速度，并恒速运动:")),
    Row(ChangeSpeed, "change_speed", Int32, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "恒速运动过程中改变速度:")),
    Row(QuerySpeed, "query_speed", None, kPulsesPerSecond,
        QT_TRANSLATE_NOOP("Workbench", "查询运动速度:"), 2)
        .decodes(R::U32)
        .shown(),
    Row(QueryAbsolute, "query_absolute_position", None, kPulses,
        QT_TRANSLATE_NOOP("Workbench", "查询运动绝对位置:"), 2)
        .decodes(R::S32)
        .shown(),
    Row(ZeroAbsolute, "zero_absolute_position", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "绝对位置清零:")),
    Row(QueryRelative, "query_relative_position", None, kPulses,
        QT_TRANSLATE_NOOP("Workbench", "查询运动相对位置:"), 2)
        .decodes(R::S32)
        .shown(),
    Row(ZeroRelative, "zero_relative_position", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "相对位置清零:")),
    Row(QueryStatus, "query_status", None, nullptr, QT_TRANSLATE_NOOP("Workbench", "查询运动状态:"),
        2)
        .decodes(R::MotionLamps)
        .shown(),
    Row(StopNow, "stop_now", None, nullptr, QT_TRANSLATE_NOOP("Workbench", "急停命令:"))
        .mappedAs(PlcRule::Leave),
    Row(StopDecelerating, "stop_decelerating", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "减速停止命令:"))
        .mappedAs(PlcRule::Leave),
    Row(Home1, "home_1", HexByte, nullptr, QT_TRANSLATE_NOOP("Workbench", "查找原点命令:")),
    Row(SetRegisterBase, "set_register_base", Int32, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "设置存储器偏移地址:"))
        .repliedAs(nullptr)
        .range(0, kMaxRegisterBase)
        .mappedAs(PlcRule::Off),
    Row(StoreIoCommand, "store_io_command", IoCommand, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "设置IO取代命令:"))
        .sentAs(nullptr)
        .mappedAs(PlcRule::Off)
        .rtuOnly()
        .readBack(ReadIoCommand),
    Row(ReadIoCommand, "read_io_command", InputNumber, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "读取IO取代命令:"))
        .sentAs(nullptr)
        .decodes(R::HexCapture)
        .shown()
        .mappedAs(PlcRule::Off),
    Row(QueryInputs, "query_inputs", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询IN状态命令:"), 2)
        .repliedAs(QT_TRANSLATE_NOOP("Workbench", "查询 IN 1-5 状态:"))
        .decodes(R::InputLamps),
    Row(QueryInputNumber, "query_input_number", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询输入状态:"), 2)
        .repliedAs(nullptr),
    Row(SetSpeedFactor, "set_speed_factor", Int32, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "设置运动变速因子:"))
        .repliedAs(QT_TRANSLATE_NOOP("Workbench", "设置变速因子命令:"))
        .mappedAs(PlcRule::Leave)
        .writeOnly(),
    Row(SpeedUpByFactor, "speed_up_by_factor", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "定量加速命令:")),
    Row(SlowDownByFactor, "slow_down_by_factor", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "定量减速命令:")),
    Row(FactorySettings, "factory_settings", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "出厂设置命令:")),
    Row(ChecksumOption, "ignore_checksum", Flag, nullptr, nullptr)
        .mappedAs(PlcRule::Read)
        .writeOnly(),
    Row(ReplyLengthOption, "pad_replies", Flag, nullptr, nullptr)
        .mappedAs(PlcRule::Read)
        .writeOnly(),
    Row(CanFrameType, "can_extended_frames", Flag, nullptr, nullptr)
        .mappedAs(PlcRule::Read)
        .writeOnly(),
    Row(CanBitRate, "set_can_bit_rate", CanRateCode, nullptr, nullptr).writeOnly(),
    Row(CanSend, "can_send", Bytes, nullptr, nullptr).rtuOnly(),
    Row(Home2, "home_2", HexByte, nullptr, nullptr),
    Row(Home3, "home_3", HexByte, nullptr, nullptr),
    Row(MoveToAbsolute, "move_to_absolute", Int32, kPulses, nullptr),
    Row(LastChr, "last_character", TwoBytes, nullptr, nullptr).mappedAs(PlcRule::Read),
    Row(SetOutputs, "set_outputs", TwoBytes, nullptr, nullptr).range(0, 1).mappedAs(PlcRule::Read),
    Row(MoveByCounts, "move_feedback_quadruple", Int32, kFeedbackPulses, nullptr),
    Row(MoveByFeedbackPulses, "move_feedback_gear", Int32, kFeedbackPulses, nullptr),
    Row(MoveToClosedLoop, "move_to_closed_loop_position", Int32, nullptr, nullptr),
    Row(QueryClosedLoopAbsolute, "query_closed_loop_absolute", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询闭环绝对位置:"))
        .sentAs(nullptr)
        .decodes(R::S32)
        .shown(),
    Row(ZeroClosedLoopAbsolute, "zero_closed_loop_absolute", None, nullptr, nullptr),
    Row(QueryClosedLoopRelative, "query_closed_loop_relative", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询闭环相对位置:"))
        .sentAs(nullptr)
        .decodes(R::S32)
        .shown(),
    Row(ZeroClosedLoopRelative, "zero_closed_loop_relative", None, nullptr, nullptr),
    Row(EncoderDirection, "encoder_direction", HexByte, nullptr, nullptr).writeOnly(),
    Row(ControlDirection, "control_direction", HexByte, nullptr, nullptr).writeOnly(),
    Row(AccumulatedErrorMode, "keep_accumulated_error", Flag, nullptr, nullptr).writeOnly(),
    Row(SetGearNumerator, "set_gear_numerator", Int32, nullptr, nullptr)
        .readBack(QueryGearNumerator),
    Row(QueryGearNumerator, "query_gear_numerator", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询闭环齿轮分子:"))
        .sentAs(nullptr)
        .decodes(R::S32)
        .shown(),
    Row(SetGearDenominator, "set_gear_denominator", Int32, nullptr, nullptr)
        .readBack(QueryGearDenominator),
    Row(QueryGearDenominator, "query_gear_denominator", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询闭环齿轮分母:"))
        .sentAs(nullptr)
        .decodes(R::S32)
        .shown(),
    Row(QueryClosedLoopError, "query_closed_loop_error", None, nullptr,
        QT_TRANSLATE_NOOP("Workbench", "查询闭环错误代码:"))
        .sentAs(nullptr)
        .decodes(R::B3)
        .shown(),
});

} // namespace

QByteArray encodeArguments(ArgumentKind kind, std::span<const qint64> numbers,
                           QByteArrayView bytes) {
    // A number missing from the span counts as 0, so Int32 with an empty span encodes 00 00 00 00.
    auto number = [numbers](std::size_t i) { return i < numbers.size() ? numbers[i] : 0; };
    QByteArray data;
    switch (kind) {
    case ArgumentKind::None:
        break;
    case ArgumentKind::HexByte:
    case ArgumentKind::Flag:
    case ArgumentKind::LineSpeedCode:
    case ArgumentKind::CanRateCode:
    case ArgumentKind::InputNumber:
        // Only the low byte survives the char cast: 300 (0x12C) is sent as 0x2C.
        data.append(char(number(0)));
        break;
    case ArgumentKind::Int32:
        // The cast keeps the two's complement bits: -1 becomes FF FF FF FF and 1000 becomes 00 00
        // 03 E8.
        appendBigEndian32(data, quint32(number(0)));
        break;
    case ArgumentKind::Direction24:
        // Only the low 24 bits of the amount travel; the top byte carries the direction.
        appendBigEndian32(data, quint32(number(1)));
        // The direction replaces the amount's top byte. Direction 1 with amount 1000 gives 01 00
        // 03 E8, and an amount of 0x1000000 loses its bit 24, so an amount of 0 is sent.
        data[0] = char(number(0));
        break;
    case ArgumentKind::TwoBytes:
        // The first number and then the second, each reduced to its low byte.
        data.append(char(number(0)));
        data.append(char(number(1)));
        break;
    case ArgumentKind::IoCommand:
        // The input number comes first, then the stored request copied as given. An empty `bytes`
        // stores no request and yields one byte of data.
        data.append(char(number(0)));
        data.append(bytes);
        break;
    case ArgumentKind::Bytes:
        // Copied as given; the length is not checked against maxDataLength here.
        data.append(bytes);
        break;
    }
    return data;
}

// A view of the static table, so its rows, and pointers into them, stay valid for the whole run.
std::span<const DriverCommand> driverCommands() {
    return kCommands;
}

// A linear scan that returns the first row with the code. A code between rows, such as 0x4D, gives
// null.
const DriverCommand* findDriverCommand(quint8 code) {
    for (const DriverCommand& command : kCommands) {
        if (command.code == code) {
            return &command;
        }
    }
    return nullptr;
}

const DriverCommand* findDriverCommand(QStringView name) {
    // Works on a copy so the hyphens can be replaced. The match stays case-sensitive, so
    // "Query-Start-Speed" finds nothing.
    QString spelled = name.toString();
    spelled.replace(u'-', u'_');
    for (const DriverCommand& command : kCommands) {
        if (spelled == QLatin1StringView(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

// Code 6 gives 9600; code 3, below the table, gives 0.
int baudRateForCode(quint8 code) {
    for (const LineSpeed& speed : kLineSpeeds) {
        if (speed.code == code) {
            return speed.rate;
        }
    }
    return 0;
}

// The inverse lookup for an exact rate: 9600 gives 6, while 115200, which the table lacks, gives
// nothing.
std::optional<quint8> baudCodeForRate(int rate) {
    for (const LineSpeed& speed : kLineSpeeds) {
        if (speed.rate == rate) {
            return speed.code;
        }
    }
    return std::nullopt;
}

// An exact, case-sensitive match: "500K" gives 6, while "500k" or "500 K" gives nothing.
std::optional<quint8> canRateCodeForText(QStringView text) {
    for (const CanRate& rate : kCanRates) {
        if (text == QLatin1StringView(rate.text)) {
            return rate.code;
        }
    }
    return std::nullopt;
}

} // namespace torvane
