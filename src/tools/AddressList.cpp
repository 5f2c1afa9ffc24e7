// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/AddressList.h"

#include <QCoreApplication>

namespace torvane {

namespace {

// 0 is left out of the range.
constexpr int kFirst = 1;
constexpr int kLast = 247;

// A decimal address of kFirst..kLast, or -1.
int readAddress(QStringView text) {
    bool ok = false;
    // toInt accepts a leading '+', so the sign is refused separately. For example, " 12 " gives
    // 12, while "+5", "0", "248" and "" each give -1.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value >= kFirst && value <= kLast && !text.trimmed().startsWith(u'+') ? value : -1;
}

} // namespace

AddressList parseAddressList(const QString& text) {
    AddressList list;
    // Clearing the addresses already gathered means a refused list never returns a partial result;
    // the message quotes the trimmed bad part.
    const auto refuse = [&list](QStringView part) {
        list.addresses.clear();
        list.problem =
            QCoreApplication::translate("Workbench", "地址列表中“%1”不是 1 到 247 的地址或地址范围")
                .arg(part.trimmed().toString());
        return list;
    };
    if (text.trimmed().isEmpty()) {
        list.problem = QCoreApplication::translate("Workbench", "地址列表为空");
        return list;
    }
    for (const QStringView part : QStringView(text).split(u',')) {
        // Only the first dash splits the part. "3-5" gives 3..5 and "7" gives 7..7. "5-3", "3-"
        // and "1-2-3" are each refused, because `to` is below `from` or reads as -1.
        const qsizetype dash = part.indexOf(u'-');
        const int from = readAddress(dash < 0 ? part : part.left(dash));
        const int to = dash < 0 ? from : readAddress(part.mid(dash + 1));
        if (from < 0 || to < from) {
            return refuse(part);
        }
        for (int address = from; address <= to; ++address) {
            // A repeat is skipped, so "1-3,2" gives 1, 2, 3.
            if (!list.addresses.contains(quint8(address))) {
                list.addresses << quint8(address);
            }
        }
    }
    return list;
}

} // namespace torvane
