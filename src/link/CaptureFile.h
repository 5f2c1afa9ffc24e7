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

// Capture files are written in one language, the one of the texts in the code (Chinese),
// whatever the window speaks.

// A frame that reached the driver, handed to the port at `at`; its line names the command.
CaptureEntry sentCaptureEntry(const Transmission& transmission, const QString& port, qint64 at);
// A reply whose first byte was read at `at`; `line` is its untranslated plain line
// (ReplyDecoding::captureLine).
CaptureEntry replyCaptureEntry(QByteArrayView chunk, const QString& line, bool plcMode,
                               const QString& port, qint64 at);

// Writes every frame of the line to a CSV file (UTF-8, header row) as it happens. Each row
// goes to the file in one write, unbuffered, so after a crash at most the row being written
// is lost. A failing write (the disk is full) takes back what it wrote of its row, so the file
// ends at the last whole row; that, or the file vanishing with its folder, stops the capture
// and says why; nothing else is affected.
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
    // Empty, or why the row could not be written whole.
    QString writeRow(const QByteArray& row);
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
