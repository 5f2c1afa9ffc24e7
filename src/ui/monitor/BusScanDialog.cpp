// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/monitor/BusScanDialog.h"

#include "protocol/DriverCommands.h"
#include "ui/Language.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace torvane {

namespace {

// Counts are not pluralised: the same pattern serves every number, including 0 and 1.
QString foundText(int drives) {
    return uiText(QT_TRANSLATE_NOOP("Workbench", "找到 %1 台")).arg(drives);
}

} // namespace

// currentSpeed only chooses which speed starts checked. The scan itself runs on whatever speeds
// are checked when the user starts it.
BusScanDialog::BusScanDialog(BusScan& scan, qint32 currentSpeed, UseDrive useDrive, QWidget* parent)
    : QDialog(parent), m_scan(scan), m_useDrive(std::move(useDrive)) {
    setObjectName(QStringLiteral("BusScanDialog"));
    bindCaption(this, QT_TRANSLATE_NOOP("Workbench", "扫描总线"));
    auto* grid = new QGridLayout(this);

    m_speeds = new QListWidget;
    m_speeds->setObjectName(QStringLiteral("ScanSpeeds"));
    for (const LineSpeed& speed : kLineSpeeds) {
        auto* item = new QListWidgetItem(QString::number(speed.rate), m_speeds);
        // The rate is kept as item data, so startScan reads numbers rather than parsing the item
        // text.
        item->setData(Qt::UserRole, speed.rate);
        item->setCheckState(speed.rate == currentSpeed ? Qt::Checked : Qt::Unchecked);
    }
    m_speeds->setMaximumHeight(150);
    grid->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "波特率：")), 0, 0,
                    Qt::AlignTop);
    grid->addWidget(m_speeds, 0, 1, 1, 3);

    m_first = new QSpinBox;
    m_first->setObjectName(QStringLiteral("ScanFirstAddress"));
    m_last = new QSpinBox;
    m_last->setObjectName(QStringLiteral("ScanLastAddress"));
    // Both boxes share the scan's address range, so setValue and typed input clamp to it.
    for (QSpinBox* box : {m_first, m_last}) {
        box->setRange(BusScan::kFirstAddress, BusScan::kLastAddress);
    }
    // The spoken names go on the spin boxes' inner line edits, which are the widgets that take the
    // focus.
    bindSpokenName(m_first->findChild<QLineEdit*>(), QT_TRANSLATE_NOOP("Workbench", "起始地址"));
    bindSpokenName(m_last->findChild<QLineEdit*>(), QT_TRANSLATE_NOOP("Workbench", "终止地址"));
    m_first->setValue(1);
    m_last->setValue(32);
    grid->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "地址范围：")), 1, 0);
    grid->addWidget(m_first, 1, 1);
    grid->addWidget(captioned(new QLabel, QT_TRANSLATE_NOOP("Workbench", "至")), 1, 2);
    grid->addWidget(m_last, 1, 3);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ScanProgress"));
    m_progress->setValue(0);
    grid->addWidget(m_progress, 2, 0, 1, 4);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("ScanCount"));
    // m_status keeps a renderer rather than finished text, so the binding below can draw the line
    // again in a new language.
    m_status = [] { return foundText(0); };
    bindText(m_count, [this] { m_count->setText(m_status()); });
    grid->addWidget(m_count, 3, 0, 1, 4);

    m_found = new QTableWidget(0, 3);
    m_found->setObjectName(QStringLiteral("ScanFound"));
    bindText(m_found, [this] {
        m_found->setHorizontalHeaderLabels(
            {uiText(QT_TRANSLATE_NOOP("Workbench", "地址")),
             uiText(QT_TRANSLATE_NOOP("Workbench", "波特率")),
             uiText(QT_TRANSLATE_NOOP("Workbench", "应答时间(ms)"))});
    });
    m_found->horizontalHeader()->setStretchLastSection(true);
    m_found->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_found->setSelectionBehavior(QAbstractItemView::SelectRows);
    bindToolTip(m_found, QT_TRANSLATE_NOOP("Workbench", "双击：使用此驱动器的地址和波特率"));
    grid->addWidget(m_found, 4, 0, 1, 4);

    m_start = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "开始扫描"));
    m_start->setObjectName(QStringLiteral("ScanStart"));
    m_cancel = captioned(new QPushButton, QT_TRANSLATE_NOOP("Workbench", "取消"));
    m_cancel->setObjectName(QStringLiteral("ScanCancel"));
    m_cancel->setEnabled(false);
    grid->addWidget(m_start, 5, 2);
    grid->addWidget(m_cancel, 5, 3);

    connect(m_start, &QPushButton::clicked, this, &BusScanDialog::startScan);
    // Cancel goes straight to the scan. The buttons are reset by onFinished when the scan reports
    // its end.
    connect(m_cancel, &QPushButton::clicked, &m_scan, &BusScan::cancel);
    connect(&m_scan, &BusScan::found, this, &BusScanDialog::onFound);
    connect(&m_scan, &BusScan::progressed, this, [this](int done, int total) {
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    });
    connect(&m_scan, &BusScan::finished, this, &BusScanDialog::onFinished);
    connect(m_found, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Both values come from item data, not from the shown text: an address shown as "26 (1AH)"
        // is stored as 26.
        m_useDrive(quint8(m_found->item(row, 0)->data(Qt::UserRole).toInt()),
                   m_found->item(row, 1)->data(Qt::UserRole).toInt());
    });
}

