// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CaptureFile.h"

#include "link/TransmitQueue.h"
#include "protocol/DriverCommands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace torvane {

namespace {

const QByteArray kHeader = "time,direction,port,framing,bytes,checksum,line\n";

QByteArray csvField(const QString& text) {
    QByteArray field = text.toUtf8();
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            field.replace("\"", "\"\"");
            return '"' + field + '"';
        }
    }
    return field;
}

// The log's line endings (LF CR) are for the pane; a row holds the text alone.
QString plainLine(const QString& text) {
    QString line = text;
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) {
        line.chop(1);
    }
    return line;
}

QString checksumText(FrameCheck check) {
    switch (check) {
    case FrameCheck::Right:
        return QStringLiteral("ok");
    case FrameCheck::Wrong:
        return QStringLiteral("bad");
    case FrameCheck::Short:
        break;
    }
    // Too short to carry address, code and a checksum: nothing to check.
    return QStringLiteral("none");
}

// A request's line in the source language. Queries the send log shows without a line (the
// closed-loop positions) are named by what their reply reads.
QString requestLine(quint8 code) {
    const DriverCommand* command = findDriverCommand(code);
    if (command == nullptr) {
        return {};
    }
    const char* label = command->sendLabel != nullptr ? command->sendLabel : command->replyLabel;
    return label != nullptr ? QString::fromUtf8(label) : QString();
}

} // namespace

CaptureEntry sentCaptureEntry(const Transmission& transmission, const QString& port, qint64 at) {
    CaptureEntry entry{at, true, port, {}, transmission.outgoing, {}, {}};
    if (transmission.plcMode) {
        // The mapping built the register request with its own CRC.
        entry.framing = QStringLiteral("PLC");
        entry.checksum = checksumText(FrameCheck::Right);
    } else {
        // Unmapped, the frame's bytes are what went out: its reading holds for them.
        const Frame& frame = transmission.frame;
        entry.framing =
            frame.framing == ProtocolMode::Asc ? QStringLiteral("ASC") : QStringLiteral("RTU");
        entry.checksum = checksumText(frame.check);
    }
    if (transmission.frame.code) {
        entry.line = requestLine(*transmission.frame.code);
    }
    return entry;
}

CaptureEntry replyCaptureEntry(const Frame& reply, const QString& line, bool plcMode,
                               const QString& port, qint64 at) {
    CaptureEntry entry{at, false, port, {}, reply.bytes, {}, plainLine(line)};
    entry.framing = reply.framing == ProtocolMode::Asc ? QStringLiteral("ASC")
                    : plcMode                          ? QStringLiteral("PLC")
                                                       : QStringLiteral("RTU");
    entry.checksum = checksumText(reply.check);
    return entry;
}

CaptureFile::CaptureFile(QObject* parent) : QObject(parent) {
    // A folder that goes away (a stick pulled, a tree removed) leaves writes succeeding into
    // nowhere; looking once a second notices it.
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &CaptureFile::checkStillThere);
}

QString CaptureFile::start(const QString& path) {
    stop();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return tr("无法写入文件 %1：%2").arg(path, m_file.errorString());
    }
    m_path = path;
    m_size = 0;
    m_rotations = 0;
    if (const QString cause = writeRow(kHeader); !cause.isEmpty()) {
        stop();
        return tr("无法写入文件 %1：%2").arg(path, cause);
    }
    m_watch.start();
    return {};
}

void CaptureFile::stop() {
    m_watch.stop();
    m_file.close();
}

void CaptureFile::appendTime(QByteArray& row, qint64 at) {
    const qint64 second = at / 1000000;
    if (second != m_second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        m_second = second;
        m_secondText = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")).toLatin1();
        const int offset = local.offsetFromUtc();
        const int minutes = std::abs(offset) / 60;
        m_offsetText = QStringLiteral("%1%2:%3")
                           .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                           .arg(minutes / 60, 2, 10, QChar(u'0'))
                           .arg(minutes % 60, 2, 10, QChar(u'0'))
                           .toLatin1();
    }
    row += m_secondText;
    char micro[6];
    qint64 rest = at % 1000000;
    for (int i = 5; i >= 0; --i) {
        micro[i] = char('0' + rest % 10);
        rest /= 10;
    }
    row.append(micro, 6);
    row += m_offsetText;
}

