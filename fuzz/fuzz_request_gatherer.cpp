// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's request gatherer: however the line cuts the bytes, the same requests come
// out, each one whole and within the size limit.
#include "FuzzCheck.h"
#include "RequestGatherer.h"
#include "link/FrameCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace torvane;

namespace {

bool whole(const QByteArray& request) {
    if (request.isEmpty() || request.size() > RequestGatherer::kMaxRequest) {
        return false;
    }
    // A ":" with two hex digits starts ASC text; any other ":" is an RTU request to 0x3A.
    if (StartsLikeAsc(request)) {
        return request.endsWith('\n') && request.count(':') == 1;
    }
    if (request.size() < 3) {
        return false;
    }
    const auto function = quint8(request[1]);
    if (function >= 0x01 && function <= 0x06) {
        return request.size() == 8;
    }
    if (function == 0x0F || function == 0x10) {
        return request.size() >= 7 && request.size() == 9 + quint8(request[6]);
    }
    return request.size() == 5 + quint8(request[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string cutsText = in.ConsumeRandomLengthString(64);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), qsizetype(rest.size()));

    RequestGatherer atOnce;
    const QList<QByteArray> expected = atOnce.feed(stream);
    for (const QByteArray& request : expected) {
        FUZZ_CHECK(whole(request));
    }

    RequestGatherer inPieces;
    QList<QByteArray> requests;
    qsizetype at = 0;
    for (const char cut : cutsText) {
        const qsizetype piece = std::min<qsizetype>(quint8(cut), stream.size() - at);
        requests += inPieces.feed(QByteArrayView(stream).sliced(at, piece));
        at += piece;
    }
    requests += inPieces.feed(QByteArrayView(stream).sliced(at));
    FUZZ_CHECK(requests == expected);
    FUZZ_CHECK(inPieces.hasPending() == atOnce.hasPending());
    FUZZ_CHECK(inPieces.flush() == atOnce.flush());
    FUZZ_CHECK(!inPieces.hasPending());
    return 0;
}
