// SPDX-License-Identifier: GPL-3.0-or-later
#include "RequestGatherer.h"

#include "link/FrameCodec.h"

#include <utility>

namespace torvane {

namespace {

constexpr char kAscStart = ':';

} // namespace

// Requests are cut by their framing alone: one with a wrong checksum still gets its
// checksum failure reply.
bool RequestGatherer::complete() const {
    return m_splitter.frameLength(m_pending) == m_pending.size();
}

QList<QByteArray> RequestGatherer::feed(QByteArrayView bytes) {
    QList<QByteArray> requests;
    for (const char byte : bytes) {
        // A colon inside an ASC request starts a new one: the line end of the old one is lost.
        if (byte == kAscStart && StartsLikeAsc(m_pending)) {
            m_pending.clear();
        }
        m_pending.append(byte);
        if (complete()) {
            requests.append(std::exchange(m_pending, {}));
        } else if (m_pending.size() >= kMaxRequest) {
            m_pending.clear();
        }
    }
    return requests;
}

QByteArray RequestGatherer::flush() {
    return std::exchange(m_pending, {});
}

} // namespace torvane
