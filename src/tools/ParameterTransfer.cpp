// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ParameterTransfer.h"

#include <algorithm>

namespace torvane {

namespace {

// The keys a read asks for, in table order, with write-only settings left out; their count also
// sizes the progress totals.
QStringList readableKeys() {
    QStringList keys;
    for (const ParameterSetting& setting : parameterSettings()) {
        if (!setting.writeOnly()) {
            keys << setting.key;
        }
    }
    return keys;
}

} // namespace

ParameterTransfer::ParameterTransfer(PollLink& link, QObject* parent)
    : QObject(parent), m_link(link), m_exchange(link) {
    // The exchange's second argument is dropped; only the data bytes are used.
    connect(&m_exchange, &QueryExchange::answered, this,
            [this](const QByteArray& data, double) { onAnswered(data); });
    connect(&m_exchange, &QueryExchange::timedOut, this, &ParameterTransfer::onTimedOut);
}

// Skips the address and the line speed, keys the set does not hold, and null gaps left by a read.
QStringList ParameterTransfer::keysToWrite(const ParameterSet& set) {
    QStringList keys;
    for (const ParameterSetting& setting : parameterSettings()) {
        if (setting.written() && set.contains(setting.key) && !set.value(setting.key).isNull()) {
            keys << setting.key;
        }
    }
    return keys;
}

bool ParameterTransfer::canStart(quint8 address) {
    // The first failing check supplies the reason. The reply wait is set even when a check fails:
    // a fixed wait if one was given, else the line's own wait, but never less than kLeastWaitMs.
    m_problem.clear();
    if (isRunning()) {
        m_problem = tr("参数集传输正在进行");
    } else if (!m_link.isOpen()) {
        m_problem = tr("串口未打开");
    } else if (m_link.plcMode()) {
        m_problem = tr("参数集需要驱动器自己的应答：请先关闭 PLC 标准协议");
    } else if (address == 0) {
        m_problem = tr("地址 0 是广播，没有驱动器应答");
    }
    m_exchange.setTimeoutMs(m_fixedTimeoutMs > 0
                                ? m_fixedTimeoutMs
                                : std::max(kLeastWaitMs, QueryExchange::replyTimeoutMs(
                                                             m_link.baudRate(), m_link.mode())));
    return m_problem.isEmpty();
}

bool ParameterTransfer::read(quint8 address) {
    if (!canStart(address)) {
        return false;
    }
    m_done = 0;
    m_total = int(readableKeys().size());
    startRead(address, Stage::Reading);
    return true;
}

bool ParameterTransfer::write(const QList<quint8>& addresses, const ParameterSet& set,
                              bool verify) {
    if (addresses.isEmpty()) {
        m_problem = tr("没有给出地址");
        return false;
    }
    // Every address is checked before anything is sent, so one bad address starts nothing.
    for (quint8 address : addresses) {
        if (!canStart(address)) {
            return false;
        }
    }
    const QStringList keys = keysToWrite(set);
    for (const QString& key : keys) {
        const ParameterSetting* setting = findParameterSetting(key);
        // Every value is checked before any drive is touched; the address does not enter the
        // check, so the first address stands for all of them.
        if (!setting->writeRequest(addresses.first(), set.value(key), &m_problem)) {
            return false;
        }
        if (setting->write->rtuAlways && m_link.mode() != ProtocolMode::Rtu) {
            m_problem = tr("%1 只以 Modbus RTU 帧发送：请先选择 RTU 分帧").arg(key);
            return false;
        }
    }
    if (keys.isEmpty()) {
        m_problem = tr("参数集中没有可写入的值");
        return false;
    }
    m_set = set;
    m_addresses = addresses;
    m_driveIndex = 0;
    m_verify = verify;
    m_done = 0;
    // Each drive plans its writes plus, when verifying, a full read-back: 3 drives, 10 writes and
    // 40 readable keys give 3 * (10 + 40) = 150 steps.
    m_total = int(addresses.size() * (keys.size() + (verify ? readableKeys().size() : 0)));
    startDrive();
    return true;
}

void ParameterTransfer::startDrive() {
    m_address = m_addresses[m_driveIndex];
    m_result = DriveWriteResult{};
    m_result.address = m_address;
    m_result.verifyAsked = m_verify;
    // The keys are worked out again from the stored copy of the set, so every drive gets the same
    // list.
    m_keys = keysToWrite(m_set);
    m_index = 0;
    m_stage = Stage::Writing;
    next();
}

// Serves both a plain read and the read-back after a write; the read set starts empty and is
// stamped with the time in UTC.
void ParameterTransfer::startRead(quint8 address, Stage stage) {
    m_address = address;
    m_read = ParameterSet{};
    m_read.address = address;
    m_read.readAt = QDateTime::currentDateTimeUtc();
    m_keys = readableKeys();
    m_index = 0;
    m_stage = stage;
    next();
}

void ParameterTransfer::next() {
    if (m_index >= m_keys.size()) {
        if (m_stage == Stage::Reading) {
            const ParameterSet set = m_read;
            // The stage goes back to Idle before the signals, so a handler sees the transfer as
            // stopped and may start another one.
            m_stage = Stage::Idle;
            Q_EMIT readFinished(set);
            Q_EMIT finished(false);
        } else if (m_stage == Stage::Writing && m_verify) {
            startRead(m_address, Stage::Verifying);
        } else {
            endDrive();
        }
        return;
    }
    const ParameterSetting* setting = findParameterSetting(m_keys[m_index]);
    // The write request cannot fail here because write() checked every value. Byte 1 of the
    // request is the command code and bytes from 3 on are the data, following
    // [address][code][length][data].
    const QByteArray request = m_stage == Stage::Writing
                                   ? *setting->writeRequest(m_address, m_set.value(setting->key))
                                   : setting->queryRequest(m_address);
    m_exchange.ask(m_address, quint8(request[1]), QByteArrayView(request).sliced(3));
}

void ParameterTransfer::onAnswered(const QByteArray& data) {
    // A reply arriving while idle, after a cancel for example, is ignored.
    if (!isRunning()) {
        return;
    }
    const QString key = m_keys[m_index];
    const ParameterSetting* setting = findParameterSetting(key);
    Q_EMIT progressed(++m_done, m_total);
    if (m_stage == Stage::Writing) {
        // A refusal ends this drive's writing at once and marks it refused; the drive's remaining
        // writes and its read-back are skipped.
        if (m_exchange.lastAnswerFailed()) {
            m_result.stoppedAt = key;
            m_result.refused = true;
            endDrive();
            return;
        }
        m_result.written << key;
        Q_EMIT valueWritten(m_address, key);
    } else {
        const std::optional<QJsonValue> value =
            m_exchange.lastAnswerFailed() ? std::nullopt : setting->valueFromReply(m_address, data);
        m_read.setValue(key, value.value_or(QJsonValue(QJsonValue::Null)));
        Q_EMIT valueRead(m_address, key, m_read.value(key));
    }
    ++m_index;
    next();
}

void ParameterTransfer::onTimedOut() {
    if (!isRunning()) {
        return;
    }
    const QString key = m_keys[m_index];
    Q_EMIT progressed(++m_done, m_total);
    // An unanswered write stops the drive with `refused` left false. An unanswered query only
    // leaves a gap.
    if (m_stage == Stage::Writing) {
        m_result.stoppedAt = key;
        endDrive();
        return;
    }
    m_read.setValue(key, QJsonValue(QJsonValue::Null));
    Q_EMIT valueRead(m_address, key, m_read.value(key));
    ++m_index;
    next();
}

void ParameterTransfer::endDrive() {
    // Only a finished read-back is compared. Both sides hold exactly the readable keys the written
    // set holds, so settings that were never written do not show up as differences.
    if (m_stage == Stage::Verifying) {
        m_result.readBack = m_read;
        ParameterSet expected;
        for (const QString& key : readableKeys()) {
            if (m_set.contains(key)) {
                expected.setValue(key, m_set.value(key));
            }
        }
        ParameterSet held;
        for (const QString& key : readableKeys()) {
            if (expected.contains(key)) {
                held.setValue(key, m_read.value(key));
            }
        }
        m_result.differences = compareParameterSets(expected, held);
    }
    // The counts of a drive that stopped early are taken off, so that progress still ends full.
    const int planned = int(keysToWrite(m_set).size() + (m_verify ? readableKeys().size() : 0));
    m_done = int(m_driveIndex + 1) * planned;
    Q_EMIT progressed(m_done, m_total);
    const DriveWriteResult result = m_result;
    Q_EMIT driveWritten(result);
    if (++m_driveIndex < m_addresses.size()) {
        startDrive();
    } else {
        end(false);
    }
}

// Cancelling a read emits no readFinished. Cancelling a write reports the current drive's partial
// result first; the `value` lookup leaves stoppedAt empty when every write had already gone.
void ParameterTransfer::cancel() {
    if (!isRunning()) {
        return;
    }
    m_exchange.abandon();
    if (m_stage == Stage::Writing || m_stage == Stage::Verifying) {
        // What was written is said even when the rest is left undone.
        if (m_stage == Stage::Writing) {
            m_result.stoppedAt = m_keys.value(m_index);
        }
        m_result.cancelled = true;
        const DriveWriteResult result = m_result;
        Q_EMIT driveWritten(result);
    }
    end(true);
}

// Every path that ends a read or a write sets the stage to Idle before finished is emitted.
void ParameterTransfer::end(bool cancelled) {
    m_stage = Stage::Idle;
    Q_EMIT finished(cancelled);
}

} // namespace torvane
