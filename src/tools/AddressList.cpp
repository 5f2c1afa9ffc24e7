// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/AddressList.h"

#include <QCoreApplication>

namespace torvane {

namespace {

std::optional<int> hexAddress(QStringView text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 16);
    return ok && value >= 1 && value <= 255 ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<QList<quint8>> parseAddressList(QStringView text, QString* problem) {
    auto fail = [problem](QStringView part) {
        *problem = QCoreApplication::translate("torvane::AddressList",
                                               "地址表“%1”有误：须为 1..FF 的16进制地址或范围，"
                                               "以逗号分隔，如“1-8,C”")
                       .arg(part.toString());
        return std::nullopt;
    };
    QList<quint8> addresses;
    if (text.trimmed().isEmpty()) {
        return fail(text);
    }
    for (QStringView part : text.split(u',')) {
        const qsizetype dash = part.indexOf(u'-');
        const auto first = hexAddress(dash < 0 ? part : part.first(dash));
        const auto last = dash < 0 ? first : hexAddress(part.sliced(dash + 1));
        if (!first || !last || *last < *first) {
            return fail(part);
        }
        for (int address = *first; address <= *last; ++address) {
            if (addresses.contains(quint8(address))) {
                return fail(part);
            }
            addresses.append(quint8(address));
        }
    }
    return addresses;
}

} // namespace torvane
