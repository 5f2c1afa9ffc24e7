// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter set file reader: any text gives a set or a problem, never a crash; a set read
// is written back so that reading it again gives the same values and the same file, and
// every value it holds makes a request.
#include "FuzzCheck.h"
#include "tools/ParameterSet.h"

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QString problem;
    const std::optional<ParameterSet> set = ParameterSet::fromJson(text, &problem);
    if (!set) {
        FUZZ_CHECK(!problem.isEmpty());
        return 0;
    }
    const QByteArray written = set->toJson();
    const std::optional<ParameterSet> again = ParameterSet::fromJson(written, &problem);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->toJson() == written);
    FUZZ_CHECK(again->unknownKeys() == set->unknownKeys());
    FUZZ_CHECK(again->missing() == set->missing());
    for (const ParameterSetting& setting : parameterSettings()) {
        FUZZ_CHECK(again->contains(setting.key) == set->contains(setting.key));
        if (set->contains(setting.key) && !set->value(setting.key).isNull()) {
            FUZZ_CHECK(setting.writeRequest(1, set->value(setting.key)).has_value());
        }
    }
    return 0;
}
