// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace torvane {

// Checksums written independently of the product's codec, for building expected frames.
inline quint16 referenceCrc(QByteArrayView bytes) {
    // A bitwise CRC-16 over each byte, starting at 0xFFFF and using the reflected polynomial
    // 0xA001.
    unsigned crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 1U) ? (crc >> 1) ^ 0xA001U : crc >> 1;
        }
    }
    return static_cast<quint16>(crc);
}

inline QByteArray withReferenceCrc(QByteArray bytes) {
    const quint16 crc = referenceCrc(bytes);
    // The low byte goes first: a CRC of 0x1234 appends 34, then 12.
    bytes.append(static_cast<char>(crc & 0xFF));
    bytes.append(static_cast<char>(crc >> 8));
    return bytes;
}

inline QByteArray asReferenceAsc(const QByteArray& bytes) {
    unsigned sum = 0;
    for (const char c : bytes) {
        sum += static_cast<unsigned char>(c);
    }
    // The LRC is the two's complement of the low byte of the sum: a sum of 0x123 keeps 0x23 and
    // gives 0xDD. A low byte of 0 gives 0x100 & 0xFF = 0.
    const QByteArray lrc(1, static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF));
    return ':' + bytes.toHex().toUpper() + lrc.toHex().toUpper() + "\r\n";
}

} // namespace torvane
