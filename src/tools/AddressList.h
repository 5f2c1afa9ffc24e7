// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace torvane {

// A list of drive addresses as a user types it: decimal numbers and ranges separated by
// commas, "1-4,7". Each address is 1..247 (0 would reach every drive) and counts once, in
// the order first written. Anything else is refused with a message naming the bad part.
struct AddressList {
    QList<quint8> addresses;
    QString problem; // empty when the list was read
};
AddressList parseAddressList(const QString& text);

} // namespace torvane
