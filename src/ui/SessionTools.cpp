// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SessionTools.h"

#include "link/LogModel.h"
#include "link/SessionClock.h"
#include "link/TransmitQueue.h"
#include "ui/Language.h"
#include "ui/widgets/Widgets.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace torvane {

namespace {

// Formats a byte count in three steps. Below 1024 it shows whole bytes, so 1023 gives "1023 B".
// Below 1024 × 1024 it shows KB with one decimal, so 1536 gives "1.5 KB". Anything larger shows
// MB, so 5242880 gives "5.0 MB".
QString sizeText(qint64 bytes) {
    if (bytes < 1024) {
        return QStringLiteral("%1 B").arg(bytes);
    }
    if (bytes < 1024 * 1024) {
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    }
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

} // namespace

SessionTools::SessionTools(LogModel& receiveLog, LogModel& sendLog, QStatusBar& statusBar,
                           Report report, QWidget* parent)
    : QObject(parent), m_receiveLog(receiveLog), m_sendLog(sendLog), m_statusBar(statusBar),
      m_report(std::move(report)), m_parent(parent) {
    setObjectName(QStringLiteral("SessionTools"));
    // The default way of asking for a file name is a save dialog. It is held in a member, so it
    // can be replaced.
    m_askFileName = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(m_parent, title, QString(), filter);
    };
    // The capture state lives in the status bar and stays hidden until a capture runs.
    // showCaptureState shows it, hides it, and starts or stops its one-second timer.
    m_captureState = new QLabel;
    m_captureState->setObjectName(QStringLiteral("CaptureState"));
    m_captureState->hide();
    m_statusBar.addPermanentWidget(m_captureState);
    // The size in the status bar follows the file once a second, not every frame.
    m_stateRefresh.setInterval(1000);
    connect(&m_stateRefresh, &QTimer::timeout, this, &SessionTools::showCaptureState);
    connect(&m_capture, &CaptureFile::failed, this, &SessionTools::onCaptureFailed);
}

QWidget* SessionTools::buildRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("SessionToolsRow"));
    // Two lines, so the column of the logs stays as narrow as the raw tools below them.
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* layout = new QHBoxLayout;
    auto* captureLine = new QHBoxLayout;
    lines->addLayout(layout);
    lines->addLayout(captureLine);
    m_timestamps = new QCheckBox;
    m_timestamps->setObjectName(QStringLiteral("TimestampCheck"));
    bindCaption(m_timestamps, QT_TRANSLATE_NOOP("Workbench", "时间戳"));
    m_captureButton = makeButton(QStringLiteral("CaptureButton"), QString());
    // The caption says what a click does now: start or stop.
    bindText(m_captureButton, [this] { showCaptureState(); });
    // How big a capture file may grow before a new one starts, and how many are kept.
    m_captureLimit = new QSpinBox;
    m_captureLimit->setObjectName(QStringLiteral("CaptureLimitBox"));
    // 0 MB shows the special value text, meaning the file is never split. applyRotation turns a
    // limit into bytes.
    m_captureLimit->setRange(0, 1000000);
    m_captureLimit->setSuffix(QStringLiteral(" MB"));
    m_captureFiles = new QSpinBox;
    m_captureFiles->setObjectName(QStringLiteral("CaptureFilesBox"));
    // At least 2 files are kept. The box stays disabled until a size limit above 0 makes rotation
    // happen.
    m_captureFiles->setRange(2, 999);
    m_captureFiles->setPrefix(QStringLiteral("× "));
    m_captureFiles->setValue(10);
    m_captureFiles->setEnabled(false);
    // The special value text is set through bindText, so it is translated again along with the
    // other captions.
    bindText(m_captureLimit, [box = m_captureLimit] {
        box->setSpecialValueText(uiText(QT_TRANSLATE_NOOP("Workbench", "不分文件")));
    });
    bindToolTip(
        m_captureLimit,
        QT_TRANSLATE_NOOP("Workbench", "记录文件到此大小换新文件，旧文件编号为 名称.1、名称.2…"));
    bindToolTip(
        m_captureFiles,
        QT_TRANSLATE_NOOP("Workbench", "最多保留的记录文件数（含正在写的文件），更旧的删除"));
    // Their text boxes take the focus and are what a screen reader names.
    const std::pair<QSpinBox*, const char*> spoken[] = {
        {m_captureLimit, QT_TRANSLATE_NOOP("Workbench", "记录文件上限")},
        {m_captureFiles, QT_TRANSLATE_NOOP("Workbench", "保留记录文件数")}};
    for (const auto& [box, name] : spoken) {
        // The spin box and Qt's inner line edit, named qt_spinbox_lineedit, get the same spoken
        // name.
        for (QWidget* part : {static_cast<QWidget*>(box),
                              box->findChild<QWidget*>(QStringLiteral("qt_spinbox_lineedit"))}) {
            bindSpokenName(part, name);
        }
    }
    // Runs on a change to either box. The cast to qint64 comes before the multiplication: 1000000
    // MB times 1048576 would overflow an int. For example, a limit of 5 gives 5242880 bytes. The
    // state text is refreshed only while a capture runs.
    const auto applyRotation = [this] {
        m_captureFiles->setEnabled(m_captureLimit->value() > 0);
        m_capture.setRotation(qint64(m_captureLimit->value()) * 1024 * 1024,
                              m_captureFiles->value());
        if (m_capture.isActive()) {
            showCaptureState();
        }
    };
    connect(m_captureLimit, &QSpinBox::valueChanged, this, applyRotation);
    connect(m_captureFiles, &QSpinBox::valueChanged, this, applyRotation);
    auto* save =
        makeButton(QStringLiteral("SaveLogsButton"), QT_TRANSLATE_NOOP("Workbench", "保存日志…"));
    layout->addWidget(m_timestamps);
    auto* combined = new QCheckBox;
    combined->setObjectName(QStringLiteral("CombinedLogCheck"));
    bindCaption(combined, QT_TRANSLATE_NOOP("Workbench", "合并视图"));
    bindToolTip(combined,
                QT_TRANSLATE_NOOP("Workbench", "收发内容按时间合在一个日志里，每行标出方向"));
    layout->addWidget(combined);
    layout->addStretch(1);
    layout->addWidget(save);
    captureLine->addWidget(m_captureButton);
    captureLine->addWidget(m_captureLimit);
    captureLine->addWidget(m_captureFiles);
    captureLine->addStretch(1);
    connect(m_captureButton, &QPushButton::clicked, this, &SessionTools::onCaptureClicked);
    connect(save, &QPushButton::clicked, this, [this] { saveLogs(); });
    return row;
}

