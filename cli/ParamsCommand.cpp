// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParamsCommand.h"

#include "CliPort.h"
#include "CliRequest.h"
#include "CliRunner.h"
#include "link/TransmitQueue.h"
#include "serial/PortResolver.h"
#include "tools/AddressList.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace torvane {

namespace {

// Writes the line with its newline as UTF-8 and flushes at once, so output keeps its order across
// stdout and stderr.
void writeLine(FILE* stream, const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The unit is appended only when the key is a known setting and the value is not null, so a value
// without an answer is shown without a unit.
QString valueWithUnit(const QString& key, const QJsonValue& value) {
    const ParameterSetting* setting = findParameterSetting(key);
    const QString unit = setting != nullptr && !value.isNull() ? setting->unit() : QString();
    return unit.isEmpty() ? parameterValueText(value) : parameterValueText(value) + u' ' + unit;
}

// A set that loads but has unknown keys still counts as loaded, and a warning on stderr lists
// those keys. When the load fails, ParameterSet::load fills problem and nullopt is passed back.
std::optional<ParameterSet> loadSet(const QString& path, QString* problem) {
    auto set = ParameterSet::load(path, problem);
    if (set && !set->unknownKeys().isEmpty()) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") +
                              QCoreApplication::translate("torvane::Cli",
                                                          "%1 中有未知的键（保留，不写入）：%2")
                                  .arg(path, set->unknownKeys().join(QStringLiteral(", "))));
    }
    return set;
}

} // namespace

// Read and Write always need the port. Diff needs it only when at least one source is a drive, so
// comparing two files opens no port at all.
bool ParamsOptions::needsPort() const {
    if (action != Action::Diff) {
        return true;
    }
    return std::ranges::any_of(sources, [](const Source& source) { return !source.file; });
}

QString paramsHelp() {
    return QCoreApplication::translate(
        "torvane::Cli",
        "参数集：\n"
        "  params read -o FILE          读出 --address 处驱动器的全部可读设置，存为 FILE\n"
        "  params write FILE [--addresses LIST] [--verify]\n"
        "                               写入 FILE 的设置（地址与波特率不写），逐台进行；\n"
        "                               LIST 为16进制地址，如 1-8,C；--verify 读回核对\n"
        "  params diff A B              比较两个来源：文件或 drive:ADDR\n"
        "  退出码：0 完整/相同/已核对，1 有未应答的值，2 有差异或写入失败");
}

