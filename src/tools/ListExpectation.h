// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/DriverCommands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

// What a list entry's reply must be. In a command file it is the line right after the request:
//   Expect:ok                       any reply that is not a refusal
//   Expect:timeout                  no reply at all
//   Expect:NAME=VALUE               the reply of command NAME carries VALUE
//   Expect:NAME in LOW..HIGH        ... a value from LOW to HIGH, both included
// NAME is the command table's name (query_start_speed); the value is the reply's number.

namespace torvane {

struct Expectation {
    enum class Kind { Reply, Silence, Equals, Within };
    Kind kind = Kind::Reply;
    const DriverCommand* command = nullptr; // Equals and Within
    qint64 low = 0;                         // Equals: the value
    qint64 high = 0;

    bool operator==(const Expectation&) const = default;
};

// An expectation line as read: `problem` says why a line that starts like one is unreadable.
struct ReadExpectation {
    std::optional<Expectation> expectation;
    QString problem;
};

// True for a line that starts with "Expect:" (and so is never sent).
bool isExpectationEntry(QStringView entry);
// Reads an expectation line; nothing when the line is none.
std::optional<ReadExpectation> readExpectation(QStringView entry);
// The line that writes `expectation`.
QString expectationEntry(const Expectation& expectation);

// The expectation attached to the request at `index`: the expectation line right after it.
std::optional<ReadExpectation> expectationAfter(qsizetype count,
                                                const std::function<QString(qsizetype)>& entryAt,
                                                qsizetype index);

// The number a reply carries, when its command's reply is a number (the moving flag for the
// status query). `reply` is address, code, length, data without the checksum.
std::optional<qint64> replyNumber(const DriverCommand& command, const QByteArray& reply);

// A reply answers a request when it comes from the asked address (anyone answers a request
// to address 0) and carries the asked command, refused or not.
bool answers(const QByteArray& reply, quint8 address, quint8 code);

struct Verdict {
    bool passed = false;
    QString reason; // why it failed; empty when it passed
    QString value;  // the reply's number, when it carries one
};

// Judges one request's outcome. `reply` is the matched reply (address, code, length, data
// without checksum), or nothing when none came in time. Without an expectation a reply that
// is not a refusal passes, and so does silence when `replyExpected` is false.
Verdict judgeReply(const std::optional<ReadExpectation>& expectation, quint8 requestCode,
                   bool replyExpected, const std::optional<QByteArray>& reply);

} // namespace torvane
