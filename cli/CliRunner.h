// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliLink.h"
#include "ReplyReport.h"
#include "serial/CommPort.h"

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

enum class OutputStyle { Plain, Json, Quiet };

struct CliOptions {
    QString port; // a device path or COM1..COM9
    qint32 baud = 9600;
    quint8 address = 1;
    CliLinkSettings link;
    int timeoutMs = 1000;
    OutputStyle output = OutputStyle::Plain;
    bool verbose = false;
    QByteArray request;  // one command: its request bytes
    QString setValues;   // and its arguments as typed, for the line that says what was set
    QStringList runList; // or the entries of a command file
    int loops = 1;       // passes over the list; 0 runs until interrupted
    int gapMs = 1000;    // between list entries without a delay entry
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
    void sendFrame(const QByteArray& frame);
    void onReply(const QByteArray& chunk, const ReplyDecoding& decoding);
    void onTimeout();
    void tick();
    void endRun();
    void print(const ReplyReport& report);
    void finish(int code);
    bool running() const { return !m_options.runList.isEmpty(); }

    CliOptions m_options;
    CommPort m_port;
    CliLink m_link;
    QTimer m_timeout;
    QTimer m_ticks;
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
};

} // namespace torvane
