// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRunner.h"

#include "CliPort.h"
#include "CliRequest.h"
#include "link/FrameCodec.h"
#include "link/TextParsing.h"
#include "serial/PortResolver.h"
#include "tools/CommandList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSerialPortInfo>

#include <cstdio>

namespace torvane {

namespace {

// Appends the newline, encodes as UTF-8 and flushes at once, so stdout and stderr lines keep the
// order they were written in even when both go to one terminal or pipe.
void writeLine(FILE* stream, const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

// Lists the system location of every serial port Qt reports, then hands that list, the links found
// under /dev/serial/by-id and an environment lookup to PortResolver, which chooses the device for
// the port number.
QString deviceForPort(int portNumber) {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices << info.systemLocation();
    }
    const PortResolver resolver(
        devices, PortResolver::readStableLinks(QStringLiteral("/dev/serial/by-id")),
        [](const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); });
    return resolver.deviceFor(portNumber);
}

CliRunner::CliRunner(CliOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_port(
          [this](int portNumber) {
              // When PortResolver reads the configured name as a port number, the device is
              // resolved when the port asks for it. Any other name is used unchanged as the device
              // path.
              return PortResolver::portNumberFromName(m_options.port) ? deviceForPort(portNumber)
                                                                      : m_options.port;
          },
          this),
      m_session(m_port, this) {
    // One single-shot timer serves two waits: the single request's wait and the run's deadline for
    // its oldest outstanding request. armRunTimeout restarts it whenever the oldest request
    // changes.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { running() ? onRunTimeout() : onTimeout(); });
    connect(&m_ticks, &DeadlinePacer::due, this, &CliRunner::tick);
    // The session decodes the raw bytes and emits replyDecoded, which reaches onReply.
    connect(&m_port, &CommPort::bytesArrived, &m_session, &LinkSession::receive);
    connect(&m_session, &LinkSession::replyDecoded, this, &CliRunner::onReply);
    // In verbose mode each frame written is echoed on stderr as hex pairs after "> ".
    connect(&m_session, &LinkSession::frameWritten, this, [this](const Transmission& sent) {
        if (m_options.verbose) {
            writeLine(stderr, QStringLiteral("> ") + FormatHexPairs(sent.outgoing).trimmed());
        }
    });
    connect(&m_session, &LinkSession::roomAvailable, this, &CliRunner::roomAvailable);
    // A lost port ends the process with ExitPort. Because finish returns early once it has run,
    // later events cannot change the exit code.
    connect(&m_port, &CommPort::portLost, this, [this](const QString& message) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + message);
        finish(ExitPort);
    });
}

// openCliPort returns a problem text when the port cannot be opened. Otherwise begin, passed here
// as the callback, takes over.
void CliRunner::start() {
    if (const QString problem =
            openCliPort(m_port, m_options.port, m_options.baud, this, [this] { begin(); });
        !problem.isEmpty()) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + problem);
        finish(ExitPort);
    }
}

void CliRunner::begin() {
    // The settings are applied and the session is told the port is open before any frame is built,
    // since both sending paths read the outgoing bytes through the session.
    m_session.setSettings(m_options.link);
    m_session.portOpened();
    // The run clock starts before the first tick. Every Outstanding.sentNs and every run deadline
    // is measured on it.
    if (running()) {
        m_runClock.start();
        tick();
        return;
    }
    const QByteArray frame = BuildFrame(m_options.request, m_options.link.mode);
    sendFrame(frame);
    // sendFrame cleared m_awaiting because the addressee gives no answer. The output is flushed so
    // the bytes leave before finish closes the port, and the request counts as done.
    if (!m_awaiting) {
        m_port.flushOutput();
        finish(ExitReplied);
        return;
    }
    // Whichever comes first, onReply or onTimeout, ends the process.
    m_timeout.start(m_options.timeoutMs);
}

