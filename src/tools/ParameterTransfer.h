// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ParameterSet.h"
#include "tools/QueryExchange.h"

#include <QList>
#include <QObject>

namespace torvane {

// What became of writing a set to one drive.
struct DriveWriteResult {
    quint8 address = 0;
    QStringList written;  // in the order they went, each acknowledged
    QString stoppedAt;    // the setting refused or unanswered; empty when all were written
    bool refused = false; // stoppedAt was refused (otherwise it got no reply)
    bool cancelled = false;
    bool verifyAsked = false;
    ParameterSet readBack;                  // when verified: what the drive holds afterwards
    QList<ParameterDifference> differences; // readable settings that did not read back alike

    bool ok() const {
        return !cancelled && stoppedAt.isEmpty() && (!verifyAsked || differences.isEmpty());
    }
};

// Reads a drive's settings, one query at a time, and writes a set to one drive or to several
// one after another: each write waits for its acknowledgement, and a drive's writing stops at
// the first setting it refuses or leaves unanswered. With verification every readable
// setting is read back afterwards and compared. The address and the line speed are never
// written. Nothing blocks: replies are handed in through offerReply.
class ParameterTransfer : public QObject {
    Q_OBJECT
public:
    explicit ParameterTransfer(PollLink& link, QObject* parent = nullptr);

    // Every drive asked is expected to answer, so a wait cut to the line time would only turn
    // a slow adapter or a busy drive into a refused set: the wait is never shorter than this.
    static constexpr int kLeastWaitMs = 200;
    // Replaces the wait for each reply (0: the one the line's speed gives, at least
    // kLeastWaitMs).
    void setTimeoutMs(int ms) { m_fixedTimeoutMs = ms; }
    void setQuiet(bool quiet) { m_exchange.setQuiet(quiet); }

    // False, with problem() saying why, when nothing started: busy, the port closed, PLC
    // mode (the drivers' own replies are needed), address 0 (nobody answers a broadcast),
    // or a set with a value that does not fit.
    bool read(quint8 address);
    bool write(const QList<quint8>& addresses, const ParameterSet& set, bool verify);
    void cancel();
    bool isRunning() const { return m_stage != Stage::Idle; }
    QString problem() const { return m_problem; }

    // A whole reply from the line: true when it was one the transfer waited for.
    bool offerReply(const Frame& reply) { return m_exchange.offer(reply) != ReplyFate::Other; }

    // What a write to `set` would send, in order, leaving out what is never written.
    static QStringList keysToWrite(const ParameterSet& set);

Q_SIGNALS:
    // One setting asked (a null value: no reply) during a read or a read-back.
    void valueRead(quint8 address, const QString& key, const QJsonValue& value);
    void valueWritten(quint8 address, const QString& key);
    void progressed(int done, int total);
    void readFinished(const ParameterSet& set);
    void driveWritten(const DriveWriteResult& result);
    // The end of a read or of a write to every address.
    void finished(bool cancelled);

private:
    enum class Stage { Idle, Reading, Writing, Verifying };
    bool canStart(quint8 address);
    void startRead(quint8 address, Stage stage);
    void startDrive();
    void next();
    void onAnswered(const QByteArray& data);
    void onTimedOut();
    void endDrive();
    void end(bool cancelled);

    PollLink& m_link;
    QueryExchange m_exchange;
    Stage m_stage = Stage::Idle;
    QString m_problem;
    quint8 m_address = 0;
    qsizetype m_index = 0; // into m_keys
    QStringList m_keys;
    ParameterSet m_read;
    // Writing.
    ParameterSet m_set;
    QList<quint8> m_addresses;
    qsizetype m_driveIndex = 0;
    bool m_verify = false;
    DriveWriteResult m_result;
    int m_done = 0;
    int m_total = 0;
    int m_fixedTimeoutMs = 0;
};

} // namespace torvane
