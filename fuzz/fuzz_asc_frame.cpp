// SPDX-License-Identifier: GPL-3.0-or-later
// The ASC frame reader: what it accepts is exactly a frame the codec would build (up to the
// case of the hex digits), and every frame the codec builds reads back to its request.
#include "FuzzCheck.h"
#include "link/FrameCodec.h"

#include <QByteArray>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto request = ReadAscFrame(bytes)) {
        FUZZ_CHECK(request->size() >= 3);
        FUZZ_CHECK(BuildFrame(*request, ProtocolMode::Asc) == bytes.toUpper());
    }
    if (bytes.size() >= 3) {
        const auto back = ReadAscFrame(BuildFrame(bytes, ProtocolMode::Asc));
        FUZZ_CHECK(back && *back == bytes);
    }
    return 0;
}
