// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What a run of a command list did with each request, and the reports written from it: JUnit
// XML for CI servers, CSV for spreadsheets, and one self-contained HTML page.

namespace torvane {

struct EntryRecord {
    int entry = 0;       // zero-based row of the request in the list
    int loop = 1;        // counted from 1
    QString request;     // hex pairs of the frame sent
    QString reply;       // hex pairs of the reply; empty when none came
    QString value;       // the reply's number, when it carries one
    QString expectation; // the expectation line, or empty for the default
    bool passed = false;
    QString reason; // why it failed
    QDateTime sentAt;
    double ms = 0; // from the request to its reply, or to giving up on it
};

struct RunTally {
    int passed = 0;
    int failed = 0;
};
RunTally tally(const QList<EntryRecord>& records);

// One test case per entry and loop, a failure with the reason for each that failed.
QByteArray junitXml(const QString& suiteName, const QList<EntryRecord>& records);
// One row per record after a header row; fields quoted where they need it.
QByteArray csvReport(const QList<EntryRecord>& records);
// A page that needs nothing beside it: styles inline, no scripts, no links.
QByteArray htmlReport(const QString& title, const QList<EntryRecord>& records);

// Writes `bytes` to `path` as a whole (the old file stays until the new one is complete).
// Returns why it failed, or the empty text.
QString writeReportFile(const QString& path, const QByteArray& bytes);

} // namespace torvane
