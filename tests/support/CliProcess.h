// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

namespace torvane {

// What a finished torvane-cli run said and returned; exitCode -1 when it did not end by itself.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits for a started torvane-cli run to end (killing it past `timeoutMs`) and collects it.
inline CliResult finishCli(QProcess& process, int timeoutMs = 30000) {
    CliResult result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace torvane
