// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TransmitLog.h"

#include "link/CodePage.h"
#include "link/FrameCodec.h"
#include "protocol/DriverCommands.h"

#include <QCoreApplication>

namespace torvane {

std::optional<quint8> frameCommandCode(QByteArrayView frame, ProtocolMode selected) {
    if (!frame.isEmpty() && frame[0] == ':' && FramingOf(frame, selected) == ProtocolMode::Asc) {
        if (frame.size() < 5) {
            return std::nullopt;
        }
        const int high = hexDigitValue(frame[3]);
        const int low = hexDigitValue(frame[4]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        return static_cast<quint8>(high * 16 + low);
    }
    if (frame.size() < 2) {
        return std::nullopt;
    }
    return static_cast<quint8>(frame[1]);
}

QString sendLabel(quint8 code) {
    const DriverCommand* command = findDriverCommand(code);
    return command != nullptr && command->sendLabel != nullptr
               ? QCoreApplication::translate("Workbench", command->sendLabel)
               : QString();
}

namespace {

QString labelLine(QByteArrayView frame, ProtocolMode selected) {
    if (const auto code = frameCommandCode(frame, selected)) {
        const QString label = sendLabel(*code);
        if (!label.isEmpty()) {
            return label + QStringLiteral("\n\r");
        }
    }
    return {};
}

QString plcMarker() {
    return QCoreApplication::translate("Workbench", "西门子标准格式:") + QStringLiteral("\n\r");
}

} // namespace

void logTransmission(LogModel& log, QByteArrayView frame, ProtocolMode selected,
                     QByteArrayView outgoing, bool plcMode) {
    // One prepend of the whole entry reads the same as the pieces put on top one by one.
    QString entry = QStringLiteral("SndAsc:") + dumpCharacters(outgoing) + u'\n' +
                    QStringLiteral("SndHex:") + FormatHexPairs(outgoing) + u'\n';
    if (plcMode) {
        entry += plcMarker();
    }
    entry += labelLine(frame, selected);
    log.prepend(entry);
    log.addBytes(outgoing.size());
}

void logUnmappable(LogModel& log, QByteArrayView frame, ProtocolMode selected,
                   const QString& reason) {
    log.prepend(reason + QStringLiteral("\n\r") + plcMarker() + labelLine(frame, selected));
}

} // namespace torvane