// Decodes the outgoing bytes to learn the addressee and command code, and keeps them in m_expected
// so replies can be matched. It also clears the previous malformed-reply text. m_sentAt restarts
// just before the send, so the printed time covers the line time as well.
void CliRunner::sendFrame(const QByteArray& bytes) {
    const Frame frame = m_session.readOutgoing(bytes);
    const Addressee asked = addresseeOf(frame);
    m_expected = {m_options.link.plcMode, asked.address, asked.code};
    m_awaiting = asked.answers;
    m_lastProblem.clear();
    m_sentAt.start();
    m_session.sendNow(frame);
}

// Builds an Outstanding for the request: its reply context, whether an answer is due, and the
// expectation that expectationAfter finds in the rows after entry index. The Outstanding then
// waits in m_outstanding or is settled at once.
void CliRunner::sendRunFrame(const QByteArray& bytes, qint16 index) {
    const QStringList& list = m_options.runList;
    const Frame frame = m_session.readOutgoing(bytes);
    const Addressee asked = addresseeOf(frame);
    Outstanding sent;
    sent.context = {m_options.link.plcMode, asked.address, asked.code};
    sent.replyExpected = asked.answers;
    sent.expectation = expectationAfter(
        list.size(), [&list](qsizetype row) { return list.at(row); }, index);
    sent.record.entry = index;
    // m_passes counts completed passes, so requests in the first pass record loop 1.
    sent.record.loop = m_passes + 1;
    sent.record.request = FormatHexPairs(frame.bytes).trimmed();
    // Holds the text of the row after the request only when expectationAfter found an expectation
    // there. For example, entry 3 takes list.at(4).
    sent.record.expectation = sent.expectation ? list.at(index + 1) : QString();
    sent.record.sentAt = QDateTime::currentDateTime();
    sent.sentNs = m_runClock.nsecsElapsed();
    if (!m_options.junitPath.isEmpty()) {
        // Kept in the order the requests went, whatever order their replies come in.
        sent.slot = m_records.size();
        m_records.append(sent.record);
    }
    m_session.sendNow(frame);
    if (!sent.replyExpected && !sent.expectation) {
        // Nothing answers it and nothing is asked of it: done once it is out.
        settle(std::move(sent), nullptr, {});
        return;
    }
    m_outstanding.append(std::move(sent));
    // The timer is re-armed for the oldest outstanding request, which may not be this one.
    armRunTimeout();
}

// Example: timeoutMs is 1000, the oldest request went at 2.0 s and the clock reads 2.4 s. dueNs is
// 3.0e9 and leftNs is 6.0e8, so the timer starts at 600 ms. Rounding up keeps the timer from
// firing before the deadline has passed, when onRunTimeout would find nothing expired. A deadline
// already past is clamped to 0 and fires at once.
void CliRunner::armRunTimeout() {
    if (m_outstanding.isEmpty()) {
        m_timeout.stop();
        return;
    }
    // Every request waits as long, so the oldest is the first to give up on.
    const qint64 dueNs = m_outstanding.constFirst().sentNs + qint64(m_options.timeoutMs) * 1000000;
    const qint64 leftNs = std::max<qint64>(0, dueNs - m_runClock.nsecsElapsed());
    m_timeout.start(int((leftNs + 999999) / 1000000));
}

// Tries the outstanding requests in send order, and the first whose context the reply concerns
// decides. A reply that concerns none of them is dropped without a word.
void CliRunner::onRunReply(const Frame& reply, const ReplyDecoding& decoding) {
    for (qsizetype i = 0; i < m_outstanding.size(); ++i) {
        const ReplyReport report = reportReply(reply, decoding, m_outstanding[i].context);
        switch (report.kind) {
        case ReplyReport::Kind::Unrelated:
            continue;
        case ReplyReport::Kind::Malformed:
            // Not an answer: the right one may still come before the time is up.
            m_outstanding[i].lastProblem = report.problem;
            if (m_options.verbose) {
                writeLine(stderr, QStringLiteral("torvane-cli: ") + report.problem);
            }
            return;
        case ReplyReport::Kind::Success:
        case ReplyReport::Kind::Failure:
            break;
        }
        // Taking the request out may change which one is oldest, hence the re-arm. If endRun has
        // already run, it is called again to see whether this was the last reply it waited for.
        Outstanding answered = m_outstanding.takeAt(i);
        print(report, answered.sentNs);
        settle(std::move(answered), &report, reply.bytes);
        armRunTimeout();
        if (m_ending) {
            endRun();
        }
        return;
    }
}

