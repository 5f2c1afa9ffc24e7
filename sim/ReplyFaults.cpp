// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyFaults.h"

#include "link/FrameCodec.h"
#include "protocol/BigEndian.h"
#include "protocol/DriverCommands.h"
#include "protocol/ModbusCodes.h"

#include <utility>

namespace torvane {

namespace {

// True on every every-th count: with every 3, counts 3, 6, 9 and so on; every 0 or less never,
// which also keeps the modulo away from zero.
bool isEvery(qint64 count, int every) {
    return every > 0 && count % every == 0;
}

// Inverts the checksum: the two CRC bytes of an RTU frame, the LRC digits of an ASC frame.
void corruptChecksum(QByteArray& frame) {
    // An ASC frame is taken to end in two LRC hex digits and a two-character line end, so the
    // digits start four from the end; e.g. digits A5 decode to 0xA5, invert to 0x5A and go back as
    // 5A.
    if (frame.startsWith(':') && frame.size() >= 5) {
        const qsizetype at = frame.size() - 4;
        const QByteArray lrc = QByteArray::fromHex(frame.mid(at, 2));
        const auto inverted = static_cast<char>(~static_cast<quint8>(lrc.isEmpty() ? 0 : lrc[0]));
        frame.replace(at, 2, QByteArray(1, inverted).toHex().toUpper());
    } else if (frame.size() >= 2) {
        // Otherwise the last two bytes are treated as the RTU CRC and both are inverted bit by
        // bit.
        frame[frame.size() - 1] = static_cast<char>(~static_cast<quint8>(frame.back()));
        frame[frame.size() - 2] = static_cast<char>(~static_cast<quint8>(frame[frame.size() - 2]));
    }
}

// Where a command's reply keeps its number: the first data byte and how many bytes it takes.
int valueBytes(const DriverCommand& command) {
    // The number starts at data byte 3, after address, code and length; 0 means the reply carries
    // no number a value fault can rewrite, which parseValueFault() refuses for value faults.
    switch (command.reply) {
    case ReplyValue::U32:
    case ReplyValue::S32:
        return 4;
    case ReplyValue::B3:
    case ReplyValue::BaudHex:
    case ReplyValue::MotionLamps:
        return 1;
    case ReplyValue::None:
    case ReplyValue::AddressHex:
    case ReplyValue::InputLamps:
    case ReplyValue::HexCapture:
        break;
    }
    return 0;
}

// The reply's command code, or nothing for a frame that is not a whole driver reply.
struct OpenedFrame {
    QByteArray bytes; // address, code, length, data
    ProtocolMode mode = ProtocolMode::Rtu;
};
std::optional<OpenedFrame> openFrame(const QByteArray& frame) {
    // ASC decoding is tried first; a frame that starts like ASC but fails to decode still gets the
    // RTU check.
    if (StartsLikeAsc(frame)) {
        if (auto bytes = ReadAscFrame(frame)) {
            return OpenedFrame{*bytes, ProtocolMode::Asc};
        }
    }
    // At least address, code, one more byte and the two CRC bytes; chopped(2) strips the CRC.
    if (frame.size() >= 5 && HasValidCrc(frame)) {
        return OpenedFrame{frame.chopped(2), ProtocolMode::Rtu};
    }
    return std::nullopt;
}

} // namespace

std::optional<ValueFault> parseValueFault(const QString& text) {
    ValueFault fault;
    QString name;
    if (text.startsWith(QLatin1String("drop:"))) {
        name = text.mid(5);
    } else {
        const qsizetype equals = text.indexOf(u'=');
        // Refuses text without '=' (index -1) and an empty name (index 0).
        if (equals <= 0) {
            return std::nullopt;
        }
        name = text.first(equals);
        const QString amount = text.mid(equals + 1).trimmed();
        // A sign makes an offset: "=+5" adds 5, "=-3" subtracts 3, while "=7" replaces the value
        // with 7.
        fault.kind = amount.startsWith(u'+') || amount.startsWith(u'-') ? ValueFault::Kind::Offset
                                                                        : ValueFault::Kind::Value;
        bool ok = false;
        fault.amount = amount.toLongLong(&ok, 10);
        if (!ok || fault.amount < -4294967295LL || fault.amount > 4294967295LL) {
            return std::nullopt;
        }
    }
    const DriverCommand* command = findDriverCommand(QStringView(name).trimmed());
    if (!command || (fault.kind != ValueFault::Kind::Drop && valueBytes(*command) == 0)) {
        return std::nullopt;
    }
    fault.code = command->code;
    return fault;
}

ReplyFaults::ReplyFaults(FaultOptions options, QList<ValueFault> valueFaults)
    : m_options(std::move(options)), m_valueFaults(std::move(valueFaults)) {}

QList<ScheduledPiece> ReplyFaults::schedule(QByteArray frame, QByteArrayView trailer) {
    if (frame.isEmpty()) {
        return {};
    }
    // Counted before the drop check, so dropped replies take their place in the count; empty
    // frames are not counted.
    ++m_replies;
    if (isEvery(m_replies, m_options.dropEvery)) {
        return {};
    }
    // Value faults come before corruption, so a rewritten reply is reframed with a right checksum
    // and only then may have it inverted; trailer and extra bytes go after both, outside the
    // checksummed frame.
    if (!applyValueFault(frame)) {
        return {};
    }
    if (isEvery(m_replies, m_options.corruptEvery)) {
        corruptChecksum(frame);
    }
    frame.append(trailer.data(), trailer.size());
    frame.append(m_options.extraBytes);
    if (m_options.splitBytes <= 0) {
        return {{m_options.replyDelayMs, frame}};
    }
    QList<ScheduledPiece> pieces;
    // e.g. a 10-byte frame with splitBytes 4 gives pieces of 4, 4 and 2 bytes; the first waits
    // replyDelayMs, the rest splitPauseMs.
    for (qsizetype at = 0; at < frame.size(); at += m_options.splitBytes) {
        pieces.append({pieces.isEmpty() ? m_options.replyDelayMs : m_options.splitPauseMs,
                       frame.mid(at, m_options.splitBytes)});
    }
    return pieces;
}

} // namespace torvane

