// SPDX-License-Identifier: GPL-3.0-or-later
// The reply decoder: any chunk decodes without harm, and a control changes only when the
// chunk's checksum is right (CRC for RTU, LRC for ASC), checked here independently.
#include "FuzzCheck.h"
#include "ReferenceChecksums.h"
#include "link/ReplyDecoder.h"

#include <QByteArray>

#include <cctype>

using namespace torvane;

namespace {

// The request bytes of an ASC chunk when it is ":" + hex pairs + right LRC + CR LF.
bool ascChecksOut(const QByteArray& chunk) {
    if (chunk.size() < 5 || chunk[0] != ':' || !chunk.endsWith("\r\n")) {
        return false;
    }
    const QByteArray hex = chunk.mid(1, chunk.size() - 3);
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    if (hex.size() % 2 != 0 || hex.size() < 4) {
        return false;
    }
    const QByteArray bytes = QByteArray::fromHex(hex);
    return asReferenceAsc(bytes.first(bytes.size() - 1)).toUpper() == chunk.toUpper();
}

bool crcChecksOut(const QByteArray& chunk) {
    return chunk.size() > 2 && withReferenceCrc(chunk.first(chunk.size() - 2)) == chunk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray chunk(reinterpret_cast<const char*>(data), qsizetype(size));
    const ReplyDecoding decoded = decodeReply(readReply(chunk));
    if (!decoded.texts.empty() || !decoded.lamps.empty()) {
        FUZZ_CHECK(ascChecksOut(chunk) || crcChecksOut(chunk));
    }
    for (const auto& text : decoded.texts) {
        FUZZ_CHECK(text.quantity != Quantity::None);
    }
    FUZZ_CHECK(receiveDumpLines(chunk).endsWith(u'\n'));
    return 0;
}
