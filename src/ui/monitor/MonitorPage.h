// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/BusScan.h"
#include "tools/PollRound.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace torvane {

class MonitorCharts;

// The "实时监视" page: the quantities to poll, the period, Start/Stop, the plots and the bus
// scan. It reaches the line only through a PollLink.
class MonitorPage : public QWidget {
    Q_OBJECT
public:
    struct Window {
        // The address typed in the window (Text23), as the drivers' byte; none, and the
        // window says why, when the box holds no address.
        std::function<std::optional<quint8>()> address;
        // Speed of the open port, the scan's way to change it and where a found drive goes.
        BusScan::SpeedSetter setSpeed;
        std::function<void(quint8 address, qint32 baudRate)> useDrive;
        std::function<QWidget*()> dialogParent;
        // Sets the panel's field (when one is named) to `value` and clicks the panel's
        // button: the monitor's control row sends exactly what the panels send.
        std::function<void(const char* button, const char* field, const QString& value)> press;
        // Says a problem in the status bar.
        std::function<void(const QString& message)> report;
    };

    MonitorPage(PollLink& link, Window window, QWidget* parent = nullptr);

    PollRound& round() { return m_round; }
    BusScan& scan() { return m_scan; }
    MonitorCharts& charts() { return *m_charts; }

    // A frame others want on the line: true when it waits to go between two poll queries.
    bool holdForLater(const Frame& frame, std::function<void()> send) {
        return m_round.holdForLater(frame, std::move(send));
    }
    // A reply from the line. True when the window only counts it: it answered a poll or scan
    // query and poll frames stay out of the logs, or it came after its poll timed out (what it
    // says is older than what came since, so it is neither logged nor shown).
    bool takeQuietReply(const Frame& reply);
    bool logsPollFrames() const;

    void startPolling();
    void stopPolling();
    void openScan();

private:
    QList<PollQuantity> chosenQuantities() const;
    // The drives to poll: the address list, or the window's address when it is empty.
    std::optional<QList<quint8>> chosenAddresses() const;
    QWidget* buildControlRow();
    void onSample(PollQuantity quantity, qint64 atMs, const QList<qint64>& values, quint8 address);
    void onTimeout();
    void exportCsv();
    void exportPng();
    void showPauseCaption();
    // The line under the buttons: the timeouts, or why an export failed.
    void showStatus(std::function<QString()> text);

    PollLink& m_link;
    Window m_window;
    PollRound m_round;
    BusScan m_scan;
    MonitorCharts* m_charts = nullptr;
    QList<QCheckBox*> m_quantityBoxes;
    QSpinBox* m_period = nullptr;
    QLineEdit* m_addresses = nullptr;
    QLineEdit* m_moveValue = nullptr;
    QLineEdit* m_moveSpeed = nullptr;
    QCheckBox* m_logFrames = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_pause = nullptr;
    QComboBox* m_span = nullptr;
    QLabel* m_timeouts = nullptr;
    QLabel* m_replyTiming = nullptr;
    std::function<QString()> m_status;
};

} // namespace torvane
