// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRunner.h"

#include "CliRequest.h"
#include "link/FrameCodec.h"
#include "link/TextParsing.h"
#include "serial/PortResolver.h"
#include "tools/CommandList.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSerialPortInfo>

#include <cstdio>

namespace torvane {

namespace {

void writeLine(FILE* stream, const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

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

// Nothing answers a request to everyone but the address query.
bool expectsReply(const QByteArray& request) {
    return request.size() < 2 || quint8(request[0]) != 0 ||
           quint8(request[1]) == DriverCode::QueryAddress;
}

} // namespace

CliRunner::CliRunner(CliOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_port(
          [this](int portNumber) {
              return PortResolver::portNumberFromName(m_options.port) ? deviceForPort(portNumber)
                                                                      : m_options.port;
          },
          this),
      m_link(m_port, this) {
    m_timeout.setSingleShot(true);
    m_ticks.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &CliRunner::onTimeout);
    connect(&m_ticks, &QTimer::timeout, this, &CliRunner::tick);
    connect(&m_link, &CliLink::replyDecoded, this, &CliRunner::onReply);
    connect(&m_link, &CliLink::frameWritten, this, [this](const QByteArray& bytes) {
        if (m_options.verbose) {
            writeLine(stderr, QStringLiteral("> ") + FormatHexPairs(bytes).trimmed());
        }
    });
    connect(&m_port, &CommPort::portLost, this, [this](const QString& message) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + message);
        m_link.portClosed();
        finish(ExitPort);
    });
}

void CliRunner::start() {
    const int portNumber = PortResolver::portNumberFromName(m_options.port);
    qint16 number = qint16(portNumber ? portNumber : 1);
    QString settings = QStringLiteral("%1,n,8,1").arg(m_options.baud);
    QString problem = m_port.OpenCommPort(number, settings);
    if (!problem.isEmpty()) {
        if (!portNumber) {
            // The port was named by its path, not by a COM number: say so in the message.
            problem.replace(QStringLiteral("COM1（%1）").arg(m_options.port), m_options.port);
            problem.replace(QStringLiteral("COM1 (%1)").arg(m_options.port), m_options.port);
        }
        writeLine(stderr, QStringLiteral("torvane-cli: ") + problem);
        finish(ExitPort);
        return;
    }
    if (m_port.isNetwork() && !m_port.isOpen()) {
        // The connection to the server stands only later; a failure comes as a lost port.
        connect(&m_port.networkPort(), &NetworkPort::connected, this, &CliRunner::begin,
                Qt::SingleShotConnection);
        return;
    }
    begin();
}

void CliRunner::begin() {
    m_link.setSettings(m_options.link);
    m_link.portOpened();
    if (running()) {
        tick();
        return;
    }
    const QByteArray frame = BuildFrame(m_options.request, m_options.link.mode);
    sendFrame(frame);
    if (!expectsReply(m_options.request)) {
        m_port.flushOutput();
        finish(ExitReplied);
        return;
    }
    m_timeout.start(m_options.timeoutMs);
}

void CliRunner::sendFrame(const QByteArray& frame) {
    const QByteArray request = requestOfFrame(frame);
    m_expected = {m_options.link.plcMode, std::nullopt, std::nullopt};
    if (request.size() >= 2) {
        m_expected.address = quint8(request[0]);
        m_expected.code = quint8(request[1]);
    }
    m_awaiting = expectsReply(request);
    m_lastProblem.clear();
    m_sentAt.start();
    m_link.send(frame);
}