// "params" is put in front because QCommandLineParser takes the first word as the program name.
// positionalArguments then starts with the action. base supplies the shared options such as port,
// baud and address.
std::optional<ParamsOptions> parseParamsArguments(const QStringList& words, ParamsOptions base,
                                                  QString* problem) {
    QCommandLineParser parser;
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("file"), QStringLiteral("FILE"));
    const QCommandLineOption addresses(QStringLiteral("addresses"), QStringLiteral("list"),
                                       QStringLiteral("LIST"));
    const QCommandLineOption verify(QStringLiteral("verify"), QStringLiteral("verify"));
    parser.addOptions({output, addresses, verify});
    if (!parser.parse(QStringList{QStringLiteral("params")} + words)) {
        *problem = parser.errorText();
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.value(0);
    // Stores the message and returns nullopt, so each usage error is one return.
    auto refuse = [problem](const QString& why) {
        *problem = why;
        return std::nullopt;
    };
    ParamsOptions options = std::move(base);
    // Each action checks its exact count of positional words and refuses options that belong to
    // the others. Read requires -o, write refuses -o, and diff refuses all three options.
    const bool writeOptions = parser.isSet(addresses) || parser.isSet(verify);
    if (action == QLatin1String("read")) {
        if (positional.size() != 1 || !parser.isSet(output) || writeOptions) {
            return refuse(QCoreApplication::translate("torvane::Cli", "用法：params read -o FILE"));
        }
        options.action = ParamsOptions::Action::Read;
        options.output = parser.value(output);
    } else if (action == QLatin1String("write")) {
        if (positional.size() != 2 || parser.isSet(output)) {
            return refuse(QCoreApplication::translate(
                "torvane::Cli", "用法：params write FILE [--addresses LIST] [--verify]"));
        }
        options.action = ParamsOptions::Action::Write;
        // The file is loaded while parsing, so a bad file fails before any port is opened.
        auto set = loadSet(positional[1], problem);
        if (!set) {
            return std::nullopt;
        }
        options.set = *set;
        options.verify = parser.isSet(verify);
        // With no --addresses, the single --address is written. A given list replaces it entirely.
        options.addresses = {options.address};
        if (parser.isSet(addresses)) {
            const auto list = parseAddressList(parser.value(addresses), problem);
            if (!list) {
                return std::nullopt;
            }
            options.addresses = *list;
        }
    } else if (action == QLatin1String("diff")) {
        if (positional.size() != 3 || parser.isSet(output) || writeOptions) {
            return refuse(QCoreApplication::translate(
                "torvane::Cli", "用法：params diff A B（A、B 为文件或 drive:ADDR）"));
        }
        options.action = ParamsOptions::Action::Diff;
        // positional.mid(1) holds A and B in the order typed. sources[0] and sources[1] keep that
        // order for the comparison and for the "same" message.
        for (const QString& name : positional.mid(1)) {
            ParamsOptions::Source source;
            source.name = name;
            // parseAddress reads what follows the six-character prefix, e.g. "1A" from "drive:1A".
            // Address 0 is refused just as unreadable text is. Any other word is taken as a file
            // path and loaded now.
            if (name.startsWith(QLatin1String("drive:"))) {
                const std::optional<quint8> drive = parseAddress(name.mid(6));
                if (!drive || *drive == 0) {
                    return refuse(QCoreApplication::translate(
                                      "torvane::Cli", "“%1”：drive: 后须为 1..FF 的16进制地址")
                                      .arg(name));
                }
                source.drive = *drive;
            } else {
                source.file = loadSet(name, problem);
                if (!source.file) {
                    return std::nullopt;
                }
            }
            options.sources << source;
        }
    } else {
        return refuse(
            QCoreApplication::translate("torvane::Cli", "params 之后须为 read、write 或 diff"));
    }
    return options;
}

// The port factory follows the same rule as CliRunner's. Session, link and transfer are layered in
// that order, and the transfer drives every request.
ParamsRunner::ParamsRunner(ParamsOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_port(
          [this](int portNumber) {
              return PortResolver::portNumberFromName(m_options.port) ? deviceForPort(portNumber)
                                                                      : m_options.port;
          },
          this),
      m_session(m_port, this), m_link(m_session, this), m_transfer(m_link, this) {
    m_transfer.setTimeoutMs(m_options.timeoutMs);
    connect(&m_port, &CommPort::bytesArrived, &m_session, &LinkSession::receive);
    // Received chunks and written frames both add to m_lineBytes, which timing() turns into line
    // time. Each decoded reply is offered to the transfer for matching.
    connect(&m_session, &LinkSession::replyDecoded, this,
            [this](const QByteArray& chunk, const ReplyDecoding&, const Frame& reply) {
                m_lineBytes += chunk.size();
                m_transfer.offerReply(reply);
            });
    connect(&m_session, &LinkSession::frameWritten, this,
            [this](const Transmission& sent) { m_lineBytes += sent.outgoing.size(); });
    connect(&m_port, &CommPort::portLost, this, [this](const QString& message) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + message);
        finish(ExitPort);
    });
    // Values are echoed as "key = value unit" only for Read. Reads done for Diff or for write
    // verification print nothing here.
    connect(&m_transfer, &ParameterTransfer::valueRead, this,
            [this](quint8, const QString& key, const QJsonValue& value) {
                if (m_options.action == ParamsOptions::Action::Read) {
                    writeLine(stdout,
                              QStringLiteral("%1 = %2").arg(key, valueWithUnit(key, value)));
                }
            });
    connect(&m_transfer, &ParameterTransfer::readFinished, this, &ParamsRunner::onRead);
    connect(&m_transfer, &ParameterTransfer::driveWritten, this, &ParamsRunner::onDriveWritten);
    connect(&m_transfer, &ParameterTransfer::finished, this, &ParamsRunner::onFinished);
}

