// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace torvane {

// A wrong value or a missing reply for one command's replies.
struct ValueFault {
    enum class Kind {
        Offset, // the value plus `amount`
        Value,  // `amount` instead of the value
        Drop,   // no reply at all
    };
    quint8 code = 0;
    Kind kind = Kind::Drop;
    qint64 amount = 0;
};

// "NAME=+N", "NAME=-N", "NAME=N" or "drop:NAME", NAME as the command table names it; for a
// value fault the command's reply must carry a number. Nothing for anything else.
std::optional<ValueFault> parseValueFault(const QString& text);

// Faults to inject into replies, for testing the other side of the line.
struct FaultOptions {
    int replyDelayMs = 0;
    int splitBytes = 0; // 0: the reply goes out in one piece
    int splitPauseMs = 0;
    int corruptEvery = 0; // 0: never
    int dropEvery = 0;    // 0: never
    QByteArray extraBytes;
};

// One piece of output and the pause before it is written.
struct ScheduledPiece {
    int pauseBeforeMs;
    QByteArray bytes;
};

// Turns each reply into the pieces that go on the line. Replies are counted from 1; the
// K-th, 2K-th ... reply is dropped or gets a wrong checksum (dropping wins when both apply).
// A value fault rewrites the value of its command's replies (with a right checksum, in the
// reply's own framing) or drops them; refusals are left alone.
class ReplyFaults {
public:
    // Of the value faults, the first for a command applies.
    explicit ReplyFaults(FaultOptions options = {}, QList<ValueFault> valueFaults = {});

    QList<ScheduledPiece> schedule(QByteArray frame, QByteArrayView trailer);

private:
    // False when the reply is to be dropped.
    bool applyValueFault(QByteArray& frame) const;

    FaultOptions m_options;
    QList<ValueFault> m_valueFaults;
    qint64 m_replies = 0;
};

} // namespace torvane
