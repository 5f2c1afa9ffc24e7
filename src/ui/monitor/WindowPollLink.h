// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/PollLink.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;

namespace torvane {

class FrmMain;

// The poller's and scanner's road to the line through the window's send path, until the
// window-free link session carries them.
class WindowPollLink : public PollLink {
    Q_OBJECT
public:
    using Send = std::function<void(const QByteArray& frame, bool logged)>;

    WindowPollLink(FrmMain& window, Send send, QObject* parent = nullptr);

    void sendRequest(const QByteArray& request, bool quiet) override;
    ProtocolMode mode() const override;
    bool plcMode() const override;
    qint32 baudRate() const override;
    bool isOpen() const override;

private:
    FrmMain& m_window;
    Send m_send;
    // Found once: every query and reply asks for them, and a search walks the whole window.
    mutable QPointer<QComboBox> m_modeBox;
    mutable QPointer<QCheckBox> m_plcBox;
};

} // namespace torvane
