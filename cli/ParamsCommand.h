// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "serial/CommPort.h"
#include "tools/ParameterTransfer.h"
#include "tools/SessionPollLink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <optional>

namespace torvane {

// `torvane-cli params read|write|diff`: parameter sets between drives and files.
struct ParamsOptions {
    enum class Action { Read, Write, Diff };
    // One side of a diff: a file, or the drive at an address.
    struct Source {
        QString name; // as typed
        std::optional<ParameterSet> file;
        quint8 drive = 0;
    };

    Action action = Action::Read;
    QString port;
    qint32 baud = 9600;
    quint8 address = 1;
    ProtocolMode mode = ProtocolMode::Rtu;
    int timeoutMs = 0; // 0: the wait the line's speed gives
    QString output;    // read: the file written
    ParameterSet set;  // write
    QList<quint8> addresses;
    bool verify = false;
    QList<Source> sources; // diff: two

    bool needsPort() const;
};

// The words after "params"; `base` carries the common options. Nothing, with `problem`
// set, on a usage error (nothing is sent).
std::optional<ParamsOptions> parseParamsArguments(const QStringList& words, ParamsOptions base,
                                                  QString* problem);
// The lines of --help that describe the params command.
QString paramsHelp();

// Runs one params action; the process ends through QCoreApplication::exit: 0 read whole,
// equal or verified; 1 a read with values that got no reply; 2 a difference, or a write
// refused, unanswered or not verified; 4 the port.
class ParamsRunner : public QObject {
    Q_OBJECT
public:
    explicit ParamsRunner(ParamsOptions options, QObject* parent = nullptr);
    void start();

private:
    // The port stands (or none is needed): the action begins.
    void begin();
    void readNextSource();
    void onRead(const ParameterSet& set);
    void onDriveWritten(const DriveWriteResult& result);
    void onFinished(bool cancelled);
    void showDifferences(const ParameterSet& first, const ParameterSet& second);
    QString timing() const;
    void finish(int code);

    ParamsOptions m_options;
    CommPort m_port;
    LinkSession m_session;
    SessionPollLink m_link;
    ParameterTransfer m_transfer;
    QElapsedTimer m_elapsed;
    qint64 m_lineBytes = 0;
    QList<ParameterSet> m_diffSides;
    int m_failedDrives = 0;
    bool m_finished = false;
};

} // namespace torvane
