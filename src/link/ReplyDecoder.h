// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "protocol/DriverCommands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace torvane {

// The lamps a reply switches: the motion state's and switches', and the five inputs.
enum class Indicator {
    Moving,
    LeftLimit,
    ZeroSwitch,
    RightLimit,
    Input1,
    Input2,
    Input3,
    Input4,
    Input5,
};

// What one received chunk means for the window. The decoder never touches a widget: it says
// which quantity gets which text and which indicator goes on or off, and the window shows
// them in its controls.
struct ReplyDecoding {
    struct TextUpdate {
        Quantity quantity;
        QString text;
    };
    struct LampUpdate {
        Indicator indicator;
        bool on;
    };
    QString logLine; // the plain-language line with its LF CR, or empty
    // The same line untranslated and without its line end: capture files are written in one
    // language whatever the window speaks.
    QString captureLine;
    std::vector<TextUpdate> texts;
    std::vector<LampUpdate> lamps;
};

// Decodes one gathered reply by its command byte, as its checksum verdict allows: only a
// reply with a right checksum is decoded; one with a wrong CRC or LRC gets a line saying so
// and changes no control. The texts are in the language chosen when the reply is decoded.
ReplyDecoding decodeReply(const Frame& reply);
// The same for the request bytes of a reply, [address][code][length][data], known to be
// right (a register reply read back as the driver's own).
ReplyDecoding decodeRequestOfReply(QByteArrayView request);
// The language changed: labels are translated again when next decoded.
void forgetTranslatedReplyLabels();

// Value text of a decoded number: a blank before zero and positive values, "-" otherwise.
QString valueText(qint64 value);

// The receive log's dump lines for a chunk, "RecAsc:" line first: each ends with LF.
QString receiveDumpLines(QByteArrayView chunk);

} // namespace torvane
