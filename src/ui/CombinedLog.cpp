// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CombinedLog.h"

#include <QCheckBox>

namespace torvane {

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Whole lines get the mark; blank lines stay blank. A piece that does not end on a line break
// (a time stamp) runs into the line below, which has its mark already.
QString marked(QStringView piece, QStringView mark) {
    QString out;
    out.reserve(piece.size() + 8 * mark.size());
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (isLineBreak(piece[i])) {
            if (i > lineStart) {
                out += mark;
            }
            out += piece.mid(lineStart, i - lineStart + 1);
            lineStart = i + 1;
        }
    }
    out += piece.mid(lineStart);
    return out;
}

} // namespace

CombinedLog::CombinedLog(LogModel& receive, LogModel& send, QObject* parent)
    : QObject(parent), m_receive(receive), m_send(send) {
    follow(receive, kReceivedMark, m_receivedBytes);
    follow(send, kSentMark, m_sentBytes);
}

void CombinedLog::follow(LogModel& from, QStringView mark, qint64& bytesSeen) {
    connect(&from, &LogModel::prepended, this, [this, &from, mark](qsizetype count) {
        if (m_noting) {
            return;
        }
        const QStringView piece = QStringView(from.text()).left(count);
        // Only a piece that starts an entry may empty the log, so a time stamp put on top of
        // its entry afterwards always stays with it.
        if (!piece.isEmpty() && isLineBreak(piece.back())) {
            m_model.beginEntry();
        }
        m_model.prepend(marked(piece, mark));
    });
    connect(&from, &LogModel::byteCountChanged, this, [this, &bytesSeen](qint64 count) {
        if (count > bytesSeen) {
            m_model.addBytes(count - bytesSeen);
        }
        bytesSeen = count;
    });
    connect(&from, &LogModel::cleared, this, [this] {
        if (m_receive.text().isEmpty() && m_send.text().isEmpty()) {
            m_model.clear();
        }
    });
}

void CombinedLog::noteInBoth(const QString& line) {
    m_noting = true;
    writeToBoth(m_send, m_receive, line);
    m_noting = false;
    m_model.beginEntry();
    m_model.prepend(line);
}

void writeToBoth(LogModel& send, LogModel& receive, const QString& line) {
    for (LogModel* log : {&send, &receive}) {
        log->beginEntry();
        log->prepend(line);
    }
}

void showCombinedLog(QCheckBox& choice, QWidget& receiveBlock, QWidget& sendBlock,
                     QWidget& combinedBlock) {
    const auto apply = [&receiveBlock, &sendBlock, &combinedBlock](bool combined) {
        receiveBlock.setVisible(!combined);
        sendBlock.setVisible(!combined);
        combinedBlock.setVisible(combined);
    };
    apply(choice.isChecked());
    QObject::connect(&choice, &QCheckBox::toggled, &combinedBlock, apply);
}

} // namespace torvane
