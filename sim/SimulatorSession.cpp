// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorSession.h"

#include "ConsoleCommands.h"
#include "SerialLine.h"
#include "link/FrameCodec.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace torvane {

namespace {

// Often enough that switch stops and homing show up promptly in a state printout.
constexpr int kTickMs = 20;
// Upper bound on bytes kept in m_stdinBuffer with no newline yet; runConsoleLines clears anything
// longer, so a 5000-byte unterminated paste is dropped whole and never run.
constexpr qsizetype kMaxConsoleLine = 4096;

// ASC frames read best as text, RTU frames as hex pairs.
QString describe(const QByteArray& bytes) {
    // A leading ':' marks an ASCII frame; CR and LF are escaped so each request and reply stays on
    // one log line.
    if (bytes.startsWith(':')) {
        QString text = QString::fromLatin1(bytes);
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return text;
    }
    return FormatHexPairs(bytes).trimmed();
}

// Flushes after every line so a process reading stdout through a pipe sees console answers at once
// rather than when the buffer fills.
void printLine(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// An unknown baud rate falls back to kFirstBaudCode, both for the bus and for each per-drive speed
// below.
SimulatorSession::SimulatorSession(const SimOptions& options, SerialLine* line, QObject* parent)
    : QObject(parent), m_options(options), m_line(line),
      m_bus(options.addresses, options.switches,
            baudCodeForRate(options.baudRate).value_or(kFirstBaudCode)),
      m_faults(options.faults, options.valueFaults) {
    // The clock starts first because setInputs and every later now() read milliseconds since this
    // point.
    m_clock.start();
    m_bus.setInputs(options.inputs, std::nullopt, now());
    m_bus.setFollowLagMs(options.followLagMs);
    for (auto it = options.driveBauds.cbegin(); it != options.driveBauds.cend(); ++it) {
        m_bus.setOwnSpeed(it.key(), baudCodeForRate(it.value()).value_or(kFirstBaudCode));
    }

    // Single-shot, restarted by received while the gatherer holds part of a request; its timeout
    // means the line stayed quiet for frameGapMs, so whatever is pending is flushed and answered
    // as one request.
    m_gapTimer.setSingleShot(true);
    m_gapTimer.setTimerType(Qt::PreciseTimer);
    m_gapTimer.setInterval(options.frameGapMs);
    connect(&m_gapTimer, &QTimer::timeout, this, [this] { answer(m_gatherer.flush()); });

    m_tickTimer.setTimerType(Qt::PreciseTimer);
    m_tickTimer.setInterval(kTickMs);
    // Repeats every 20 ms so drive state advances even while no requests arrive.
    connect(&m_tickTimer, &QTimer::timeout, this, [this] { m_bus.advanceTo(now()); });

    // Single-shot: only one output piece waits on it at a time, and writeNextPiece rearms it for
    // the next.
    m_outputTimer.setSingleShot(true);
    m_outputTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_outputTimer, &QTimer::timeout, this, &SimulatorSession::writeNextPiece);

    connect(m_line, &SerialLine::received, this, &SimulatorSession::received);
    // A failing line ends the session with exit code 1.
    connect(m_line, &SerialLine::failed, this, [this](const QString& message) {
        std::fprintf(stderr, "torvane-drive-sim: %s\n", message.toLocal8Bit().constData());
        Q_EMIT finished(1);
    });
}

// Needs the constructor's setup first; console input is read only from this call on.
void SimulatorSession::start() {
    m_tickTimer.start();
    m_stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdinNotifier, &QSocketNotifier::activated, this,
            &SimulatorSession::readStandardInput);
}

void SimulatorSession::log(const QString& line) const {
    if (m_options.verbose) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
}

void SimulatorSession::received(const QByteArray& bytes) {
    // One chunk of bytes may complete several requests; each is answered in arrival order.
    for (const QByteArray& request : m_gatherer.feed(bytes)) {
        answer(request);
    }
    if (m_gatherer.hasPending()) {
        m_gapTimer.start();
    } else {
        m_gapTimer.stop();
    }
}

