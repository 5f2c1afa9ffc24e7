// SPDX-License-Identifier: GPL-3.0-or-later
// The PLC mapping: any frame and any register base text either map to one well-formed
// Modbus request (function 3 or 16, right CRC, the frame's address) or are refused with a
// reason, never both and never neither.
#include "FuzzCheck.h"
#include "ReferenceChecksums.h"
#include "link/FrameCodec.h"
#include "link/PlcMapping.h"

#include <QByteArray>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool read = in.ConsumeBool();
    const QString base = QString::fromStdString(in.ConsumeRandomLengthString(24));
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray frame(rest.data(), qsizetype(rest.size()));

    const PlcMapping mapped = MapToPlcRequest(readFrame(frame, ProtocolMode::Rtu), base, read);
    FUZZ_CHECK(mapped.request.isEmpty() != mapped.problem.isEmpty());
    if (mapped.request.isEmpty()) {
        return 0;
    }
    const QByteArray& r = mapped.request;
    FUZZ_CHECK(withReferenceCrc(r.first(r.size() - 2)) == r);
    if (!frame.startsWith(':')) {
        FUZZ_CHECK(r[0] == frame[0]);
    }
    if (read) {
        FUZZ_CHECK(r.size() == 8 && r[1] == '\x03' && r[4] == 0);
    } else {
        FUZZ_CHECK(r.size() >= 9 && r[1] == '\x10');
        const int registers = (quint8(r[4]) << 8) | quint8(r[5]);
        const int count = quint8(r[6]);
        FUZZ_CHECK(count == 2 * registers && count % 4 == 0 && r.size() == 9 + count);
    }
    return 0;
}
