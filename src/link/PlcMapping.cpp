// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PlcMapping.h"

#include "link/FrameCodec.h"
#include "link/TextParsing.h"
#include "protocol/DriverCommands.h"
#include "protocol/ModbusCodes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

// Largest data length a write may carry; with it the padded length stays at most 20 bytes, so the
// register count and the byte count each fit one byte.
constexpr int kMaxMappedData = 20;

// Modbus RTU puts the CRC low byte first, then the high byte.
void appendCrc(QByteArray& request) {
    const quint16 crc = crc16Modbus(request);
    request.append(static_cast<char>(crc & 0xFF));
    request.append(static_cast<char>(crc >> 8));
}

PlcMapping refusal(const QString& why) {
    return {{}, QCoreApplication::translate("Workbench", "PLC模式：%1，未发送").arg(why)};
}

} // namespace

SendRules rulesFor(const DriverCommand& command, SendRules chosen) {
    SendRules rules = chosen;
    // A command's rtuAlways flag overrides the chosen framing; Read and Write only choose plcRead
    // and leave plcMode as chosen, Off turns the mapping off, and Leave keeps everything as
    // chosen.
    if (command.rtuAlways) {
        rules.mode = ProtocolMode::Rtu;
    }
    switch (command.plc) {
    case PlcRule::Leave:
        break;
    case PlcRule::Read:
    case PlcRule::Write:
        rules.plcRead = command.plc == PlcRule::Read;
        break;
    case PlcRule::Off:
        rules.plcMode = false;
        break;
    }
    return rules;
}

std::optional<quint16> plcRegisterNumber(double base, quint8 code) {
    // Rounding ties to even, then wrapping: base 65535.5 with code 1 sums to 65536.5, rounds to
    // 65536 and wraps to 0; a NaN or infinite base gives none.
    const double sum = std::nearbyint(base + code);
    if (!std::isfinite(sum)) {
        return std::nullopt;
    }
    double wrapped = std::fmod(sum, 65536.0);
    // fmod keeps the sign of the sum, so base -1 with code 0 gives -1, lifted here to 65535.
    if (wrapped < 0) {
        wrapped += 65536.0;
    }
    return static_cast<quint16>(wrapped);
}

PlcMapping MapToPlcRequest(const Frame& frame, const QString& baseText, bool read) {
    // The mapped request is RTU anyway: it is built from the request the frame carries.
    if (!frame.request) {
        return refusal(QCoreApplication::translate("Workbench", "这不是有效的ASC帧"));
    }
    const QByteArray& request = *frame.request;
    if (request.size() < 2) {
        return refusal(QCoreApplication::translate("Workbench", "帧太短，无法映射"));
    }
    const auto address = static_cast<char>(request[0]);
    const auto code = static_cast<quint8>(request[1]);
    // The command byte both offsets the register and, for a read, selects the driver command whose
    // register count is asked for.
    const auto reg = plcRegisterNumber(ParseNumberText(baseText), code);
    if (!reg) {
        return refusal(QCoreApplication::translate("Workbench", "寄存器映射地址“%1”不是有效的数")
                           .arg(baseText));
    }

    QByteArray mapped;
    mapped.append(address);
    if (read) {
        mapped.append(char(Modbus::ReadRegisters));
        mapped.append(static_cast<char>(*reg >> 8));
        mapped.append(static_cast<char>(*reg & 0xFF));
        mapped.append('\x00');
        const DriverCommand* command = findDriverCommand(code);
        // An unknown command code asks for zero registers.
        mapped.append(static_cast<char>(command != nullptr ? command->plcRegisters : 0));
        appendCrc(mapped);
        return {mapped, {}};
    }

    // A write also needs the length byte at index 2; its data starts at index 3.
    if (request.size() < 3) {
        return refusal(QCoreApplication::translate("Workbench", "帧太短，无法映射"));
    }
    const int length = static_cast<quint8>(request[2]);
    if (length > kMaxMappedData) {
        return refusal(
            QCoreApplication::translate("Workbench", "数据长度 %1 超过 20 字节，无法映射")
                .arg(length));
    }
    if (request.size() < 3 + length) {
        return refusal(
            QCoreApplication::translate("Workbench", "帧的数据不足 %1 字节，无法映射").arg(length));
    }
    // Data padded to whole pairs of registers.
    const int padded = 4 * ((length + 3) / 4);
    mapped.append(char(Modbus::WriteRegisters));
    mapped.append(static_cast<char>(*reg >> 8));
    mapped.append(static_cast<char>(*reg & 0xFF));
    mapped.append('\x00');
    mapped.append(static_cast<char>(padded / 2));
    mapped.append(static_cast<char>(padded));
    mapped.append(request.constData() + 3, length);
    mapped.append(QByteArray(padded - length, '\0'));
    appendCrc(mapped);
    return {mapped, {}};
}

} // namespace torvane