void SimulatorSession::answer(const QByteArray& request) {
    // A flush with nothing gathered yields an empty request, which gets no reply.
    if (request.isEmpty()) {
        return;
    }
    // Only drivers set to their own speed care; the others hear whatever speed is set.
    m_bus.setLineSpeed(m_options.driveBauds.isEmpty() ? 0 : m_line->lineSpeed());
    const BusReply reply = m_bus.handleRequest(request, now());
    const QByteArray full = reply.frame + reply.trailer;
    log(QStringLiteral("%1 -> %2")
            .arg(describe(request), full.isEmpty() ? QStringLiteral("no reply") : describe(full)));
    // The reply faults may split, delay or drop the reply. The per-address delay is added to the
    // first piece only, so it postpones the whole reply once: a first pause of 5 ms plus a 30 ms
    // delay gives 35 ms before the first byte.
    QList<ScheduledPiece> pieces = m_faults.schedule(reply.frame, reply.trailer);
    if (!pieces.isEmpty()) {
        pieces.first().pauseBeforeMs += m_options.replyDelays.forAddress(reply.responder);
    }
    queueOutput(std::move(pieces));
}

// Pieces go behind any output still waiting, so replies leave in the order their requests came.
void SimulatorSession::queueOutput(QList<ScheduledPiece> pieces) {
    for (ScheduledPiece& piece : pieces) {
        m_output.append({piece.pauseBeforeMs, std::move(piece.bytes), std::nullopt});
    }
    // A new speed applies after the reply that confirms it (or at once when none is sent).
    if (const auto code = m_bus.takeBaudChange()) {
        log(QStringLiteral("line speed %1 after this reply").arg(baudRateForCode(*code)));
        // A piece with no bytes carrying the new rate, queued after the reply's pieces, so the
        // speed switches only once the last reply byte has been written.
        m_output.append({0, {}, baudRateForCode(*code)});
    }
    // If a piece is already waiting the timer is running, and writeNextPiece chains the new pieces
    // after it.
    if (!m_output.isEmpty() && !m_outputTimer.isActive()) {
        m_outputTimer.start(m_output.constFirst().pauseBeforeMs);
    }
}

void SimulatorSession::writeNextPiece() {
    if (m_output.isEmpty()) {
        return;
    }
    const OutputPiece piece = m_output.takeFirst();
    if (!piece.bytes.isEmpty()) {
        m_line->write(piece.bytes);
    }
    if (piece.speedAfter) {
        m_line->setSpeedAfterOutput(*piece.speedAfter);
    }
    // Each piece's pause counts from the write of the piece before it.
    if (!m_output.isEmpty()) {
        m_outputTimer.start(m_output.constFirst().pauseBeforeMs);
    }
}

void SimulatorSession::readStandardInput() {
    char buffer[4096];
    // One read per notification; bytes of a partial line stay in m_stdinBuffer until its newline
    // arrives.
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Interrupted or nothing available: wait for the next notification.
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    // End of input (0) or a hard error: the notifier is disabled so it stops firing, and a newline
    // is appended so a last line without one still runs.
    if (count <= 0) {
        m_stdinNotifier->setEnabled(false);
        m_stdinBuffer.append('\n');
        runConsoleLines();
        // Without exitOnStdinEof the simulator keeps serving the line after the console closes.
        if (m_options.exitOnStdinEof) {
            Q_EMIT finished(0);
        }
        return;
    }
    m_stdinBuffer.append(buffer, count);
    runConsoleLines();
}

void SimulatorSession::runConsoleLines() {
    qsizetype end = 0;
    while ((end = m_stdinBuffer.indexOf('\n')) >= 0) {
        // Trimming also removes a trailing '\r', so CRLF input runs the same commands.
        const QString line = QString::fromLocal8Bit(m_stdinBuffer.left(end)).trimmed();
        m_stdinBuffer.remove(0, end + 1);
        ConsoleResult result = runConsoleLine(m_bus, line, now());
        // Only the session holds the line, so dropping the connection is done here, and its
        // outcome replaces the command's own output.
        if (result.dropConnection) {
            result.output = m_line->dropConnection() ? QStringLiteral("connection dropped")
                                                     : QStringLiteral("no connection to drop");
        }
        if (!result.output.isEmpty()) {
            printLine(result.output);
        }
        // An empty call still picks up a speed change a console command made on the bus; with no
        // output waiting it applies at once.
        queueOutput({});
        // Lines still in the buffer after a quit are never run.
        if (result.quit) {
            Q_EMIT finished(0);
            return;
        }
    }
    // A line without end that grows past any command is noise.
    if (m_stdinBuffer.size() > kMaxConsoleLine) {
        m_stdinBuffer.clear();
    }
}

} // namespace torvane
