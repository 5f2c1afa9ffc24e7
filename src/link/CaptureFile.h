// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

namespace torvane {

struct Transmission;

// One frame of the line as a capture row.
struct CaptureEntry {
    qint64 at = 0; // SessionClock microseconds
    bool sent = false;
    QString port;
    QString framing;  // "RTU", "ASC" or "PLC"
    QByteArray bytes; // as on the wire
    QString checksum; // "ok", "bad" or "none"
    QString line;     // the plain-language line of the log
};

// A frame that reached the driver, at `at`.
CaptureEntry sentCaptureEntry(const Transmission& transmission, const QString& port, qint64 at);
// A reply whose first byte was read at `at`; `logLine` is the receive log's plain line.
CaptureEntry replyCaptureEntry(QByteArrayView chunk, const QString& logLine, bool plcMode,
                               const QString& port, qint64 at);

// Writes every frame of the line to a CSV file (UTF-8, header row) as it happens. Each row
// goes to the file in one write, unbuffered, so after a crash at most the row being written
// is lost. A failing write, or the file vanishing with its folder, stops the capture and says
// why; nothing else is affected.
class CaptureFile : public QObject {
    Q_OBJECT
public:
    explicit CaptureFile(QObject* parent = nullptr);

    // Starts a capture into `path` (replacing the file). Returns an empty text, or why not.
    QString start(const QString& path);
    void stop();
    bool isActive() const { return m_file.isOpen(); }
    QString fileName() const { return m_path; }
    qint64 size() const { return m_size; }

    void record(const CaptureEntry& entry);

Q_SIGNALS:
    // The capture stopped by itself; `message` names the file and the cause.
    void failed(const QString& message);

private:
    bool writeRow(const QByteArray& row);
    void fail(const QString& cause);
    void checkStillThere();
    void appendTime(QByteArray& row, qint64 at);

    QFile m_file;
    QString m_path;
    qint64 m_size = 0;
    QTimer m_watch;
    // Rows of one second share their date, time and offset text.
    qint64 m_second = -1;
    QByteArray m_secondText;
    QByteArray m_offsetText;
    QString m_port;
    QByteArray m_portField;
};

} // namespace torvane
