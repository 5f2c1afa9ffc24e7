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
// A reply whose first byte was read at `at`, with the gatherer's verdict; `line` is its
// untranslated plain line (ReplyDecoding::captureLine).
CaptureEntry replyCaptureEntry(const Frame& reply, const QString& line, bool plcMode,
                               const QString& port, qint64 at);

// Writes every frame of the line to a CSV file (UTF-8, header row) as it happens. Each row
// goes to the file in one write, unbuffered, so after a crash at most the row being written
// is lost. A failing write (the disk is full) takes back what it wrote of its row, so the file
// ends at the last whole row; that, or the file vanishing with its folder, stops the capture
// and says why; nothing else is affected.
//
// With a size limit, a file that would grow past it is renamed NAME.1.EXT (the older ones
// shift to NAME.2.EXT and on, the one past the number of files kept is removed) and the
// capture goes on in a new file under the chosen name, so a long run never fills the disk.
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

    // `limitBytes` 0: one file without limit. `files` counts the current file, at least 2.
    // Applies to a capture under way too.
    void setRotation(qint64 limitBytes, int files);
    qint64 sizeLimit() const { return m_limit; }
    int filesKept() const { return m_files; }
    // Files started anew since the capture began.
    int rotations() const { return m_rotations; }
    // The name the `number`th older file takes (1 = the newest of them).
    static QString numberedName(const QString& path, int number);

    void record(const CaptureEntry& entry);

Q_SIGNALS:
    // The capture stopped by itself; `message` names the file and the cause.
    void failed(const QString& message);

private:
    // Empty, or why the row could not be written whole.
    QString writeRow(const QByteArray& row);
    void fail(const QString& cause);
    // Empty, or why the files could not be shifted and the new one started.
    QString rotate();
    void checkStillThere();
    void appendTime(QByteArray& row, qint64 at);

    QFile m_file;
    QString m_path;
    qint64 m_size = 0;
    qint64 m_limit = 0;
    int m_files = 2;
    int m_rotations = 0;
    QTimer m_watch;
    // Rows of one second share their date, time and offset text.
    qint64 m_second = -1;
    QByteArray m_secondText;
    QByteArray m_offsetText;
    QString m_port;
    QByteArray m_portField;
};

} // namespace torvane
