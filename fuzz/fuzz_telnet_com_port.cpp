// SPDX-License-Identifier: GPL-3.0-or-later
// What a serial device server sends: however the connection cuts the bytes, the same line
// bytes, the same answers to send back and the same confirmed settings come out, and no
// more line bytes than came in.
#include "FuzzCheck.h"
#include "serial/TelnetComPort.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string cutsText = in.ConsumeRandomLengthString(64);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), qsizetype(rest.size()));

    TelnetComPort whole;
    whole.greeting();
    const TelnetComPort::Parsed once = whole.feed(stream);

    TelnetComPort cut;
    cut.greeting();
    TelnetComPort::Parsed pieces;
    qsizetype at = 0;
    for (const char c : cutsText) {
        const qsizetype length = std::min<qsizetype>(quint8(c), stream.size() - at);
        const TelnetComPort::Parsed parsed = cut.feed(stream.mid(at, length));
        pieces.data += parsed.data;
        pieces.reply += parsed.reply;
        at += length;
    }
    const TelnetComPort::Parsed last = cut.feed(stream.mid(at));
    pieces.data += last.data;
    pieces.reply += last.reply;

    FUZZ_CHECK(once.data == pieces.data);
    FUZZ_CHECK(once.reply == pieces.reply);
    FUZZ_CHECK(once.data.size() <= stream.size());
    // Each refusal answers a three-byte request.
    FUZZ_CHECK(once.reply.size() <= stream.size());
    const TelnetComPort::Answers& a = whole.answers();
    const TelnetComPort::Answers& b = cut.answers();
    FUZZ_CHECK(a.baudRate == b.baudRate && a.dataSize == b.dataSize && a.parity == b.parity &&
               a.stopSize == b.stopSize && a.purged == b.purged);
    FUZZ_CHECK(whole.comPortAccepted() == cut.comPortAccepted());
    return 0;
}