void BusScanDialog::startScan() {
    QList<qint32> speeds;
    for (int i = 0; i < m_speeds->count(); ++i) {
        if (m_speeds->item(i)->checkState() == Qt::Checked) {
            speeds << m_speeds->item(i)->data(Qt::UserRole).toInt();
        }
    }
    // An empty speed set or a reversed range only shows a message; the table and the running state
    // stay as they were.
    if (speeds.isEmpty()) {
        showStatus([] { return uiText(QT_TRANSLATE_NOOP("Workbench", "请至少选择一个波特率")); });
        return;
    }
    if (m_first->value() > m_last->value()) {
        showStatus(
            [] { return uiText(QT_TRANSLATE_NOOP("Workbench", "起始地址不能大于终止地址")); });
        return;
    }
    // Results from the previous scan are cleared before the new one starts, so the count starts
    // again at 0.
    m_found->setRowCount(0);
    showStatus([this] { return foundText(m_found->rowCount()); });
    // When start refuses, the buttons stay unchanged. Otherwise they follow isRunning, which also
    // covers a scan that is already over when start returns.
    if (m_scan.start(speeds, m_first->value(), m_last->value())) {
        m_start->setEnabled(!m_scan.isRunning());
        m_cancel->setEnabled(m_scan.isRunning());
    }
}

// Esc and the close button both end in reject, so dismissing the dialog always cancels the scan
// first.
void BusScanDialog::reject() {
    m_scan.cancel();
    QDialog::reject();
}

void BusScanDialog::onFound(quint8 address, qint32 baudRate, double replyMs) {
    const int row = m_found->rowCount();
    m_found->insertRow(row);
    auto* addressItem = new QTableWidgetItem(
        QStringLiteral("%1 (%2H)").arg(address).arg(QString::number(address, 16).toUpper()));
    addressItem->setData(Qt::UserRole, int(address));
    auto* speedItem = new QTableWidgetItem(QString::number(baudRate));
    speedItem->setData(Qt::UserRole, baudRate);
    m_found->setItem(row, 0, addressItem);
    m_found->setItem(row, 1, speedItem);
    // The reply time is shown with one decimal, so 12.34 becomes "12.3".
    m_found->setItem(row, 2, new QTableWidgetItem(QString::number(replyMs, 'f', 1)));
    showStatus([this] { return foundText(m_found->rowCount()); });
}

void BusScanDialog::onFinished(bool cancelled, const QString& problem) {
    m_start->setEnabled(true);
    m_cancel->setEnabled(false);
    // The buttons are reset whatever the outcome. The line shows the count, marked when the scan
    // was cancelled, followed by the problem when there is one.
    showStatus([this, cancelled, problem] {
        const QString found = cancelled
                                  ? uiText(QT_TRANSLATE_NOOP("Workbench", "找到 %1 台（已取消）"))
                                        .arg(m_found->rowCount())
                                  : foundText(m_found->rowCount());
        return problem.isEmpty()
                   ? found
                   : uiText(QT_TRANSLATE_NOOP("Workbench", "%1：%2")).arg(found, problem);
    });
}

// The renderer is kept for the next language switch and drawn once at once.
void BusScanDialog::showStatus(std::function<QString()> text) {
    m_status = std::move(text);
    m_count->setText(m_status());
}

} // namespace torvane
