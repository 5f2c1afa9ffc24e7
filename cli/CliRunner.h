// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReplyReport.h"
#include "link/DeadlinePacer.h"
#include "link/LinkSession.h"
#include "serial/CommPort.h"
#include "tools/ListExpectation.h"
#include "tools/ListRunReport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace torvane {

enum ExitCode {
    ExitReplied = 0,
    ExitNoReply = 1,
    ExitFailureReply = 2,
    ExitUsage = 3,
    ExitPort = 4,
};

// The device COM1..COM9 stands for, as the workbench resolves it.
QString deviceForPort(int portNumber);

enum class OutputStyle { Plain, Json, Quiet };

struct CliOptions {
    QString port; // a device path or COM1..COM9
    qint32 baud = 9600;
    quint8 address = 1;
    LinkSettings link;
    int timeoutMs = 1000;
    OutputStyle output = OutputStyle::Plain;
    bool verbose = false;
    QByteArray request;  // one command: its request bytes
    QString setValues;   // and its arguments as typed, for the line that says what was set
    QStringList runList; // or the entries of a command file
    int loops = 1;       // passes over the list; 0 runs until interrupted
    int gapMs = 1000;    // between list entries without a delay entry
    QString junitPath;   // where a run writes its JUnit report, or empty
    QString runName;     // the run's file, naming the report's suite
};

// Sends one request and waits for its reply, or runs a command list, printing each reply.
// The process ends through QCoreApplication::exit with one of the exit codes.
class CliRunner : public QObject {
    Q_OBJECT
public:
    explicit CliRunner(CliOptions options, QObject* parent = nullptr);

    // Call with the event loop running.
    void start();

private:
    // The port stands: the request or the list goes out.
    void begin();
    // A request of the run waiting for its reply (or for its silence to be long enough).
    struct Outstanding {
        ReplyContext context;
        std::optional<ReadExpectation> expectation;
        bool replyExpected = true;
        EntryRecord record;
        qint64 sentNs = 0;
        QString lastProblem;
        qsizetype slot = -1; // its place among the records, when they are kept
    };

    void sendFrame(const QByteArray& frame);
    void sendRunFrame(const QByteArray& frame, qint16 index);
    void onReply(const QByteArray& chunk, const ReplyDecoding& decoding, const Frame& reply);
    void onRunReply(const Frame& reply, const ReplyDecoding& decoding);
    void onTimeout();
    void onRunTimeout();
    void armRunTimeout();
    void settle(Outstanding outstanding, const ReplyReport* report, const QByteArray& chunk);
    void printTimeout(const ReplyContext& expected, const QString& problem);
    void tick();
    void roomAvailable();
    void endRun();
    void print(const ReplyReport& report, qint64 sentNs);
    void finish(int code);
    bool running() const { return !m_options.runList.isEmpty(); }

    CliOptions m_options;
    CommPort m_port;
    LinkSession m_session;
    QTimer m_timeout;
    DeadlinePacer m_ticks;
    bool m_paced = false; // the ticks keep to deadlines laid from the first one
    bool m_waitingForRoom = false;
    QElapsedTimer m_sentAt;
    ReplyContext m_expected;
    bool m_awaiting = false;
    bool m_finished = false;
    bool m_ending = false;
    QString m_lastProblem;
    // The list run.
    qint16 m_index = 0;
    int m_passes = 0;
    int m_failures = 0;
    int m_missing = 0;
    QElapsedTimer m_runClock;
    QList<Outstanding> m_outstanding;
    QList<EntryRecord> m_records; // only for a report
};

} // namespace torvane
