// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveBus.h"

#include <algorithm>

namespace torvane {

namespace {

// Address 0 reaches every driver on the line; on the driver protocol only the address query sent
// to it gets an answer.
constexpr quint8 kBroadcast = 0x00;
// The standard Modbus maximum quantities for function 3 (read) and function 16 (write); a larger
// quantity gets IllegalDataValue.
constexpr int kMaxReadQuantity = 125;
constexpr int kMaxWriteQuantity = 123;
// A reply of "8-byte length" holds six bytes before its CRC.
constexpr qsizetype kPaddedReplyBytes = 6;

// Reads the byte as unsigned so values from 0x80 up do not turn negative when compared or shifted.
quint8 byteAt(QByteArrayView bytes, qsizetype index) {
    return static_cast<quint8>(bytes[index]);
}

// Builds the Modbus exception body of address, function with the failure bit set, and exception
// code; the caller adds the CRC through BuildFrame.
QByteArray plcException(quint8 address, quint8 function, quint8 exception) {
    QByteArray bytes;
    bytes.append(static_cast<char>(address));
    bytes.append(static_cast<char>(function | Modbus::FailureBit));
    bytes.append(static_cast<char>(exception));
    return bytes;
}

// The data bytes a register write carries for the command: writes are padded with zeros to
// whole register pairs, so take as many bytes as the command needs.
std::optional<QByteArray> commandDataFromRegisters(const DriverCommand& shape,
                                                   QByteArrayView payload) {
    // The IO entry is laid out as input number, code, then a count of the bytes that follow those
    // three; an empty payload is refused, which plcReply answers with IllegalDataValue.
    if (shape.code == Cmd::StoreIoCommand) {
        if (payload.isEmpty()) {
            return std::nullopt;
        }
        // A zero code after the input number is padding: the entry is to be cleared.
        if (payload.size() < 3 || byteAt(payload, 1) == 0) {
            // Only the input number is kept, so the command sees a one-byte request to clear that
            // input's entry.
            return payload.first(1).toByteArray();
        }
        // Example: payload 05 20 02 AA BB 00 gives total 3 + 2 = 5, so the command receives 05 20
        // 02 AA BB and the padding byte is dropped.
        const qsizetype total = 3 + byteAt(payload, 2);
        // The count claims more bytes than the registers carried, so no command can be built.
        if (total > payload.size()) {
            return std::nullopt;
        }
        return payload.first(total).toByteArray();
    }
    // For a variable-length command the padding cannot be told apart from data, so up to the
    // maximum length is passed on; run then checks the result against the minimum.
    if (shape.minDataLength != shape.maxDataLength) {
        return payload.first(std::min<qsizetype>(payload.size(), shape.maxDataLength))
            .toByteArray();
    }
    // A fixed length of 3 written as two registers arrives as 4 bytes and is cut to 3; fewer bytes
    // than the length are refused.
    if (payload.size() < shape.minDataLength) {
        return std::nullopt;
    }
    return payload.first(shape.minDataLength).toByteArray();
}

} // namespace

// One driver per listed address, all with the same switch layout and starting baud code, kept in
// list order.
DriveBus::DriveBus(const QList<quint8>& addresses, SwitchLayout switches, quint8 baudCode) {
    for (const quint8 address : addresses) {
        m_drivers.append(SimulatedDriver(address, switches, baudCode));
    }
}

// Brings every driver's clock to nowMs; handleRequest calls this first so replies reflect the
// motion up to the moment the request arrived.
void DriveBus::advanceTo(qint64 nowMs) {
    for (SimulatedDriver& driver : m_drivers) {
        driver.advanceTo(nowMs);
    }
}

// Linear search in list order that ignores line speed; use listenerAt when the driver must also be
// able to hear the request.
SimulatedDriver* DriveBus::driverAt(quint8 address) {
    for (SimulatedDriver& driver : m_drivers) {
        if (driver.address() == address) {
            return &driver;
        }
    }
    return nullptr;
}

SimulatedDriver* DriveBus::listenerAt(quint8 address) {
    SimulatedDriver* driver = driverAt(address);
    return driver != nullptr && hears(*driver) ? driver : nullptr;
}

// The first driver in list order that hears the line is the one that answers a broadcast address
// query.
SimulatedDriver* DriveBus::firstListener() {
    for (SimulatedDriver& driver : m_drivers) {
        if (hears(driver)) {
            return &driver;
        }
    }
    return nullptr;
}

// A line speed of 0 means the speed is unknown, and then every driver hears every request.
bool DriveBus::hears(const SimulatedDriver& driver) const {
    return m_lineSpeed == 0 || driver.hears(m_lineSpeed);
}

// An address with no driver is ignored.
void DriveBus::setOwnSpeed(quint8 address, quint8 baudCode) {
    if (SimulatedDriver* driver = driverAt(address)) {
        driver->setOwnSpeed(baudCode);
    }
}

void DriveBus::setFollowLagMs(int lagMs) {
    for (SimulatedDriver& driver : m_drivers) {
        driver.setFollowLagMs(lagMs);
    }
}

// Returns the pending code and clears it, so each change is reported once; a second SetBaud before
// the call replaces the first.
std::optional<quint8> DriveBus::takeBaudChange() {
    return std::exchange(m_baudChange, std::nullopt);
}

SimulatedDriver::Outcome DriveBus::run(SimulatedDriver& driver, quint8 code, QByteArrayView data,
                                       qint64 nowMs) {
    // Unknown codes and data lengths outside the command's range are refused here, before the
    // driver sees them, for every path that runs a command.
    const DriverCommand* shape = findDriverCommand(code);
    if (shape == nullptr) {
        return {DriveError::UnknownCommand, {}};
    }
    if (data.size() < shape->minDataLength || data.size() > shape->maxDataLength) {
        return {DriveError::DataLength, {}};
    }
    // Two drivers with one address would both answer: refuse to create that.
    if (code == Cmd::SetAddress) {
        // The first data byte is the new address; setting a driver to the address it already has
        // is allowed.
        const SimulatedDriver* holder = driverAt(byteAt(data, 0));
        if (holder != nullptr && holder != &driver) {
            return {DriveError::OutOfRange, {}};
        }
    }
    SimulatedDriver::Outcome outcome = driver.execute(code, data, nowMs);
    // Only a successful SetBaud is recorded, with the code the driver took on, for takeBaudChange.
    if (code == Cmd::SetBaud && outcome.error == DriveError::None) {
        m_baudChange = driver.baudCode();
    }
    return outcome;
}

BusReply DriveBus::handleRequest(QByteArrayView frame, qint64 nowMs) {
    advanceTo(nowMs);
    if (frame.isEmpty()) {
        return {};
    }
    // A ":" also starts every RTU request to address 0x3A.
    if (StartsLikeAsc(frame)) {
        // Drops the leading ':' and any trailing CR and LF before the hex pairs are read.
        QByteArrayView text = frame.sliced(1);
        while (!text.isEmpty() && (text.back() == '\n' || text.back() == '\r')) {
            text.chop(1);
        }
        const std::optional<QByteArray> bytes = ReadHexPairs(text);
        if (!bytes || bytes->size() < 3) {
            // Unreadable text: answer as a checksum failure if address and code can be read.
            const std::optional<QByteArray> head =
                ReadHexPairs(text.first(std::min<qsizetype>(text.size(), 4)));
            // The first four characters give address and code; handleDriverRequest is told the
            // checksum failed, and with no length byte a checksum-ignoring driver answers with a
            // length or unknown-command error instead.
            if (head && head->size() == 2) {
                return handleDriverRequest(*head, false, ProtocolMode::Asc, nowMs);
            }
            return {};
        }
        // The last decoded byte is the LRC and the rest is the request it covers.
        const QByteArrayView request = QByteArrayView(*bytes).chopped(1);
        const bool checksumOk = ComputeLrc(request) == static_cast<quint8>(bytes->back());
        return handleDriverRequest(request, checksumOk, ProtocolMode::Asc, nowMs);
    }
    // A second byte below Handshake is taken as a standard Modbus function code; codes at or above
    // it go to the driver protocol.
    if (frame.size() >= 2 && byteAt(frame, 1) < Cmd::Handshake) {
        return handlePlcRequest(frame, nowMs);
    }
    // Fewer than five bytes cannot hold address, code, length and a two-byte CRC, so the frame is
    // passed whole as a checksum failure.
    if (frame.size() < 5) {
        return handleDriverRequest(frame, false, ProtocolMode::Rtu, nowMs);
    }
    // The last two bytes are the CRC; it is stripped whatever its validity, and the result decides
    // checksumOk.
    return handleDriverRequest(frame.chopped(2), HasValidCrc(frame), ProtocolMode::Rtu, nowMs);
}

BusReply DriveBus::handleDriverRequest(QByteArrayView request, bool checksumOk, ProtocolMode mode,
                                       qint64 nowMs) {
    if (request.size() < 2 || m_drivers.isEmpty()) {
        return {};
    }
    const quint8 address = byteAt(request, 0);
    const quint8 code = byteAt(request, 1);
    // The third byte must count the data bytes that follow it; example: 01 20 02 AA BB has 5 - 3 =
    // 2 and passes.
    const bool lengthOk = request.size() >= 3 && byteAt(request, 2) == request.size() - 3;
    const QByteArrayView data = request.size() > 3 ? request.sliced(3) : QByteArrayView();
    SimulatedDriver* driver = nullptr;
    // A broadcast address query is answered by one driver only, the first that hears the line.
    if (address == kBroadcast && code == Cmd::QueryAddress) {
        driver = firstListener();
    } else if (address == kBroadcast) {
        // Any other broadcast runs on every listening driver only when checksum and length are
        // both right, and no reply is sent.
        if (checksumOk && lengthOk) {
            for (SimulatedDriver& each : m_drivers) {
                if (hears(each)) {
                    run(each, code, data, nowMs);
                }
            }
        }
        return {};
    } else {
        driver = listenerAt(address);
    }
    if (driver == nullptr) {
        return {};
    }
    const quint8 replyAddress = driver->address();
    QByteArray reply;
    quint8 error = DriveError::None;
    // The checks run in order: checksum first unless the driver ignores it, then length, then the
    // command itself.
    if (!checksumOk && !driver->checksumIgnored()) {
        error = DriveError::Checksum;
    } else if (!lengthOk) {
        // With a bad length byte, a code missing from the command table is reported as unknown
        // rather than as a length error.
        error = findDriverCommand(code) == nullptr ? DriveError::UnknownCommand
                                                   : DriveError::DataLength;
    } else {
        SimulatedDriver::Outcome outcome = run(*driver, code, data, nowMs);
        error = outcome.error;
        // The success reply is built even when the outcome holds an error; the failure reply below
        // then replaces it.
        reply = requestBytes(replyAddress, code, outcome.data);
    }
    if (error != DriveError::None) {
        // The failure reply carries the code with the failure bit set and a single data byte
        // holding the error.
        reply = requestBytes(replyAddress, quint8(code | Modbus::FailureBit),
                             QByteArray(1, char(error)));
    }
    // A padding driver stretches every reply to six bytes before the checksum; example: a
    // four-byte failure reply gains two zero bytes.
    if (driver->padsReplies()) {
        while (reply.size() < kPaddedReplyBytes) {
            reply.append('\0');
        }
        // The length byte is recounted after padding, so the six-byte example carries a length of
        // 3.
        reply[2] = static_cast<char>(reply.size() - 3);
    }
    BusReply result;
    result.frame = BuildFrame(reply, mode);
    result.responder = replyAddress;
    // The driver's LastChr character, if it has one, goes out right after the frame.
    if (const auto last = driver->lastCharacter()) {
        result.trailer = QByteArray(1, static_cast<char>(*last));
    }
    return result;
}

// Standard Modbus RTU: a frame with a bad CRC is not answered, address 0 is a broadcast
// (except for the register that maps to the address query).
BusReply DriveBus::handlePlcRequest(QByteArrayView frame, qint64 nowMs) {
    // Four bytes is the least that holds address, function and CRC.
    if (frame.size() < 4 || m_drivers.isEmpty()) {
        return {};
    }
    // Per standard Modbus RTU a frame with a bad CRC gets no reply, not even an exception.
    if (!HasValidCrc(frame)) {
        return {};
    }
    const QByteArrayView body = frame.chopped(2);
    const quint8 address = byteAt(body, 0);
    SimulatedDriver* driver = nullptr;
    if (address == kBroadcast) {
        SimulatedDriver* listener = firstListener();
        if (listener == nullptr) {
            return {};
        }
        // The register base of the first listening driver decides whether the broadcast register
        // maps to the address query.
        SimulatedDriver& first = *listener;
        // Only a read of the address register is answered; anything else sent to everyone
        // must not make every driver talk at once.
        const bool addressQuery = body.size() >= 4 && byteAt(body, 1) == Modbus::ReadRegisters &&
                                  quint16((quint16(byteAt(body, 2)) << 8 | byteAt(body, 3)) -
                                          first.registerBase()) == Cmd::QueryAddress;
        if (!addressQuery) {
            for (SimulatedDriver& each : m_drivers) {
                if (hears(each)) {
                    plcReply(each, body, nowMs);
                }
            }
            return {};
        }
        driver = &first;
    } else {
        driver = listenerAt(address);
    }
    if (driver == nullptr) {
        return {};
    }
    // The reply is the Modbus body framed as RTU with its CRC, no trailer, and the answering
    // driver's address.
    return {BuildFrame(plcReply(*driver, body, nowMs), ProtocolMode::Rtu), {}, driver->address()};
}

// Returns the reply body without CRC, either the normal answer or an exception body.
QByteArray DriveBus::plcReply(SimulatedDriver& driver, QByteArrayView body, qint64 nowMs) {
    const quint8 address = driver.address();
    const quint8 function = byteAt(body, 1);
    if (function != Modbus::ReadRegisters && function != Modbus::WriteRegisters) {
        return plcException(address, function, Modbus::IllegalFunction);
    }
    // Both functions need address, function, two register bytes and two quantity bytes.
    if (body.size() < 6) {
        return plcException(address, function, Modbus::IllegalDataValue);
    }
    const quint16 reg = quint16(byteAt(body, 2)) << 8 | byteAt(body, 3);
    const int quantity = int(byteAt(body, 4)) << 8 | byteAt(body, 5);
    // The register minus the driver's base gives the command code, wrapping in 16 bits; example:
    // base 0x0100 and register 0x0123 give code 0x23, and any result above 0xFF is an illegal
    // address.
    const quint16 code = quint16(reg - driver.registerBase());
    const DriverCommand* shape = code <= 0xFF ? findDriverCommand(quint8(code)) : nullptr;
    if (shape == nullptr) {
        return plcException(address, function, Modbus::IllegalDataAddress);
    }
    if (function == Modbus::ReadRegisters) {
        // A read must be exactly six bytes, within the quantity limit, and name a command that
        // takes no data.
        if (body.size() != 6 || quantity > kMaxReadQuantity || shape->minDataLength > 0) {
            return plcException(address, function, Modbus::IllegalDataValue);
        }
        // The command runs with no data, and any failure becomes IllegalDataValue, since Modbus
        // exceptions cannot carry the driver's error code.
        const SimulatedDriver::Outcome outcome = run(driver, shape->code, {}, nowMs);
        if (outcome.error != DriveError::None) {
            return plcException(address, function, Modbus::IllegalDataValue);
        }
        // The registers hold the reply's data bytes, cut or zero-filled to the quantity.
        QByteArray registers = outcome.data;
        // Each register is two bytes; example: three data bytes read as quantity 2 gain one zero
        // byte, making four.
        registers.resize(2 * quantity, '\0');
        QByteArray reply;
        reply.append(static_cast<char>(address));
        reply.append(static_cast<char>(function));
        // With at most 125 registers the byte count is at most 250 and fits in the one-byte field.
        reply.append(static_cast<char>(registers.size()));
        reply.append(registers);
        return reply;
    }
    // A missing byte-count field is -1, so the checks below refuse it.
    const int byteCount = body.size() >= 7 ? byteAt(body, 6) : -1;
    // Example: quantity 2 needs a byte count of 4 and a body of exactly 7 + 4 = 11 bytes.
    if (quantity > kMaxWriteQuantity || byteCount != 2 * quantity || body.size() != 7 + byteCount) {
        return plcException(address, function, Modbus::IllegalDataValue);
    }
    // The register bytes after the seven-byte header are trimmed to the command's data before it
    // runs.
    const std::optional<QByteArray> data = commandDataFromRegisters(*shape, body.sliced(7));
    if (!data || run(driver, shape->code, *data, nowMs).error != DriveError::None) {
        return plcException(address, function, Modbus::IllegalDataValue);
    }
    // The function 16 answer echoes address, function, start register and quantity, with the
    // driver's own address in front.
    QByteArray reply = body.first(6).toByteArray();
    reply[0] = static_cast<char>(address);
    return reply;
}

QStringList DriveBus::setInputs(quint8 inputs, std::optional<quint8> address, qint64 nowMs) {
    QStringList lines;
    for (SimulatedDriver& driver : m_drivers) {
        if (address && driver.address() != *address) {
            continue;
        }
        // The driver returns the command the new input combination selects, or fewer than two
        // bytes when none applies.
        const QByteArray command = driver.setInputs(inputs, nowMs);
        if (command.size() < 2) {
            continue;
        }
        // The first byte is the command code and the data starts at the third byte.
        const SimulatedDriver::Outcome outcome =
            run(driver, byteAt(command, 0), QByteArrayView(command).sliced(2), nowMs);
        // The input number reported is the low five bits of the inputs.
        lines << QStringLiteral("driver %1: input number %2 ran %3: %4")
                     .arg(driver.address())
                     .arg(inputs & 0x1F)
                     .arg(FormatHexPairs(command).trimmed())
                     .arg(outcome.error == DriveError::None
                              ? QStringLiteral("done")
                              : QStringLiteral("refused with error %1").arg(outcome.error));
    }
    return lines;
}

// Each driver's summary is joined with newlines, in list order.
QString DriveBus::summary() const {
    QStringList parts;
    for (const SimulatedDriver& driver : m_drivers) {
        parts << driver.summary();
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace torvane
