// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameCodec.h"

#include "protocol/DriverCommands.h"

#include <algorithm>
#include <utility>

namespace torvane {

namespace {

// Upper-case digits indexed by a nibble value 0..15, shared by all hex output here, so every hex
// text written is upper case.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(QByteArray& out, quint8 value) {
    out.append(kHexDigits[value >> 4]);
    out.append(kHexDigits[value & 0x0F]);
}

} // namespace

// Reflected bitwise CRC: each byte is XORed into the low end, then shifted right eight times,
// folding in 0xA001 whenever a 1 falls out. It starts at 0xFFFF with no final XOR, so empty input
// gives 0xFFFF.
quint16 crc16Modbus(QByteArrayView bytes) {
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit) {
            const bool lsb = (crc & 1U) != 0;
            crc >>= 1;
            if (lsb) {
                crc ^= 0xA001;
            }
        }
    }
    return crc;
}

// Each call overwrites CrcLow and CrcHigh. The low byte comes first in the text, as on the wire,
// so a CRC of 0xC039 reads "39C0".
QString ComputeCrc16(QByteArrayView bytes) {
    const quint16 crc = crc16Modbus(bytes);
    CrcLow = static_cast<quint8>(crc & 0xFF);
    CrcHigh = static_cast<quint8>(crc >> 8);
    return hexByte(CrcLow) + hexByte(CrcHigh);
}

// The sum wraps at 8 bits and is negated, so the bytes plus the LRC sum to 0 mod 256. For example,
// 01 03 02 sums to 6 and gives 0xFA. Empty input gives 0.
quint8 ComputeLrc(QByteArrayView bytes) {
    quint8 sum = 0;
    for (const char c : bytes) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    }
    return static_cast<quint8>(-sum);
}

ProtocolMode modeFromText(const QString& modeText) {
    return modeText == QStringLiteral("Modbus RTU") ? ProtocolMode::Rtu : ProtocolMode::Asc;
}

QByteArray requestBytes(quint8 address, quint8 code, QByteArrayView data) {
    QByteArray request;
    request.reserve(3 + data.size());
    request.append(char(address));
    request.append(char(code));
    request.append(char(data.size()));
    request.append(data);
    return request;
}

// RTU appends the request's CRC to the raw bytes, low byte first. ASC writes ":", each request
// byte and then the LRC as two hex digits, and CR LF.
QByteArray BuildFrame(QByteArrayView request, ProtocolMode mode) {
    QByteArray frame;
    if (mode == ProtocolMode::Rtu) {
        const quint16 crc = crc16Modbus(request);
        frame.reserve(request.size() + 2);
        frame.append(request.data(), request.size());
        frame.append(static_cast<char>(crc & 0xFF));
        frame.append(static_cast<char>(crc >> 8));
        return frame;
    }
    // Each byte becomes two characters, plus ":", two LRC digits and CR LF, so a 3-byte request
    // gives 11 characters.
    frame.reserve(2 * request.size() + 5);
    frame.append(':');
    for (const char c : request) {
        appendHex(frame, static_cast<quint8>(c));
    }
    // The LRC covers the request bytes, not their hex text.
    appendHex(frame, ComputeLrc(request));
    frame.append('\r');
    frame.append('\n');
    return frame;
}

// Bounds are clamped before use, so first=-1 and last=10 on 4 bytes format all 4 bytes as 12
// characters. A span that ends up empty gives empty text.
QString FormatHexPairs(QByteArrayView bytes, qsizetype first, qsizetype last) {
    if (first < 0) {
        first = 0;
    }
    if (last >= bytes.size()) {
        last = bytes.size() - 1;
    }
    if (first > last) {
        return {};
    }
    // Written in place: the logs format every frame of a flood.
    QString text((last - first + 1) * 3, Qt::Uninitialized);
    QChar* out = text.data();
    // Exactly three characters fill the uninitialized buffer for each byte, and the last of them
    // is a trailing blank.
    for (qsizetype i = first; i <= last; ++i) {
        const auto value = static_cast<quint8>(bytes[i]);
        *out++ = QLatin1Char(kHexDigits[value >> 4]);
        *out++ = QLatin1Char(kHexDigits[value & 0x0F]);
        *out++ = u' ';
    }
    return text;
}