void CaptureFile::record(const CaptureEntry& entry) {
    if (!m_file.isOpen()) {
        return;
    }
    // Built as bytes straight away: a capture at full line speed writes over a thousand rows
    // a second from the UI thread.
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray row;
    row.reserve(96 + entry.bytes.size() * 3 + entry.line.size() * 3);
    appendTime(row, entry.at);
    row += entry.sent ? ",TX," : ",RX,";
    if (entry.port != m_port) {
        m_port = entry.port;
        m_portField = csvField(entry.port);
    }
    row += m_portField;
    row += ',';
    row += entry.framing.toLatin1();
    row += ',';
    // The bytes' hex pairs, separated by blanks, with the comma after them, written in place.
    const qsizetype hexAt = row.size();
    row.resize(hexAt + std::max<qsizetype>(1, entry.bytes.size() * 3));
    char* out = row.data() + hexAt;
    for (qsizetype i = 0; i < entry.bytes.size(); ++i) {
        const auto byte = quint8(entry.bytes[i]);
        if (i > 0) {
            *out++ = ' ';
        }
        *out++ = kHex[byte >> 4];
        *out++ = kHex[byte & 0x0F];
    }
    *out = ',';
    row += entry.checksum.toLatin1();
    row += ',';
    row += csvField(entry.line);
    row += '\n';
    if (m_limit > 0 && m_size > kHeader.size() && m_size + row.size() > m_limit) {
        if (const QString cause = rotate(); !cause.isEmpty()) {
            fail(cause);
            return;
        }
    }
    if (const QString cause = writeRow(row); !cause.isEmpty()) {
        fail(cause);
    }
}

void CaptureFile::setRotation(qint64 limitBytes, int files) {
    m_limit = std::max<qint64>(0, limitBytes);
    m_files = std::max(2, files);
}

QString CaptureFile::numberedName(const QString& path, int number) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(info.completeBaseName() + u'.' + QString::number(number) + suffix);
}

QString CaptureFile::rotate() {
    m_file.close();
    const QString oldest = numberedName(m_path, m_files - 1);
    if (QFile::exists(oldest) && !QFile::remove(oldest)) {
        return tr("无法删除最旧的记录文件 %1").arg(oldest);
    }
    for (int number = m_files - 2; number >= 1; --number) {
        const QString from = numberedName(m_path, number);
        if (QFile::exists(from) && !QFile::rename(from, numberedName(m_path, number + 1))) {
            return tr("无法将记录文件 %1 改名").arg(from);
        }
    }
    if (!QFile::rename(m_path, numberedName(m_path, 1))) {
        return tr("无法将记录文件 %1 改名").arg(m_path);
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return m_file.errorString();
    }
    m_size = 0;
    ++m_rotations;
    return writeRow(kHeader);
}

QString CaptureFile::writeRow(const QByteArray& row) {
    // A short write says nothing of its cause; the next attempt fails with it.
    for (qsizetype done = 0; done < row.size();) {
        const qint64 written = m_file.write(row.constData() + done, row.size() - done);
        if (written <= 0) {
            const QString cause = m_file.errorString();
            // Half a row, perhaps half a character, would make the whole file unreadable to
            // a strict reader: it ends at the last whole row.
            if (done > 0) {
                m_file.resize(m_size);
            }
            return cause;
        }
        done += written;
    }
    m_size += row.size();
    return {};
}

void CaptureFile::fail(const QString& cause) {
    stop();
    Q_EMIT failed(tr("记录到文件已停止（%1）：%2").arg(m_path, cause));
}

void CaptureFile::checkStillThere() {
    if (!QFileInfo::exists(m_path)) {
        fail(tr("文件或其所在目录已不存在"));
    }
}

} // namespace torvane
