// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameSplitter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace torvane {

// Gathers the byte stream from the line into whole requests where the FrameSplitter says one
// ends, byte by byte so that each request stops at its own end. The owner flushes whatever
// has gathered when the line stays silent, which also resynchronises after garbage.
class RequestGatherer {
public:
    static constexpr qsizetype kMaxRequest = FrameSplitter::kMaxChunk;

    QList<QByteArray> feed(QByteArrayView bytes);
    bool hasPending() const { return !m_pending.isEmpty(); }
    QByteArray flush();

private:
    bool complete() const;

    QByteArray m_pending;
    FrameSplitter m_splitter{FrameSplitter::Traffic::Requests};
};

} // namespace torvane