void CliRunner::onReply(const QByteArray& chunk, const ReplyDecoding& decoding) {
    if (m_options.verbose) {
        writeLine(stderr, QStringLiteral("< ") + FormatHexPairs(chunk).trimmed());
    }
    if (!m_awaiting) {
        return;
    }
    ReplyReport report = reportReply(chunk, decoding, m_expected);
    if (report.kind == ReplyReport::Kind::Success && report.value.isEmpty() &&
        !m_options.setValues.isEmpty() && !running()) {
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
    m_awaiting = false;
    print(report);
    const bool failed = report.kind == ReplyReport::Kind::Failure;
    if (!running()) {
        finish(failed ? ExitFailureReply : ExitReplied);
        return;
    }
    m_failures += failed ? 1 : 0;
    if (m_ending) {
        endRun();
    }
}

void CliRunner::onTimeout() {
    if (m_options.output == OutputStyle::Json) {
        // A script reading objects learns of the silence too.
        QJsonObject json;
        json[QStringLiteral("error")] = QStringLiteral("timeout");
        json[QStringLiteral("timeoutMs")] = m_options.timeoutMs;
        if (m_expected.address) {
            json[QStringLiteral("address")] = *m_expected.address;
        }
        if (m_expected.code) {
            const DriverCommand* command = findDriverCommand(*m_expected.code);
            json[QStringLiteral("code")] = QStringLiteral("0x") + hexByte(*m_expected.code);
            json[QStringLiteral("command")] =
                command ? typedName(*command) : json[QStringLiteral("code")].toString();
        }
        writeLine(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }
    QString message =
        QStringLiteral("torvane-cli: ") +
        QCoreApplication::translate("torvane::Cli", "%1 ms 内没有应答").arg(m_options.timeoutMs);
    if (!m_lastProblem.isEmpty()) {
        message += QStringLiteral(" (") + m_lastProblem + u')';
    }
    writeLine(stderr, message);
    if (running()) {
        m_awaiting = false;
        ++m_missing;
        endRun();
        return;
    }
    finish(ExitNoReply);
}

void CliRunner::tick() {
    const QStringList& list = m_options.runList;
    const qsizetype count = list.size();
    if (m_awaiting) {
        // The next entry goes out: the last one's reply did not come in time.
        writeLine(stderr,
                  QStringLiteral("torvane-cli: ") +
                      QCoreApplication::translate("torvane::Cli", "下一条发出前没有收到应答"));
        m_awaiting = false;
        ++m_missing;
    }
    ListStep step;
    // A jump may lead outside the list, where there is no entry.
    const bool inside = m_index >= 0 && m_index < count;
    const bool skipped = !inside || classifyEntry(list.at(m_index)) == EntryKind::Empty;
    if (skipped) {
        // The window's run idles on an empty entry (or outside the list) for ever; a script
        // steps on towards the first entry.
        step = {QByteArray(), qint16(m_index + 1 < count ? m_index + 1 : 0), 0};
    } else {
        step = stepCommandList(
            count, [&list](qsizetype row) { return list.at(row); }, m_index, m_options.gapMs);
    }
    if (!step.frame.isEmpty()) {
        sendFrame(step.frame);
    }
    const bool passDone = step.nextIndex == 0;
    m_index = step.nextIndex;
    // A zero delay stops the window's ticks: the run ends there too.
    if ((passDone && m_options.loops > 0 && ++m_passes >= m_options.loops) ||
        (step.interval == 0 && !skipped)) {
        endRun();
        return;
    }
    m_ticks.start(step.interval);
}

void CliRunner::endRun() {
    m_ending = true;
    if (m_awaiting) {
        if (!m_timeout.isActive()) {
            m_timeout.start(m_options.timeoutMs);
        }
        return;
    }
    finish(m_failures > 0 ? ExitFailureReply : m_missing > 0 ? ExitNoReply : ExitReplied);
}

void CliRunner::print(const ReplyReport& report) {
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
        json[QStringLiteral("ms")] = double(qRound64(m_sentAt.nsecsElapsed() / 1e5)) / 10.0;
        writeLine(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        break;
    }
    }
}

void CliRunner::finish(int code) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_timeout.stop();
    m_ticks.stop();
    m_port.close();
    QCoreApplication::exit(code);
}

} // namespace torvane