// Requests are appended in send order and all wait the same timeoutMs, so the expired ones always
// form a prefix of the queue. The loop stops at the first request still within its time.
void CliRunner::onRunTimeout() {
    const qint64 nowNs = m_runClock.nsecsElapsed();
    const qint64 waitNs = qint64(m_options.timeoutMs) * 1000000;
    while (!m_outstanding.isEmpty() && m_outstanding.constFirst().sentNs + waitNs <= nowNs) {
        Outstanding silent = m_outstanding.takeFirst();
        // A request whose expectation is silence has met it by timing out. No timeout message is
        // printed, but settle still judges it with no reply.
        const bool silenceWanted =
            silent.expectation && silent.expectation->expectation &&
            silent.expectation->expectation->kind == Expectation::Kind::Silence;
        if (!silenceWanted) {
            printTimeout(silent.context, silent.lastProblem);
        }
        settle(std::move(silent), nullptr, {});
    }
    armRunTimeout();
    if (m_ending) {
        endRun();
    }
}

// Judges the request with judgeReply: its expectation, its command code (0 when there is none),
// whether an answer was due, and the driver reply when there is a report. The verdict and the time
// since sending go into the entry's record.
void CliRunner::settle(Outstanding outstanding, const ReplyReport* report,
                       const QByteArray& chunk) {
    const std::optional<QByteArray> reply =
        report ? std::optional<QByteArray>(report->driverReply) : std::nullopt;
    const Verdict verdict =
        judgeReply(outstanding.expectation, outstanding.context.code.value_or(0),
                   outstanding.replyExpected, reply);
    EntryRecord& record = outstanding.record;
    record.reply = report ? FormatHexPairs(chunk).trimmed() : QString();
    record.value = verdict.value;
    record.passed = verdict.passed;
    record.reason = verdict.reason;
    record.ms = double(m_runClock.nsecsElapsed() - outstanding.sentNs) / 1e6;
    if (!verdict.passed) {
        // Without an expectation the reply line or the timeout message already said it.
        if (outstanding.expectation) {
            writeLine(stderr,
                      QStringLiteral("torvane-cli: ") +
                          QCoreApplication::translate("torvane::Cli", "第 %1 条（第 %2 轮）：%3")
                              .arg(record.entry + 1)
                              .arg(record.loop)
                              .arg(verdict.reason));
        }
        // A failure counts in m_failures when a reply came or an expectation was set. It counts in
        // m_missing only when a plain request got no answer. endRun turns these counts into the
        // exit code.
        ++(report || outstanding.expectation ? m_failures : m_missing);
    }
    // The record is written back into the slot reserved at sending, so the report lists entries in
    // send order.
    if (outstanding.slot >= 0) {
        m_records[outstanding.slot] = std::move(record);
    }
}

