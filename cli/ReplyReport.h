// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "link/ReplyDecoder.h"
#include "protocol/DriverCommands.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvane {

// What a gathered reply says, for printing: the window's plain-language line with the value
// and its unit, the value alone, and the same as JSON fields.
struct ReplyReport {
    enum class Kind {
        Unrelated, // not a reply to what was asked (another address or command, a stray byte)
        Malformed, // a wrong checksum, or too short for what it must carry
        Success,
        Failure, // the driver refused: failure reply or Modbus exception
    };
    Kind kind = Kind::Unrelated;
    quint8 address = 0;
    quint8 code = 0; // the command's code, without the failure bit
    const DriverCommand* command = nullptr;
    QString line;
    QString value; // the value alone; empty when the reply carries none
    QJsonObject json;
    QString problem; // why a reply is malformed
    // The reply as the driver's own frame (address, code, length, data; the failure bit set
    // on a refusal), also for a register reply in PLC mode; empty for a malformed one.
    QByteArray driverReply;
};

struct ReplyContext {
    bool plcMode = false;
    // The request the reply should answer; a reply to any command is taken when unset (PLC
    // replies carry no command code, so there it must be set).
    std::optional<quint8> address;
    std::optional<quint8> code;
};

// `reply` as the gatherer read it: its checksum verdict is taken as it is.
ReplyReport reportReply(const Frame& reply, const ReplyDecoding& decoding,
                        const ReplyContext& context);

} // namespace torvane