void ParamsRunner::start() {
    if (!m_options.needsPort()) {
        begin();
        return;
    }
    // Once the port is open, the session gets a LinkSettings in which only the mode comes from the
    // options, and then begin runs.
    if (const QString problem = openCliPort(m_port, m_options.port, m_options.baud, this,
                                            [this] {
                                                LinkSettings link;
                                                link.mode = m_options.mode;
                                                m_session.setSettings(link);
                                                m_session.portOpened();
                                                begin();
                                            });
        !problem.isEmpty()) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + problem);
        finish(ExitPort);
    }
}

// The elapsed clock starts here, so timing() covers the transfer but not the port opening. A false
// return from read or write means the transfer refused to start; its problem is printed and the
// process exits with ExitUsage.
void ParamsRunner::begin() {
    m_elapsed.start();
    bool started = true;
    switch (m_options.action) {
    case ParamsOptions::Action::Read:
        started = m_transfer.read(m_options.address);
        break;
    case ParamsOptions::Action::Write:
        started = m_transfer.write(m_options.addresses, m_options.set, m_options.verify);
        break;
    case ParamsOptions::Action::Diff:
        readNextSource();
        return;
    }
    if (!started) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + m_transfer.problem());
        finish(ExitUsage);
    }
}

// Fills m_diffSides in source order. File sources are appended at once. The first drive source not
// yet read starts a transfer, and onRead and onFinished bring control back here. Example: "a.json"
// then "drive:2" appends the file, reads drive 2, and compares on the second call.
void ParamsRunner::readNextSource() {
    while (m_diffSides.size() < m_options.sources.size()) {
        const ParamsOptions::Source& source = m_options.sources[m_diffSides.size()];
        if (source.file) {
            m_diffSides << *source.file;
            continue;
        }
        if (!m_transfer.read(source.drive)) {
            writeLine(stderr, QStringLiteral("torvane-cli: ") + m_transfer.problem());
            finish(ExitUsage);
        }
        return;
    }
    showDifferences(m_diffSides[0], m_diffSides[1]);
}

// Prints one "key: first | second" line per difference, with units, then a summary. The exit code
// is 0 when the sets match and 2 when they differ.
void ParamsRunner::showDifferences(const ParameterSet& first, const ParameterSet& second) {
    const QList<ParameterDifference> differences = compareParameterSets(first, second);
    for (const ParameterDifference& difference : differences) {
        writeLine(stdout, QStringLiteral("%1: %2 | %3")
                              .arg(difference.key, valueWithUnit(difference.key, difference.first),
                                   valueWithUnit(difference.key, difference.second)));
    }
    writeLine(
        stdout,
        differences.isEmpty()
            ? QCoreApplication::translate("torvane::Cli", "%1 与 %2 相同")
                  .arg(m_options.sources[0].name, m_options.sources[1].name)
            : QCoreApplication::translate("torvane::Cli", "%1 项不同").arg(differences.size()));
    finish(differences.isEmpty() ? 0 : 2);
}

QString ParamsRunner::timing() const {
    // Bytes in both directions times kBitsPerByte give the bits on the line, which are divided by
    // the baud rate and scaled to ms. With kBitsPerByte as B, 960 bytes at 9600 baud come to B×100
    // ms.
    const double lineMs =
        double(m_lineBytes) * TransmitQueue::kBitsPerByte * 1000.0 / double(m_port.baudRate());
    return QCoreApplication::translate("torvane::Cli", "用时 %1 ms，其中线路时间 %2 ms")
        .arg(m_elapsed.elapsed())
        .arg(QString::number(lineMs, 'f', 1));
}

void ParamsRunner::onRead(const ParameterSet& set) {
    // For Diff the set only becomes the next side. The comparison waits for the finished signal.
    if (m_options.action == ParamsOptions::Action::Diff) {
        m_diffSides << set;
        return; // the next source is read once this transfer has finished
    }
    const QStringList missing = set.missing();
    // Counts the known settings the set holds, and reports them beside the ones that gave no
    // answer.
    const auto asked = std::ranges::count_if(
        parameterSettings(), [&set](const auto& setting) { return set.contains(setting.key); });
    writeLine(stdout, QCoreApplication::translate("torvane::Cli", "读出 %1 项，%2 项无应答；%3")
                          .arg(asked)
                          .arg(missing.size())
                          .arg(timing()));
    QString problem;
    if (!set.save(m_options.output, &problem)) {
        writeLine(stderr, QStringLiteral("torvane-cli: ") + problem);
        finish(ExitUsage);
        return;
    }
    // The file is saved even when values are missing. Missing values give exit code ExitNoReply,
    // and a failed save gives ExitUsage.
    finish(missing.isEmpty() ? 0 : ExitNoReply);
}

