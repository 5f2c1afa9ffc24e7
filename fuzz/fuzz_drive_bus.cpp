// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated drive bus: any sequence of requests, inputs and clock steps is handled, and
// whatever answer goes back is a whole frame with a right checksum for the address asked.
#include "DriveBus.h"
#include "FuzzCheck.h"
#include "ReferenceChecksums.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>

using namespace torvane;

namespace {

QByteArray takeBytes(FuzzedDataProvider& in, int count) {
    const std::string s = in.ConsumeBytesAsString(size_t(count));
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Most requests get their checksum made right, so the commands themselves are reached.
QByteArray nextRequest(FuzzedDataProvider& in) {
    const int kind = in.ConsumeIntegralInRange(0, 2);
    const QByteArray body = takeBytes(in, in.ConsumeIntegralInRange(0, 40));
    switch (kind) {
    case 0:
        return withReferenceCrc(body);
    case 1:
        return asReferenceAsc(body);
    default:
        return body;
    }
}

void expect(bool holds, const QByteArray& request, const BusReply& reply) {
    if (!holds) {
        std::fprintf(stderr, "request: %s\nreply:   %s\n", request.toHex(' ').constData(),
                     reply.frame.toHex(' ').constData());
    }
    FUZZ_CHECK(holds);
}

void checkReply(const QByteArray& request, const BusReply& reply) {
    const QByteArray& f = reply.frame;
    if (f.isEmpty()) {
        return;
    }
    if (f.startsWith(':')) {
        const auto bytes = QByteArray::fromHex(f.mid(1, f.size() - 3));
        expect(request.startsWith(':'), request, reply);
        expect(bytes.size() >= 3 && asReferenceAsc(bytes.first(bytes.size() - 1)) == f, request,
               reply);
        return;
    }
    expect(!request.startsWith(':'), request, reply);
    expect(f.size() > 2 && withReferenceCrc(f.first(f.size() - 2)) == f, request, reply);
    // Address 0 is a broadcast, answered only when it asks for the address: the driver
    // command, or in PLC mode a register read.
    const bool addressQuery =
        request.size() > 1 && request[0] == 0 && (request[1] == 0x21 || request[1] == 0x03);
    expect(f[0] == request[0] || addressQuery, request, reply);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    DriveBus bus({1, 2}, SwitchLayout{}, 6);
    qint64 now = 0;
    while (in.remaining_bytes() > 0) {
        now += in.ConsumeIntegralInRange(0, 5000);
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            const auto address = in.ConsumeIntegralInRange(0, 3);
            bus.setInputs(in.ConsumeIntegral<quint8>(),
                          address > 0 ? std::optional<quint8>(quint8(address)) : std::nullopt, now);
            break;
        }
        case 1:
            bus.advanceTo(now);
            bus.takeBaudChange();
            break;
        default: {
            const QByteArray request = nextRequest(in);
            checkReply(request, bus.handleRequest(request, now));
            break;
        }
        }
    }
    bus.summary();
    return 0;
}
