// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReferenceChecksums.h"

#include <QByteArray>

namespace torvane {

// Bytes and frames given as hex text ("01 20 00" or "012000"), checksums from the
// reference, not from the codec under test.
inline QByteArray hex(const QByteArray& text) {
    return QByteArray::fromHex(text);
}
inline QByteArray rtu(const QByteArray& requestHex) {
    return withReferenceCrc(hex(requestHex));
}
inline QByteArray asc(const QByteArray& requestHex) {
    return asReferenceAsc(hex(requestHex));
}

} // namespace torvane
