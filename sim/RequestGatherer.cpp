#include "RequestGatherer.h"

#include "link/FrameCodec.h"

#include <utility>

namespace {

constexpr char kAscStart = ':';

} // namespace

// Requests are cut by their framing alone: one with a wrong checksum still gets its
// checksum failure reply.
bool RequestGatherer::complete() const {
    return splitter_.frameLength(pending_) == pending_.size();
}

QList<QByteArray> RequestGatherer::feed(QByteArrayView bytes) {
    QList<QByteArray> requests;
    for (const char byte : bytes) {
        // A colon inside an ASC request starts a new one: the line end of the old one is lost.
        if (byte == kAscStart && StartsLikeAsc(pending_)) {
            pending_.clear();
        }
        pending_.append(byte);
        if (complete()) {
            requests.append(std::exchange(pending_, {}));
        } else if (pending_.size() >= kMaxRequest) {
            pending_.clear();
        }
    }
    return requests;
}

QByteArray RequestGatherer::flush() {
    return std::exchange(pending_, {});
}
