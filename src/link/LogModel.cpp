// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LogModel.h"

namespace torvane {

void LogModel::beginEntry() {
    // The size test runs before the entry is added, so the text can exceed kLimit until the next
    // entry begins; clear() also zeroes the byte counter.
    if (m_text.size() > kLimit) {
        clear();
    }
}

void LogModel::prepend(const QString& piece) {
    m_text.prepend(piece);
    Q_EMIT prepended(piece.size());
}

void LogModel::addBytes(qint64 count) {
    m_bytes += count;
    Q_EMIT byteCountChanged(m_bytes);
}

void LogModel::clear() {
    m_text.clear();
    m_bytes = 0;
    Q_EMIT cleared();
    Q_EMIT byteCountChanged(m_bytes);
}

} // namespace torvane
