// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/SessionPollLink.h"

namespace torvane {

SessionPollLink::SessionPollLink(LinkSession& session, QObject* parent)
    : PollLink(parent), m_session(session) {
    // Every frame the session writes is passed on as this link's frameWritten, with only its
    // bytes, whoever sent it.
    connect(&m_session, &LinkSession::frameWritten, this, [this](const Transmission& transmission) {
        Q_EMIT frameWritten(transmission.frame.bytes);
    });
}

void SessionPollLink::sendRequest(const QByteArray& request, bool quiet) {
    // Framed in the session's current mode; `quiet` is passed inverted as the session's logged
    // flag.
    m_session.send(BuildFrame(request, mode()), !quiet);
}

} // namespace torvane
