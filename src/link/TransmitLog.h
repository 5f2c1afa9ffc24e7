// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "link/LogModel.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace torvane {

// Command code a frame carries: byte 1 of an RTU frame; for an ASC frame the code decoded
// from its hex text (characters 3 and 4), so ASC requests get the right label. The framing
// is the selected one unless the frame checks out only in the other (a command-list line).
std::optional<quint8> frameCommandCode(QByteArrayView frame, ProtocolMode selected);

// Plain-language send-log label of a command code in the language chosen now, or an empty
// text.
QString sendLabel(quint8 code);

// The send log's entry for one transmission, written on top of the log: the label line of
// `frame`'s command (LF CR), the PLC marker line in PLC mode (LF CR), then the hex and
// character dumps of `outgoing` (LF each). The caller has applied the size rule first.
void logTransmission(LogModel& log, QByteArrayView frame, ProtocolMode selected,
                     QByteArrayView outgoing, bool plcMode);

// The send log's entry for a frame that PLC mode cannot map: the label line, the PLC marker
// line and the reason, nothing sent and nothing counted.
void logUnmappable(LogModel& log, QByteArrayView frame, ProtocolMode selected,
                   const QString& reason);

} // namespace torvane
