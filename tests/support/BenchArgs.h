// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace torvane {

// The one option the benchmarks share: "--seconds N" (at least 1). Nothing, after a usage
// line on stderr, for anything else.
inline std::optional<int> benchSeconds(int argc, char** argv, int fallback) {
    int seconds = fallback;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--seconds" && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N]\n", argv[0]);
            return std::nullopt;
        }
    }
    return seconds;
}

} // namespace torvane
