// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/LinkSession.h"
#include "tools/PollLink.h"

namespace torvane {

// A PollLink over a window-free link session (the command line, tests): requests are framed
// in the session's mode and go down its one road; its replies are still the owner's to hand on.
class SessionPollLink : public PollLink {
    Q_OBJECT
public:
    explicit SessionPollLink(LinkSession& session, QObject* parent = nullptr);

    void sendRequest(const QByteArray& request, bool quiet) override;
    ProtocolMode mode() const override { return m_session.settings().mode; }
    bool plcMode() const override { return m_session.settings().plcMode; }
    qint32 baudRate() const override { return m_session.port().baudRate(); }
    bool isOpen() const override { return m_session.port().isOpen(); }

private:
    LinkSession& m_session;
};

} // namespace torvane
