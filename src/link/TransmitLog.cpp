// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TransmitLog.h"

#include "link/CodePage.h"
#include "link/FrameCodec.h"
#include "protocol/DriverCommands.h"

#include <QCoreApplication>

namespace torvane {

// Looks the code up in the driver command table; an unknown code or a row without a send label
// gives an empty text, so callers test isEmpty rather than a null pointer.
QString sendLabel(quint8 code) {
    const DriverCommand* command = findDriverCommand(code);
    return command != nullptr && command->sendLabel != nullptr
               ? QCoreApplication::translate("Workbench", command->sendLabel)
               : QString();
}

namespace {

// Empty for a frame with no command code or an unlabelled one, so the entry then has no label line
// at all.
QString labelLine(const Frame& frame) {
    if (frame.code) {
        const QString label = sendLabel(*frame.code);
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

// The count added is the size of outgoing rather than of the frame, so in PLC mode the mapped
// request's bytes are what is counted.
void logTransmission(LogModel& log, const Frame& frame, QByteArrayView outgoing, bool plcMode) {
    // One prepend of the whole entry reads the same as the pieces put on top one by one.
    QString entry = QStringLiteral("SndAsc:") + dumpCharacters(outgoing) + u'\n' +
                    QStringLiteral("SndHex:") + FormatHexPairs(outgoing) + u'\n';
    if (plcMode) {
        entry += plcMarker();
    }
    entry += labelLine(frame);
    log.prepend(entry);
    log.addBytes(outgoing.size());
}

void logUnmappable(LogModel& log, const Frame& frame, const QString& reason) {
    // No byte count is added here since nothing reached the port, and the PLC marker is written
    // without checking any mode flag.
    log.prepend(reason + QStringLiteral("\n\r") + plcMarker() + labelLine(frame));
}

} // namespace torvane