void ParamsRunner::onDriveWritten(const DriveWriteResult& result) {
    const QString drive = hexByte(result.address);
    // The first matching case gives the line: cancelled, stopped at a refused or silent key,
    // written without verification, verified equal, or verified with differences.
    QString line;
    if (result.cancelled) {
        line = QCoreApplication::translate("torvane::Cli", "驱动器 %1：已写入 %2 项后中断")
                   .arg(drive)
                   .arg(result.written.size());
    } else if (!result.stoppedAt.isEmpty()) {
        line = (result.refused
                    ? QCoreApplication::translate("torvane::Cli",
                                                  "驱动器 %1：已写入 %2 项，%3 被拒绝，其后未写")
                    : QCoreApplication::translate("torvane::Cli",
                                                  "驱动器 %1：已写入 %2 项，%3 无应答，其后未写"))
                   .arg(drive)
                   .arg(result.written.size())
                   .arg(result.stoppedAt);
    } else if (!result.verifyAsked) {
        line = QCoreApplication::translate("torvane::Cli", "驱动器 %1：已写入 %2 项（未核对）")
                   .arg(drive)
                   .arg(result.written.size());
    } else if (result.differences.isEmpty()) {
        line = QCoreApplication::translate("torvane::Cli", "驱动器 %1：已写入 %2 项，读回核对一致")
                   .arg(drive)
                   .arg(result.written.size());
    } else {
        line = QCoreApplication::translate("torvane::Cli",
                                           "驱动器 %1：已写入 %2 项，读回核对有 %3 项不同")
                   .arg(drive)
                   .arg(result.written.size())
                   .arg(result.differences.size());
    }
    writeLine(stdout, line);
    // Only a cancelled or stopped drive lists the keys already written, or a single word when none
    // were.
    if (!result.stoppedAt.isEmpty() || result.cancelled) {
        writeLine(stdout, QStringLiteral("  ") +
                              QCoreApplication::translate("torvane::Cli", "已写入：%1")
                                  .arg(result.written.isEmpty()
                                           ? QCoreApplication::translate("torvane::Cli", "无")
                                           : result.written.join(u' ')));
    }
    for (const ParameterDifference& difference : result.differences) {
        writeLine(stdout,
                  QStringLiteral("  ") +
                      QCoreApplication::translate("torvane::Cli", "%1：应为 %2，读回 %3")
                          .arg(difference.key, valueWithUnit(difference.key, difference.first),
                               valueWithUnit(difference.key, difference.second)));
    }
    // Counts drives whose result is not ok. onFinished turns this count into the exit code for
    // Write.
    m_failedDrives += result.ok() ? 0 : 1;
}

void ParamsRunner::onFinished(bool) {
    // A finished signal arriving after finish is ignored.
    if (m_finished) {
        return;
    }
    switch (m_options.action) {
    // Read has already ended in onRead, which saved the set and chose the exit code.
    case ParamsOptions::Action::Read:
        break;
    case ParamsOptions::Action::Write:
        writeLine(stdout, QCoreApplication::translate("torvane::Cli", "%1 台驱动器中 %2 台失败；%3")
                              .arg(m_options.addresses.size())
                              .arg(m_failedDrives)
                              .arg(timing()));
        finish(m_failedDrives == 0 ? 0 : 2);
        break;
    // In Diff each finished read leads to the next source, or to the comparison once both sides
    // are there.
    case ParamsOptions::Action::Diff:
        readNextSource();
        break;
    }
}

// Runs only once. It cancels any transfer in progress and closes the port, then asks the event
// loop to exit with the code.
void ParamsRunner::finish(int code) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_transfer.cancel();
    m_port.close();
    QCoreApplication::exit(code);
}

} // namespace torvane
