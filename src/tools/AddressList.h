// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace torvane {

// Device addresses typed as a list: hexadecimal like every address the workbench reads,
// single ones and ranges separated by commas ("1-8,C"). Address 0 (a broadcast), a reversed
// range and an address named twice are refused: nothing goes where the user did not mean.
// Nothing, with `problem` set, for a list that is not one.
std::optional<QList<quint8>> parseAddressList(QStringView text, QString* problem);

} // namespace torvane
