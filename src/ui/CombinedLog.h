// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LogModel.h"

class QCheckBox;
class QWidget;

namespace torvane {

// The send and receive logs in one, newest on top like each of them: every piece either gets
// is put on top as it comes, so the two interleave by time, and each of its lines is marked
// "→ " (sent) or "← " (received). Its own size rule and byte counter (both directions since
// it was last emptied) are a LogModel's; it is emptied when both logs are.
class CombinedLog : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kSentMark = u"→ ";
    static constexpr QStringView kReceivedMark = u"← ";

    CombinedLog(LogModel& receive, LogModel& send, QObject* parent = nullptr);

    LogModel& model() { return m_model; }
    // A line event belongs to neither direction: it goes on top of both logs and once, without
    // a mark, on top of the combined one.
    void noteInBoth(const QString& line);

private:
    void follow(LogModel& from, QStringView mark, qint64& bytesSeen);

    LogModel m_model;
    LogModel& m_receive;
    LogModel& m_send;
    qint64 m_receivedBytes = 0;
    qint64 m_sentBytes = 0;
    bool m_noting = false;
};

// Puts `line` on top of both logs as an entry of its own.
void writeToBoth(LogModel& send, LogModel& receive, const QString& line);

// The check box swaps the two logs for the combined one and back; nothing else changes.
void showCombinedLog(QCheckBox& choice, QWidget& receiveBlock, QWidget& sendBlock,
                     QWidget& combinedBlock);

} // namespace torvane
