// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/BusScan.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QProgressBar;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace torvane {

// "扫描总线…": the speeds and the address range to ask, progress, the drives found. A
// double-click on a found drive hands its address and speed to the window.
class BusScanDialog : public QDialog {
    Q_OBJECT
public:
    using UseDrive = std::function<void(quint8 address, qint32 baudRate)>;

    BusScanDialog(BusScan& scan, qint32 currentSpeed, UseDrive useDrive, QWidget* parent = nullptr);

    void startScan();

protected:
    void reject() override;

private:
    void onFound(quint8 address, qint32 baudRate, double replyMs);
    void onFinished(bool cancelled, const QString& problem);
    // The line above the table: drives found, how the scan ended, or what to fix first.
    void showStatus(std::function<QString()> text);

    BusScan& m_scan;
    UseDrive m_useDrive;
    QListWidget* m_speeds = nullptr;
    QSpinBox* m_first = nullptr;
    QSpinBox* m_last = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_count = nullptr;
    std::function<QString()> m_status;
    QTableWidget* m_found = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace torvane
