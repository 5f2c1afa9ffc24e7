// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SerialLine.h"

#include <QSocketNotifier>

namespace torvane {

// A pseudo-terminal in raw mode. The simulator holds the master side and keeps the slave
// side open too, so clients can open and close the slave path without hanging up the line.
class PtyLine : public SerialLine {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;

    bool open(QString* error);
    // A symlink to the slave path, replaced if one exists there; removed by the destructor.
    bool createLink(const QString& linkPath, QString* error);
    QString slavePath() const { return m_slavePath; }

    void write(const QByteArray& bytes) override;
    // A pseudo-terminal has no line speed.
    void setSpeedAfterOutput(int) override {}
    // A pseudo-terminal carries bytes at any speed, but keeps the speed the client set.
    int lineSpeed() const override;

private:
    void readAvailable();
    void writePending();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QByteArray m_pending;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
};

} // namespace torvane