void SessionTools::stamp(LogModel& log, qint64 at) {
    // Nothing is stamped before buildRow has made the checkbox, or while it is unchecked.
    // Otherwise the time of day and a space go in front of the log's next text.
    if (m_timestamps != nullptr && m_timestamps->isChecked()) {
        log.prepend(SessionClock::timeOfDay(at) + u' ');
    }
}

void SessionTools::frameSent(const Transmission& transmission, const QString& port, qint64 at) {
    // Only transmissions that appear in the send log are stamped there. A running capture records
    // every sent frame, logged or not.
    if (transmission.logged) {
        stamp(m_sendLog, at);
    }
    if (m_capture.isActive()) {
        m_capture.record(sentCaptureEntry(transmission, port, at));
    }
}

void SessionTools::replyReceived(const Frame& reply, const QString& captureLine, bool plcMode,
                                 const QString& port, qint64 at) {
    // Every reply is stamped, subject to the checkbox. While a capture runs it also gets a capture
    // entry.
    stamp(m_receiveLog, at);
    if (m_capture.isActive()) {
        m_capture.record(replyCaptureEntry(reply, captureLine, plcMode, port, at));
    }
}

void SessionTools::onCaptureClicked() {
    // A click stops a running capture. Otherwise it asks for a file, and a cancelled dialog, which
    // gives an empty name, changes nothing.
    if (m_capture.isActive()) {
        m_capture.stop();
        showCaptureState();
        return;
    }
    const QString name = m_askFileName(tr("记录到文件"), tr("CSV文件(*.csv);;所有文件(*)"));
    if (name.isEmpty()) {
        return;
    }
    // start returns an empty text on success. Any problem is both reported and shown in a warning
    // box.
    if (const QString problem = m_capture.start(name); !problem.isEmpty()) {
        m_report(problem);
        QMessageBox::warning(m_parent, tr("记录到文件"), problem);
        return;
    }
    showCaptureState();
}

void SessionTools::onCaptureFailed(const QString& message) {
    // The controls are updated to the capture's state after the failure before the message is
    // reported. The box is opened without blocking and deletes itself when closed.
    showCaptureState();
    m_report(message);
    auto* box =
        new QMessageBox(QMessageBox::Warning, tr("记录到文件"), message, QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SessionTools::showCaptureState() {
    const bool active = m_capture.isActive();
    // The caption names what the next click does. The label and its refresh timer run only while
    // capturing. start() restarts the one-second interval each time.
    m_captureButton->setText(active ? tr("停止记录") : tr("记录到文件…"));
    m_captureState->setVisible(active);
    if (!active) {
        m_stateRefresh.stop();
        return;
    }
    // With a size limit, the text adds the limit, the number of files kept and how many times the
    // file has been replaced. For example, 1.5 KB of a 5.0 MB limit.
    if (m_capture.sizeLimit() > 0) {
        m_captureState->setText(tr("记录：%1（%2，每个文件上限 %3，保留 %4 个，已换 %5 次）")
                                    .arg(m_capture.fileName(), sizeText(m_capture.size()),
                                         sizeText(m_capture.sizeLimit()))
                                    .arg(m_capture.filesKept())
                                    .arg(m_capture.rotations()));
    } else {
        m_captureState->setText(
            tr("记录：%1（%2）").arg(m_capture.fileName(), sizeText(m_capture.size())));
    }
    m_stateRefresh.start();
}

// Saves only the given log, or, when none is given, both logs under their headings, received first
// and then sent.
void SessionTools::saveLogs(const LogModel* only) {
    const QString name = m_askFileName(tr("保存日志"), tr("文本文件(*.txt);;所有文件(*)"));
    if (name.isEmpty()) {
        return;
    }
    QString text;
    if (only != nullptr) {
        text = only->text();
    } else {
        text = tr("接收内容：") + u'\n' + m_receiveLog.text() + u'\n' + tr("发送内容：") + u'\n' +
               m_sendLog.text();
    }
    QSaveFile file(name);
    const QByteArray bytes = text.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit. Failing to
    // open, writing short or failing to commit leaves the old file untouched and reports the
    // problem.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString problem = tr("无法保存日志 %1：%2").arg(name, file.errorString());
        m_report(problem);
        QMessageBox::warning(m_parent, tr("保存日志"), problem);
    }
}

} // namespace torvane
