// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ParameterTransfer.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace torvane {

class FrmMain;
class SessionPollLink;

// "参数集…": a drive's settings read (from the drive at Text23 unless another address is
// typed), saved, opened, compared with a second drive or file, and written to one drive or a
// list of drives, each then read back. Transfers run on the window's send path, one query
// at a time, and never hold the window up.
class ParameterSetDialog : public QDialog {
    Q_OBJECT
public:
    explicit ParameterSetDialog(FrmMain& window, QWidget* parent = nullptr);

    // The buttons' actions, file names given (the buttons ask for them).
    bool openFirst(const QString& path);
    bool saveFirst(const QString& path);
    bool openSecond(const QString& path);
    void readFirst();
    void readSecond();
    void writeSet();

    const ParameterSet& firstSet() const { return m_first; }

protected:
    void reject() override;

private:
    enum class Column { Key, Unit, First, Second, State };
    enum class Target { None, First, Second, Write };
    void buildTable();
    int rowOf(const QString& key) const;
    void setCell(int row, Column column, const QString& text);
    void showFirst();
    void showComparison();
    void clearColumn(Column column);
    void markRow(int row, const QColor& colour, const QString& state);
    // The set to write: what was read or opened, plus the write-only values typed in.
    std::optional<ParameterSet> setToWrite();
    void startRead(QLineEdit* address, Target target);
    void onValueRead(quint8 address, const QString& key, const QJsonValue& value);
    void onReadFinished(const ParameterSet& set);
    void onDriveWritten(const DriveWriteResult& result);
    void onFinished(bool cancelled);
    void setBusy(bool busy);
    void showStatus(std::function<QString()> text);

    FrmMain& m_window;
    SessionPollLink* m_link = nullptr;
    ParameterTransfer* m_transfer = nullptr;
    ParameterSet m_first;
    std::optional<ParameterSet> m_second;
    Target m_target = Target::None;
    int m_failedDrives = 0;
    QLineEdit* m_firstAddress = nullptr;
    QLineEdit* m_secondAddress = nullptr;
    QLineEdit* m_writeAddresses = nullptr;
    QCheckBox* m_verify = nullptr;
    QList<QPushButton*> m_actions;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    std::function<QString()> m_statusText;
    QTableWidget* m_table = nullptr;
    QListWidget* m_results = nullptr;
};

} // namespace torvane