void CliRunner::onReply(const QByteArray& chunk, const ReplyDecoding& decoding,
                        const Frame& reply) {
    // In verbose mode each received chunk is echoed on stderr after "< ", before any matching.
    if (m_options.verbose) {
        writeLine(stderr, QStringLiteral("< ") + FormatHexPairs(chunk).trimmed());
    }
    if (running()) {
        onRunReply(reply, decoding);
        return;
    }
    // In single-request mode, replies are ignored once the answer has been taken or when none was
    // awaited.
    if (!m_awaiting) {
        return;
    }
    ReplyReport report = reportReply(reply, decoding, m_expected);
    // A successful set command returns no value, so the typed arguments and the command's unit (if
    // any) are appended to the plain line and to the JSON "line". The JSON also gets a "set"
    // field.
    if (report.kind == ReplyReport::Kind::Success && report.value.isEmpty() &&
        !m_options.setValues.isEmpty()) {
        // A setting's reply carries no value: say what was set.
        const QString unit = report.command && report.command->unit
                                 ? QStringLiteral(" ") + QLatin1StringView(report.command->unit)
                                 : QString();
        report.line += u' ' + m_options.setValues + unit;
        report.json[QStringLiteral("line")] = report.line;
        report.json[QStringLiteral("set")] = m_options.setValues;
    }
    switch (report.kind) {
    case ReplyReport::Kind::Unrelated:
        return;
    case ReplyReport::Kind::Malformed:
        // Not an answer: the right one may still come before the time is up.
        m_lastProblem = report.problem;
        if (m_options.verbose) {
            writeLine(stderr, QStringLiteral("torvane-cli: ") + report.problem);
        }
        return;
    case ReplyReport::Kind::Success:
    case ReplyReport::Kind::Failure:
        break;
    }
    // Clearing m_awaiting here means a reply that arrives later is ignored instead of printed a
    // second time.
    m_awaiting = false;
    print(report, m_sentAt.nsecsElapsed());
    finish(report.kind == ReplyReport::Kind::Failure ? ExitFailureReply : ExitReplied);
}

