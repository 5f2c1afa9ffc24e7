// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ParameterSet.h"

#include <QStringList>

namespace torvane {

// The keys of a comparison's differences, in their order.
inline QStringList keysOf(const QList<ParameterDifference>& differences) {
    QStringList keys;
    for (const ParameterDifference& difference : differences) {
        keys << difference.key;
    }
    return keys;
}

} // namespace torvane
