// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>

namespace torvane {

// The send log's note on frames a stop dropped; group 2 holds M when there is one.
inline const QRegularExpression& dropNote() {
    static const QRegularExpression note(
        QStringLiteral("已丢弃 (\\d+) 帧未发送(?:（其中 (\\d+) 帧已交给串口驱动，可能未发出）)?"));
    return note;
}

// What the send log promises after a stop: every request that reached the far side is logged
// as sent, and of those logged that did not arrive, no more than the drop note ("已丢弃 N 帧
// 未发送（其中 M 帧已交给串口驱动…）") says may have been taken from the port. Empty when the
// log keeps it; otherwise what it claims. `label` is the logged request's line.
inline QString dropNoteBreach(const QString& sendLog, const QString& label, qsizetype arrived) {
    const qsizetype logged = sendLog.count(label);
    const int handed = dropNote().match(sendLog).captured(2).toInt();
    if (arrived <= logged && arrived >= logged - handed) {
        return {};
    }
    return QStringLiteral("%1 arrived, %2 logged, %3 perhaps not sent")
        .arg(arrived)
        .arg(logged)
        .arg(handed);
}

} // namespace torvane
