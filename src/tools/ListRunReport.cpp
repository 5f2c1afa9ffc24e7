// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ListRunReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace torvane {

namespace {

// The entry is shown counted from 1: entry 0, loop 2, request " 01 03 " gives "entry 1, loop 2: 01
// 03".
QString caseName(const EntryRecord& record) {
    return QStringLiteral("entry %1, loop %2: %3")
        .arg(record.entry + 1)
        .arg(record.loop)
        .arg(record.request.trimmed());
}

// Milliseconds to seconds with three decimals, as JUnit expects: 250 gives "0.250".
QString seconds(double ms) {
    return QString::number(ms / 1000.0, 'f', 3);
}

QString verdictText(const EntryRecord& record) {
    return record.passed ? QCoreApplication::translate("torvane::ListRunReport", "通过")
                         : QCoreApplication::translate("torvane::ListRunReport", "失败");
}

QString timeText(const EntryRecord& record) {
    return record.sentAt.toString(Qt::ISODateWithMs);
}

// Quotes a field only when it holds a comma, quote, CR or LF, doubling inner quotes: a"b,c becomes
// "a""b,c".
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The order of the ten headings must match fields() column by column, since the CSV and HTML
// reports pair them up by position.
QStringList headings() {
    return {
        QCoreApplication::translate("torvane::ListRunReport", "条目"),
        QCoreApplication::translate("torvane::ListRunReport", "轮次"),
        QCoreApplication::translate("torvane::ListRunReport", "请求"),
        QCoreApplication::translate("torvane::ListRunReport", "应答"),
        QCoreApplication::translate("torvane::ListRunReport", "解码值"),
        QCoreApplication::translate("torvane::ListRunReport", "期望"),
        QCoreApplication::translate("torvane::ListRunReport", "结果"),
        QCoreApplication::translate("torvane::ListRunReport", "原因"),
        QCoreApplication::translate("torvane::ListRunReport", "时间"),
        QCoreApplication::translate("torvane::ListRunReport", "耗时 ms"),
    };
}

// The entry is counted from 1 and the time is kept to one decimal of a millisecond.
QStringList fields(const EntryRecord& record) {
    return {QString::number(record.entry + 1),
            QString::number(record.loop),
            record.request.trimmed(),
            record.reply.trimmed(),
            record.value,
            record.expectation,
            verdictText(record),
            record.reason,
            timeText(record),
            QString::number(record.ms, 'f', 1)};
}

} // namespace

RunTally tally(const QList<EntryRecord>& records) {
    RunTally counts;
    for (const EntryRecord& record : records) {
        // Each record is counted once, in passed or in failed.
        ++(record.passed ? counts.passed : counts.failed);
    }
    return counts;
}

// The time of the suite is the sum of the records' times; testsuites and testsuite carry the same
// counts, errors and skipped are written as 0, and each failing record gets a failure element with
// its reason.
QByteArray junitXml(const QString& suiteName, const QList<EntryRecord>& records) {
    const RunTally counts = tally(records);
    double total = 0;
    for (const EntryRecord& record : records) {
        total += record.ms;
    }
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("testsuites"));
    writer.writeAttribute(QStringLiteral("name"), suiteName);
    writer.writeAttribute(QStringLiteral("tests"), QString::number(records.size()));
    writer.writeAttribute(QStringLiteral("failures"), QString::number(counts.failed));
    writer.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("time"), seconds(total));
    writer.writeStartElement(QStringLiteral("testsuite"));
    writer.writeAttribute(QStringLiteral("name"), suiteName);
    writer.writeAttribute(QStringLiteral("tests"), QString::number(records.size()));
    writer.writeAttribute(QStringLiteral("failures"), QString::number(counts.failed));
    writer.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("skipped"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("time"), seconds(total));
    // An empty run has no first record to give the suite a timestamp, so the attribute is left
    // out.
    if (!records.isEmpty()) {
        writer.writeAttribute(QStringLiteral("timestamp"),
                              records.constFirst().sentAt.toString(Qt::ISODate));
    }
    for (const EntryRecord& record : records) {
        writer.writeStartElement(QStringLiteral("testcase"));
        writer.writeAttribute(QStringLiteral("classname"), suiteName);
        writer.writeAttribute(QStringLiteral("name"), caseName(record));
        writer.writeAttribute(QStringLiteral("time"), seconds(record.ms));
        if (!record.passed) {
            writer.writeStartElement(QStringLiteral("failure"));
            writer.writeAttribute(QStringLiteral("message"), record.reason);
            writer.writeAttribute(QStringLiteral("type"), QStringLiteral("expectation"));
            // An empty reply or expectation is written as "-" so every line of the failure text
            // has a value.
            writer.writeCharacters(
                QStringLiteral("request: %1\nreply: %2\nexpectation: %3\n")
                    .arg(record.request.trimmed(),
                         record.reply.isEmpty() ? QStringLiteral("-") : record.reply.trimmed(),
                         record.expectation.isEmpty() ? QStringLiteral("-") : record.expectation));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    // Closes testsuite, then testsuites, in the order they were opened.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

QByteArray csvReport(const QList<EntryRecord>& records) {
    // Rows end in CR LF; the headings are joined as they are, without the quoting csvField
    // applies.
    QString text = headings().join(u',') + QStringLiteral("\r\n");
    for (const EntryRecord& record : records) {
        QStringList row;
        for (const QString& field : fields(record)) {
            row << csvField(field);
        }
        text += row.join(u',') + QStringLiteral("\r\n");
    }
    // With its byte order mark, spreadsheets read the Chinese headings as UTF-8.
    return "\xEF\xBB\xBF" + text.toUtf8();
}

// The title fills both %1 places, in the title element and in the h1; every text put into the
// page, the headings and fields included, goes through toHtmlEscaped.
QByteArray htmlReport(const QString& title, const QList<EntryRecord>& records) {
    const RunTally counts = tally(records);
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
            "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
            "td,th{border:1px solid #999;padding:2px 6px;font-family:monospace}"
            "tr.fail td{background:#fdd}tr.pass td{background:#dfd}</style></head>\n<body>\n"
            "<h1>%1</h1>\n<p>%2</p>\n<table>\n<tr>")
            .arg(title.toHtmlEscaped(),
                 QCoreApplication::translate("torvane::ListRunReport", "通过 %1，失败 %2")
                     .arg(counts.passed)
                     .arg(counts.failed)
                     .toHtmlEscaped());
    for (const QString& heading : headings()) {
        html += QStringLiteral("<th>") + heading.toHtmlEscaped() + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>\n");
    for (const EntryRecord& record : records) {
        // The row class selects the green or red background in the inline style.
        html += record.passed ? QStringLiteral("<tr class=\"pass\">")
                              : QStringLiteral("<tr class=\"fail\">");
        for (const QString& field : fields(record)) {
            html += QStringLiteral("<td>") + field.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html.toUtf8();
}

// QSaveFile writes to a separate file and replaces the target only on commit; when open, a short
// write or commit fails, the message names the path with native separators and the file's error
// text.
QString writeReportFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QCoreApplication::translate("torvane::ListRunReport", "报告未保存 %1：%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return {};
}

} // namespace torvane
