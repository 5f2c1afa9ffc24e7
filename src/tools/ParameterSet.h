// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/DriverCommands.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvane {

// One setting of a drive, as the command table pairs a writing command with the query that
// reads it back. The IO substitution command is one setting per input number.
struct ParameterSetting {
    QString key; // the writing command's name; an IO entry adds ".NN", its input number
    const DriverCommand* write = nullptr;
    const DriverCommand* query = nullptr; // null: the drive cannot say what it holds
    int inputNumber = -1;                 // the IO entry's input number, else -1

    bool writeOnly() const { return query == nullptr; }
    // Every drive has its own address: it is read and kept, never written or compared.
    bool isAddress() const { return write->code == DriverCode::SetAddress; }
    // Writing the line speed would cut the drive off the line in the middle of a set.
    bool isLineSpeed() const { return write->code == DriverCode::SetBaud; }
    bool written() const { return !isAddress() && !isLineSpeed(); }
    QString unit() const;
    // The query asking for this setting: [address][code][length][data].
    QByteArray queryRequest(quint8 address) const;
    // The value a reply's data bytes carry, or nothing when they do not fit this setting.
    std::optional<QJsonValue> valueFromReply(quint8 address, const QByteArray& data) const;
    // The request writing `value`, or nothing with `problem` set when the value does not fit.
    std::optional<QByteArray> writeRequest(quint8 address, const QJsonValue& value,
                                           QString* problem = nullptr) const;
    // Empty when `value` is one this setting can hold, otherwise why not.
    QString checkValue(const QJsonValue& value) const;
};

// Readable settings first, in the table's order (IO entries by input number), then the
// write-only ones.
const QList<ParameterSetting>& parameterSettings();
const ParameterSetting* findParameterSetting(const QString& key);
// Input numbers an IO substitution command can be stored under.
inline constexpr int kFirstIoInput = 1;
inline constexpr int kLastIoInput = 31;

// A value as the user reads it: the number, the stored request's hex pairs ("无" for none), or
// "无应答" for a query that got no reply.
QString parameterValueText(const QJsonValue& value);

// The settings of one drive, as read from it or loaded from a file. A value is a number, the
// hex pairs of a stored IO request ("" for none), or null: asked, and no reply came. Unknown
// keys of a file are kept, reported, and written back when the set is saved.
class ParameterSet {
public:
    static constexpr int kSchema = 1;

    bool contains(const QString& key) const { return m_values.contains(key); }
    QJsonValue value(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const QJsonValue& value) { m_values.insert(key, value); }
    void remove(const QString& key) { m_values.remove(key); }
    // Keys asked of the drive that got no reply.
    QStringList missing() const;
    bool isEmpty() const { return m_values.isEmpty(); }

    int address = -1; // the drive read, -1 when not known
    QDateTime readAt; // UTC
    QStringList unknownKeys() const;

    QByteArray toJson() const;
    // Nothing, with `problem` set, when the text is not a parameter set this program reads.
    static std::optional<ParameterSet> fromJson(const QByteArray& text, QString* problem);
    bool save(const QString& path, QString* problem) const;
    static std::optional<ParameterSet> load(const QString& path, QString* problem);

private:
    QHash<QString, QJsonValue> m_values;
    QJsonObject m_unknownTop;
    QJsonObject m_unknownValues;
    QJsonObject m_unknownWriteOnly;
};

struct ParameterDifference {
    QString key;
    QJsonValue first; // undefined: not in that set
    QJsonValue second;
};

// Settings whose values differ. The address is not compared; a gap (no reply) differs from
// everything, another gap included; a write-only setting is compared only where both sets
// hold it; a readable setting only one set holds differs.
QList<ParameterDifference> compareParameterSets(const ParameterSet& first,
                                                const ParameterSet& second);

} // namespace torvane