// In JSON mode a timeout also prints an object on stdout. It carries the address and code when
// known, and the command's typed name, or the hex code when findDriverCommand knows none. In every
// output style the message goes to stderr, with the last malformed reply's problem in parentheses.
void CliRunner::printTimeout(const ReplyContext& expected, const QString& problem) {
    if (m_options.output == OutputStyle::Json) {
        // A script reading objects learns of the silence too.
        QJsonObject json;
        json[QStringLiteral("error")] = QStringLiteral("timeout");
        json[QStringLiteral("timeoutMs")] = m_options.timeoutMs;
        if (expected.address) {
            json[QStringLiteral("address")] = *expected.address;
        }
        if (expected.code) {
            const DriverCommand* command = findDriverCommand(*expected.code);
            json[QStringLiteral("code")] = QStringLiteral("0x") + hexByte(*expected.code);
            json[QStringLiteral("command")] =
                command ? typedName(*command) : json[QStringLiteral("code")].toString();
        }
        writeLine(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    QString message =
        QStringLiteral("torvane-cli: ") +
        QCoreApplication::translate("torvane::Cli", "%1 ms 内没有应答").arg(m_options.timeoutMs);
    if (!problem.isEmpty()) {
        message += QStringLiteral(" (") + problem + u')';
    }
    writeLine(stderr, message);
}

void CliRunner::onTimeout() {
    printTimeout(m_expected, m_lastProblem);
    finish(ExitNoReply);
}

// std::exchange tests and clears the flag in one step, so only a run that tick held resumes here.
// Clearing m_paced makes tick restart the pacer from now instead of catching up on deadlines
// missed while it waited.
void CliRunner::roomAvailable() {
    if (std::exchange(m_waitingForRoom, false) && !m_finished) {
        // A run that held for room goes on from now: its old deadline is gone.
        m_paced = false;
        tick();
    }
}

void CliRunner::tick() {
    // No entry is skipped: with no room towards the line the run holds until there is.
    if (!m_session.hasRoom()) {
        m_ticks.stop();
        m_waitingForRoom = true;
        return;
    }
    const QStringList& list = m_options.runList;
    const qsizetype count = list.size();
    ListStep step;
    // A jump may lead outside the list, where there is no entry.
    const bool inside = m_index >= 0 && m_index < count;
    const bool skipped = !inside || classifyEntry(list.at(m_index)) == EntryKind::Empty;
    // Example: with 5 rows, an empty row 4 or an index of 7 leads to index 0, which counts as a
    // finished pass. The interval of 0 set here does not end the run, because the zero-delay check
    // excludes skipped entries.
    if (skipped) {
        // The window's run idles on an empty entry (or outside the list) for ever; a script
        // steps on towards the first entry.
        step = {QByteArray(), qint16(m_index + 1 < count ? m_index + 1 : 0), 0};
    } else {
        // stepCommandList returns the frame to send (which may be empty), the next index and the
        // delay before the next tick.
        step = stepCommandList(
            count, [&list](qsizetype row) { return list.at(row); }, m_index, m_options.gapMs);
    }
    if (!step.frame.isEmpty()) {
        sendRunFrame(step.frame, m_index);
    }
    // Example: with loops 2, the second return to index 0 makes m_passes 2 and ends the run.
    // Because of the short-circuit, the pass count grows only when loops is above 0.
    const bool passDone = step.nextIndex == 0;
    m_index = step.nextIndex;
    // A zero delay stops the window's ticks: the run ends there too.
    if ((passDone && m_options.loops > 0 && ++m_passes >= m_options.loops) ||
        (step.interval == 0 && !skipped)) {
        endRun();
        return;
    }
    // Deadlines one after the other: the time a tick takes does not stretch the gaps.
    const qint64 intervalNs = qint64(step.interval) * 1'000'000;
    // Only the first tick after a start or a wait for room starts the pacer fresh. Later ticks lay
    // each deadline from the one before.
    if (m_paced) {
        m_ticks.next(intervalNs);
    } else {
        m_ticks.start(intervalNs);
        m_paced = true;
    }
}

// Sets m_ending so that onRunReply and onRunTimeout call endRun again as requests settle. The
// process finishes only when nothing is left outstanding.
void CliRunner::endRun() {
    m_ending = true;
    if (!m_outstanding.isEmpty()) {
        // Each waits for its reply until its own time is up.
        return;
    }
    // A silent request fails a run that writes a report, as any failed entry does.
    const bool reported = !m_options.junitPath.isEmpty();
    // Failed entries take priority over missing replies. Missing replies give ExitNoReply, or
    // ExitFailureReply when a report is written.
    finish(m_failures > 0              ? ExitFailureReply
           : m_missing > 0 && reported ? ExitFailureReply
           : m_missing > 0             ? ExitNoReply
                                       : ExitReplied);
}

// Plain prints the whole line on stdout. Quiet prints only the value on stdout, or a failure's
// line on stderr, and nothing for a success without a value. Json adds "ms".
void CliRunner::print(const ReplyReport& report, qint64 sentNs) {
    const bool failed = report.kind == ReplyReport::Kind::Failure;
    switch (m_options.output) {
    case OutputStyle::Plain:
        writeLine(stdout, report.line);
        break;
    case OutputStyle::Quiet:
        if (failed) {
            writeLine(stderr, report.line);
        } else if (!report.value.isEmpty()) {
            writeLine(stdout, report.value);
        }
        break;
    case OutputStyle::Json: {
        QJsonObject json = report.json;
        const qint64 elapsedNs =
            running() ? m_runClock.nsecsElapsed() - sentNs : m_sentAt.nsecsElapsed();
        // Rounds to one decimal place. Example: 12,345,678 ns / 1e5 = 123.45678, which rounds to
        // 123 and gives 12.3 ms.
        json[QStringLiteral("ms")] = double(qRound64(double(elapsedNs) / 1e5)) / 10.0;
        writeLine(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        break;
    }
    }
}

// Runs only once. Both timers stop and the port closes before the report is written, so no tick or
// reply can reach the records during the write.
void CliRunner::finish(int code) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_timeout.stop();
    m_ticks.stop();
    m_port.close();
    // The JUnit suite is named after the run file's bare file name. If the report cannot be
    // written, the exit code becomes ExitUsage, whatever the run's outcome.
    if (running() && !m_options.junitPath.isEmpty()) {
        const QString problem = writeReportFile(
            m_options.junitPath, junitXml(QFileInfo(m_options.runName).fileName(), m_records));
        if (!problem.isEmpty()) {
            writeLine(stderr, QStringLiteral("torvane-cli: ") + problem);
            code = ExitUsage;
        }
    }
    QCoreApplication::exit(code);
}

} // namespace torvane
