// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "link/LogModel.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace torvane {

// Plain-language send-log label of a command code in the language chosen now, or an empty
// text.
QString sendLabel(quint8 code);

// The send log's entry for one transmission, written on top of the log: the label line of
// `frame`'s command (LF CR), the PLC marker line in PLC mode (LF CR), then the hex and
// character dumps of `outgoing` (LF each). The caller has applied the size rule first.
void logTransmission(LogModel& log, const Frame& frame, QByteArrayView outgoing, bool plcMode);

// The send log's entry for a frame that PLC mode cannot map: the label line, the PLC marker
// line and the reason, nothing sent and nothing counted.
void logUnmappable(LogModel& log, const Frame& frame, const QString& reason);

} // namespace torvane