QString FormatHexPairs(QByteArrayView bytes) {
    // For empty bytes last is -1, below first, so the result is empty.
    return FormatHexPairs(bytes, 0, bytes.size() - 1);
}

QString hexByte(quint8 value) {
    const char text[2] = {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
    return QString::fromLatin1(text, 2);
}

// Only ASCII digits and A-F of either case count; anything else gives -1, which callers test with
// < 0.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// An empty text gives an empty array, not nothing. Pairs are read high digit first, so "3a" gives
// 0x3A.
std::optional<QByteArray> ReadHexPairs(QByteArrayView text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

bool HasValidCrc(QByteArrayView frame) {
    if (frame.size() < 3) {
        return false;
    }
    // The CRC of everything but the last two bytes is compared with them: the low byte at size-2,
    // the high byte at size-1.
    const quint16 crc = crc16Modbus(frame.first(frame.size() - 2));
    return static_cast<quint8>(frame[frame.size() - 2]) == (crc & 0xFF) &&
           static_cast<quint8>(frame[frame.size() - 1]) == (crc >> 8);
}

// The size check here only guards the slicing; the hex check below sets the real minimum of 11
// bytes (":" + eight digits + CR LF).
std::optional<QByteArray> ReadAscFrame(QByteArrayView frame) {
    if (frame.size() < 5 || frame[0] != ':' || !frame.endsWith("\r\n")) {
        return std::nullopt;
    }
    const QByteArrayView hex = frame.sliced(1, frame.size() - 3);
    // Address, code, length and LRC at the least.
    if (hex.size() % 2 != 0 || hex.size() < 8) {
        return std::nullopt;
    }
    std::optional<QByteArray> request = ReadHexPairs(hex);
    if (!request) {
        return std::nullopt;
    }
    // The last decoded byte is the LRC. It is cut off before the rest is checked against it, so
    // the returned request never holds the LRC.
    const auto lrc = static_cast<quint8>(request->back());
    request->chop(1);
    if (ComputeLrc(*request) != lrc) {
        return std::nullopt;
    }
    return request;
}

// Only ":" and up to two following characters are looked at. ":" alone, or ":" with one hex digit,
// already counts, so a partly arrived ASC line is recognized.
bool StartsLikeAsc(QByteArrayView bytes) {
    if (bytes.isEmpty() || bytes[0] != ':') {
        return false;
    }
    const QByteArrayView address = bytes.sliced(1, std::min<qsizetype>(bytes.size() - 1, 2));
    return std::all_of(address.begin(), address.end(),
                       [](char c) { return hexDigitValue(c) >= 0; });
}

// Expected length is 3 header bytes, plus byte 2's data length, plus 2 CRC bytes: a length byte of
// 2 needs exactly 7 bytes.
bool IsWholeRtuFrame(QByteArrayView frame) {
    return frame.size() >= 5 && frame.size() == 5 + static_cast<quint8>(frame[2]) &&
           HasValidCrc(frame);
}

// Both readings are tried on every input. The framing is whichever reading alone checks out, or
// `selected` when both or neither do.
Frame readFrame(QByteArray bytes, ProtocolMode selected) {
    Frame frame;
    const std::optional<QByteArray> asc = ReadAscFrame(bytes);
    const bool crcRight = HasValidCrc(bytes);
    // Unlike crcRight, this also needs the size that byte 2 announces.
    const bool wholeRtu =
        crcRight && bytes.size() >= 5 && bytes.size() == 5 + static_cast<quint8>(bytes[2]);
    frame.framing = asc.has_value() == wholeRtu ? selected
                    : asc                       ? ProtocolMode::Asc
                                                : ProtocolMode::Rtu;
    // ASC is Right only when the ASC reading succeeded. RTU is Right on any right trailing CRC,
    // even at another length than announced; otherwise it is Short below 4 bytes and Wrong from 4
    // up.
    if (frame.framing == ProtocolMode::Asc) {
        frame.check = asc ? FrameCheck::Right : FrameCheck::Wrong;
    } else {
        frame.check = crcRight           ? FrameCheck::Right
                      : bytes.size() < 4 ? FrameCheck::Short
                                         : FrameCheck::Wrong;
    }

    // Precedence: the decoded ASC request, then nothing for failed ASC-looking text, then the
    // bytes without a right CRC, else the bytes as typed.
    if (asc) {
        frame.request = *asc;
    } else if (bytes.size() >= 3 && StartsLikeAsc(bytes)) {
        // Meant as ASC and not one: what it holds is not guessed at.
    } else if (crcRight) {
        frame.request = bytes.first(bytes.size() - 2);
    } else {
        frame.request = bytes;
    }

    // In ASC the code is spelled by characters 3 and 4, after ":" and the two address digits, even
    // with a wrong LRC. Otherwise byte 1 is taken as it stands.
    if (!bytes.isEmpty() && bytes[0] == ':' && frame.framing == ProtocolMode::Asc) {
        // The code's two hex digits, whether or not the rest checks out.
        if (bytes.size() >= 5) {
            const int high = hexDigitValue(bytes[3]);
            const int low = hexDigitValue(bytes[4]);
            if (high >= 0 && low >= 0) {
                frame.code = static_cast<quint8>(high * 16 + low);
            }
        }
    } else if (bytes.size() >= 2) {
        frame.code = static_cast<quint8>(bytes[1]);
    }
    frame.bytes = std::move(bytes);
    return frame;
}

// Without at least an address and a code the default applies: no address, no code, and answers
// stays true.
Addressee addresseeOf(const Frame& frame) {
    if (!frame.request || frame.request->size() < 2) {
        return {};
    }
    const auto address = static_cast<quint8>(frame.request->at(0));
    const auto code = static_cast<quint8>(frame.request->at(1));
    // Only address 0 goes unanswered, and even there the address query is answered.
    return {address, code, address != 0 || code == DriverCode::QueryAddress};
}

// No framing is chosen here: a right LRC wins over a right CRC, and framing stays Rtu unless ASC
// is found or suspected.
Frame readReply(QByteArray bytes) {
    Frame frame;
    if (std::optional<QByteArray> asc = ReadAscFrame(bytes)) {
        frame.framing = ProtocolMode::Asc;
        frame.check = FrameCheck::Right;
        frame.request = std::move(asc);
    } else if (HasValidCrc(bytes)) {
        frame.check = FrameCheck::Right;
        frame.request = bytes.first(bytes.size() - 2);
    } else {
        // One or two bytes alone (a driver's last character) are no ASC text.
        if (bytes.size() >= 3 && StartsLikeAsc(bytes)) {
            frame.framing = ProtocolMode::Asc;
        }
        frame.check = bytes.size() < 4 ? FrameCheck::Short : FrameCheck::Wrong;
    }
    // The code comes only from a checked request, never from raw bytes.
    if (frame.request && frame.request->size() >= 2) {
        frame.code = static_cast<quint8>((*frame.request)[1]);
    }
    frame.bytes = std::move(bytes);
    return frame;
}

// This is readFrame's framing rule. IsWholeRtuFrame makes the RTU side also need the announced
// length.
ProtocolMode FramingOf(QByteArrayView frame, ProtocolMode expected) {
    const bool asc = ReadAscFrame(frame).has_value();
    const bool rtu = IsWholeRtuFrame(frame);
    if (asc == rtu) {
        return expected;
    }
    return asc ? ProtocolMode::Asc : ProtocolMode::Rtu;
}

Frame frameRequest(const Request& request, ProtocolMode chosen) {
    const quint8 code = request.command->code;
    Frame frame;
    // A command marked rtuAlways overrides the chosen framing, and its bytes are then built in
    // RTU.
    frame.framing = request.command->rtuAlways ? ProtocolMode::Rtu : chosen;
    frame.check = FrameCheck::Right;
    frame.request = requestBytes(request.address, code, request.data);
    frame.code = code;
    frame.bytes = BuildFrame(*frame.request, frame.framing);
    return frame;
}

} // namespace torvane
