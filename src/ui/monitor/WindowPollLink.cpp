// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/monitor/WindowPollLink.h"

#include "link/TransmitQueue.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QCheckBox>
#include <QComboBox>

namespace torvane {

// Each write the window's transmit queue reports is re-emitted as frameWritten carrying just the
// frame.
WindowPollLink::WindowPollLink(FrmMain& window, Send send, QObject* parent)
    : PollLink(parent), m_window(window), m_send(std::move(send)) {
    connect(&m_window.transmitQueue(), &TransmitQueue::written, this,
            [this](const Transmission& transmission) { Q_EMIT frameWritten(transmission.frame); });
}

// The frame is built with the mode read at send time. `quiet` is inverted into m_send's second
// argument.
void WindowPollLink::sendRequest(const QByteArray& request, bool quiet) {
    m_send(BuildFrame(request, mode()), !quiet);
}

// The combo "Combo7" is looked up once and cached. Its text is read on every call, so a mode
// change applies from the next request on.
ProtocolMode WindowPollLink::mode() const {
    if (!m_modeBox) {
        m_modeBox = m_window.control<QComboBox>(QStringLiteral("Combo7"));
    }
    return modeFromText(m_modeBox->currentText());
}

// As with mode: "Check2" is found once and its state is read on every call.
bool WindowPollLink::plcMode() const {
    if (!m_plcBox) {
        m_plcBox = m_window.control<QCheckBox>(QStringLiteral("Check2"));
    }
    return m_plcBox->isChecked();
}

// Asks the window's port on each call, so the result follows a port that has been reopened at
// another speed.
qint32 WindowPollLink::baudRate() const {
    return m_window.port().baudRate();
}

bool WindowPollLink::isOpen() const {
    return m_window.port().isOpen();
}

} // namespace torvane
