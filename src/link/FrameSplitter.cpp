// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameSplitter.h"

#include "link/FrameCodec.h"
#include "protocol/ModbusCodes.h"

namespace torvane {

namespace {

quint8 byteAt(QByteArrayView bytes, qsizetype index) {
    return static_cast<quint8>(bytes[index]);
}

// Through the first LF of ASC text; 0 for anything else or while the LF has not come.
qsizetype ascLineLength(QByteArrayView bytes) {
    if (!StartsLikeAsc(bytes)) {
        return 0;
    }
    return bytes.indexOf('\n') + 1;
}

} // namespace

qsizetype FrameSplitter::announcedLength(QByteArrayView bytes) const {
    const qsizetype size = bytes.size();
    if (m_traffic == Traffic::Requests) {
        if (size < 2) {
            return 0;
        }
        const quint8 function = byteAt(bytes, 1);
        if (function >= 0x01 && function <= 0x06) {
            return 8;
        }
        if (function == Modbus::WriteCoils || function == Modbus::WriteRegisters) {
            return size >= 7 ? 9 + byteAt(bytes, 6) : 0;
        }
        return size >= 3 ? 5 + byteAt(bytes, 2) : 0;
    }
    if (size < 3) {
        return 0;
    }
    const quint8 function = byteAt(bytes, 1);
    if (m_traffic == Traffic::PlcReplies) {
        if (function == Modbus::WriteRegisters) {
            return 8;
        }
        if (Modbus::isException(function)) {
            return 5;
        }
    }
    return 5 + byteAt(bytes, 2);
}

qsizetype FrameSplitter::frameLength(QByteArrayView bytes) const {
    // A ":" also starts every RTU frame to address 0x3A, whose byte 2 is no hex digit.
    if (StartsLikeAsc(bytes)) {
        return ascLineLength(bytes);
    }
    return announcedLength(bytes);
}

// A ":" starts both an ASC frame and an RTU frame to or from address 0x3A, so only the
// checks tell them apart.
std::optional<Frame> FrameSplitter::checkedFrame(QByteArrayView bytes,
                                                 bool brokenAscIsWhole) const {
    const qsizetype line = ascLineLength(bytes);
    if (line > 0 && line <= kMaxChunk) {
        const QByteArrayView text = bytes.first(line);
        // Address, code, length and LRC at the least.
        const bool roomy = text.size() >= 11 && text.endsWith("\r\n");
        std::optional<QByteArray> request = ReadAscFrame(text);
        if (request || (brokenAscIsWhole && roomy)) {
            Frame frame;
            frame.bytes = text.toByteArray();
            frame.framing = ProtocolMode::Asc;
            frame.check = request ? FrameCheck::Right : FrameCheck::Wrong;
            if (request) {
                frame.code = quint8((*request)[1]);
            }
            frame.request = std::move(request);
            return frame;
        }
    }
    const qsizetype expected = announcedLength(bytes);
    if (expected == 0 || expected > bytes.size() || expected > kMaxChunk ||
        !HasValidCrc(bytes.first(expected))) {
        return std::nullopt;
    }
    Frame frame;
    frame.bytes = bytes.first(expected).toByteArray();
    frame.check = FrameCheck::Right;
    frame.request = frame.bytes.first(expected - 2);
    frame.code = quint8(bytes[1]);
    return frame;
}

bool FrameSplitter::canComplete(QByteArrayView bytes) const {
    if (bytes.size() >= kMaxChunk) {
        return false;
    }
    if (StartsLikeAsc(bytes) && !bytes.contains('\n')) {
        return true;
    }
    const qsizetype expected = announcedLength(bytes);
    return expected == 0 || (expected > bytes.size() && expected <= kMaxChunk);
}

} // namespace torvane
