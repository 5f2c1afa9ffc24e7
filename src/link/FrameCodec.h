// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/Request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

// Framing of the drivers' protocol: RTU (bytes + CRC-16/MODBUS, low byte first) and
// ASC (":" + upper-case hex text + LRC + CR LF).

namespace torvane {

enum class ProtocolMode { Rtu, Asc };

// Bytes of the CRC most recently computed by ComputeCrc16; callers read them right after
// their own call (everything runs on the one UI thread).
inline quint8 CrcLow = 0;
inline quint8 CrcHigh = 0;

// CRC-16/MODBUS as a number (low byte = first byte on the wire). Pure; touches no state.
quint16 crc16Modbus(QByteArrayView bytes);

// Stores the CRC in CrcLow/CrcHigh and returns it as text in wire order ("39C0").
QString ComputeCrc16(QByteArrayView bytes);

// Modbus ASCII LRC: two's complement of the 8-bit sum.
quint8 ComputeLrc(QByteArrayView bytes);

// "Modbus RTU" exactly selects RTU; any other text selects ASC.
ProtocolMode modeFromText(const QString& modeText);

// A request's bytes inside its framing: [address][code][data length][data].
QByteArray requestBytes(quint8 address, quint8 code, QByteArrayView data);

QByteArray BuildFrame(QByteArrayView request, ProtocolMode mode);

// Two upper-case hex digits and one blank per byte from first to last inclusive.
// An empty or out-of-range span gives the empty text.
QString FormatHexPairs(QByteArrayView bytes, qsizetype first, qsizetype last);
QString FormatHexPairs(QByteArrayView bytes);

// Upper-case hex of one byte, always two digits.
QString hexByte(quint8 value);

// Value of one hex digit of either case, or -1.
int hexDigitValue(char c);

// The bytes hex text stands for: pairs of hex digits of either case and nothing else.
// Nothing for an odd count or any other character.
std::optional<QByteArray> ReadHexPairs(QByteArrayView text);

// True when the last two bytes are the CRC of the bytes before them (low byte first).
bool HasValidCrc(QByteArrayView frame);

// The request bytes an ASC frame carries: ":" + hex pairs (the request, then the LRC) +
// CR LF, with a right LRC. Nothing for anything else.
std::optional<QByteArray> ReadAscFrame(QByteArrayView frame);

// True for ":" and then (as far as present) two hex digits, the address of an ASC frame. An
// RTU frame to address 0x3A never starts so: its byte 2 is a data length, far below "0".
bool StartsLikeAsc(QByteArrayView bytes);

// True for a driver RTU frame: a right CRC at its announced length (3 + byte 2 + 2).
bool IsWholeRtuFrame(QByteArrayView frame);

// The framing a frame is in. A ":" also starts every RTU frame to address 0x3A, so the
// first byte does not tell: a frame that checks out in only one framing is in that one,
// otherwise (both or neither) it is taken to be in `expected`.
ProtocolMode FramingOf(QByteArrayView frame, ProtocolMode expected);

// The checksum verdict on a frame, in the framing it is read in.
enum class FrameCheck {
    Right, // a right CRC, or an ASC frame that checks out (its LRC too)
    Wrong, // ASC text that is no frame, or RTU bytes whose last two are not their CRC
    Short, // RTU bytes too short to carry an address, a code and a CRC
};

// A frame read once where it enters the link. Outgoing: the mapping, the send log, the queue
// and the capture read its fields, never the bytes again; whatever it reads as, the bytes go
// out exactly as given (a raw frame typed by hand too). Received: the gatherer hands it on
// with its verdict, and the decoder, the capture and the CLI read that.
struct Frame {
    QByteArray bytes;
    ProtocolMode framing = ProtocolMode::Rtu; // outgoing: as FramingOf reads it
    FrameCheck check = FrameCheck::Short;
    // The request it carries, [address][code][length][data] as far as present: an ASC frame's
    // hex text, an RTU frame without its CRC, or the bytes as they are when no CRC checks out
    // (a request typed bare). None (unparsed) for text that starts like ASC and is not, and
    // for a received frame without a right checksum.
    std::optional<QByteArray> request;
    // The command it names, read in its framing (from the hex text of an ASC frame).
    std::optional<quint8> code;
};

// Reads `bytes` with `selected` as the framing chosen, for when the frame's shape does not
// tell.
Frame readFrame(QByteArray bytes, ProtocolMode selected);

// Whom a frame to be sent asks: the address and command its request names (also under a wrong
// checksum: a driver that checks none answers it), none when it names no two bytes; and
// whether an answer comes (nothing answers a request to everyone but the address query).
struct Addressee {
    std::optional<quint8> address;
    std::optional<quint8> code;
    bool answers = true;
};
Addressee addresseeOf(const Frame& frame);

// The frame of `request` in the `chosen` framing, or in RTU for a command that is always RTU.
// Written from the request's fields, so nothing needs reading back.
Frame frameRequest(const Request& request, ProtocolMode chosen);

// The framing and checksum verdict of a received chunk that no check has cut yet (noise, a
// reply broken off by silence): an ASC frame with a right LRC, else RTU bytes with a right
// CRC, else ASC when it starts like ASC text. Its request is known only with a right
// checksum. Chunks under 4 bytes with no right checksum are Short.
Frame readReply(QByteArray bytes);

} // namespace torvane
