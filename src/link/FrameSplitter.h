// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"

#include <QByteArrayView>

#include <optional>

namespace torvane {

// Where one frame ends in the byte stream of the line, in either direction:
//  - ASC: a ":" with hex digits after it (StartsLikeAsc) runs to its line feed;
//  - RTU: 3 + data length + 2 bytes, as byte 2 announces, with the CRC last;
//  - standard Modbus: requests of function 1..6 are 8 bytes, of function 15/16 9 + byte
//    count; in PLC mode replies of function 3 carry a byte count, function 16 and
//    exception replies are 8 and 5 bytes;
//  - no frame exceeds kMaxChunk bytes, so garbage cannot hold the line forever.
class FrameSplitter {
public:
    enum class Traffic { Requests, Replies, PlcReplies };

    static constexpr qsizetype kMaxChunk = 512;

    explicit FrameSplitter(Traffic traffic) : m_traffic(traffic) {}
    void setTraffic(Traffic traffic) { m_traffic = traffic; }
    Traffic traffic() const { return m_traffic; }

    // Length of the RTU frame the bytes start with, as its header announces; 0 while too
    // few bytes are there to tell.
    qsizetype announcedLength(QByteArrayView bytes) const;

    // Length of the frame at the front by its framing alone (through the LF for ASC text,
    // the announced length for RTU); 0 while that is not known yet. No checksum is checked.
    qsizetype frameLength(QByteArrayView bytes) const;

    // A whole frame at the front with a right checksum (an ASC line checked up to its LF,
    // else an RTU frame of its announced length), with the verdict and request the check
    // found; nothing when there is none. With `brokenAscIsWhole` an ASC line with room for
    // address, code, length and LRC counts even with a wrong LRC or bad text (its verdict
    // Wrong), for the reader to report.
    std::optional<Frame> checkedFrame(QByteArrayView bytes, bool brokenAscIsWhole) const;

    // True while the bytes may still grow into a whole frame: an RTU frame short of its
    // announced length, or ASC text short of its LF, all within the cap.
    bool canComplete(QByteArrayView bytes) const;

private:
    Traffic m_traffic;
};

} // namespace torvane
