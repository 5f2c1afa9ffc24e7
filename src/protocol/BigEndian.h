// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Numbers travel most significant byte first; signed values as their two's complement bits.

namespace torvane {

inline void appendBigEndian32(QByteArray& bytes, quint32 value) {
    bytes.append(static_cast<char>(value >> 24));
    bytes.append(static_cast<char>((value >> 16) & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
    bytes.append(static_cast<char>(value & 0xFF));
}

// The caller makes sure four bytes stand at `offset`.
inline quint32 bigEndian32At(QByteArrayView bytes, qsizetype offset) {
    return (quint32(quint8(bytes[offset])) << 24) | (quint32(quint8(bytes[offset + 1])) << 16) |
           (quint32(quint8(bytes[offset + 2])) << 8) | quint32(quint8(bytes[offset + 3]));
}

} // namespace torvane
