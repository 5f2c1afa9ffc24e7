// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DriveBus.h"
#include "ReplyFaults.h"
#include "RequestGatherer.h"
#include "SimOptions.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

namespace torvane {

class SerialLine;

// Runs the simulated drivers on a line: gathers requests, answers them through the fault
// injection, keeps the drivers' clocks going, and reads console lines from standard input.
class SimulatorSession : public QObject {
    Q_OBJECT
public:
    SimulatorSession(const SimOptions& options, SerialLine* line, QObject* parent = nullptr);

    void start();

Q_SIGNALS:
    void finished(int exitCode);

private:
    struct OutputPiece {
        int pauseBeforeMs;
        QByteArray bytes;
        std::optional<int> speedAfter;
    };

    qint64 now() const { return m_clock.elapsed(); }
    void received(const QByteArray& bytes);
    void answer(const QByteArray& request);
    void queueOutput(QList<ScheduledPiece> pieces);
    void writeNextPiece();
    void readStandardInput();
    void runConsoleLines();
    void log(const QString& line) const;

    SimOptions m_options;
    SerialLine* m_line;
    DriveBus m_bus;
    RequestGatherer m_gatherer;
    ReplyFaults m_faults;
    QElapsedTimer m_clock;
    QTimer m_gapTimer;
    QTimer m_tickTimer;
    QTimer m_outputTimer;
    QList<OutputPiece> m_output;
    QSocketNotifier* m_stdinNotifier = nullptr;
    QByteArray m_stdinBuffer;
};

} // namespace torvane