namespace torvane {

bool ReplyFaults::applyValueFault(QByteArray& frame) const {
    if (m_valueFaults.isEmpty()) {
        return true;
    }
    std::optional<OpenedFrame> opened = openFrame(frame);
    // Frames that do not open as a whole reply, are shorter than address, code and length, or
    // carry an exception code pass on unchanged.
    if (!opened || opened->bytes.size() < 3 || Modbus::isException(quint8(opened->bytes[1]))) {
        return true;
    }
    const quint8 code = quint8(opened->bytes[1]);
    for (const ValueFault& fault : m_valueFaults) {
        if (fault.code != code) {
            continue;
        }
        if (fault.kind == ValueFault::Kind::Drop) {
            return false;
        }
        QByteArray& bytes = opened->bytes;
        // findDriverCommand() finds this code because parseValueFault() took it from the command
        // table; the first matching fault returns, so later ones for the same code never apply.
        const int width = valueBytes(*findDriverCommand(code));
        if (bytes.size() < 3 + width) {
            return true;
        }
        // e.g. an offset of +5 on a 4-byte value of 1000 writes 1005; a 1-byte value keeps only
        // the low 8 bits, so Value 300 becomes 44. BuildFrame() then recomputes the checksum in
        // the reply's own framing.
        const qint64 old = width == 4 ? qint64(bigEndian32At(bytes, 3)) : quint8(bytes[3]);
        const qint64 wrong =
            fault.kind == ValueFault::Kind::Offset ? old + fault.amount : fault.amount;
        if (width == 4) {
            QByteArray field;
            appendBigEndian32(field, quint32(wrong));
            bytes.replace(3, 4, field);
        } else {
            bytes[3] = char(quint8(wrong));
        }
        frame = BuildFrame(bytes, opened->mode);
        return true;
    }
    return true;
}

} // namespace torvane
