// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/TelnetComPort.h"

namespace torvane {

namespace {

// Options this client takes on its own side and accepts on the server's.
bool acceptedLocally(quint8 option) {
    return option == TelnetComPort::Binary || option == TelnetComPort::SuppressGoAhead ||
           option == TelnetComPort::ComPort;
}

bool acceptedRemotely(quint8 option) {
    return option == TelnetComPort::Binary || option == TelnetComPort::SuppressGoAhead ||
           option == TelnetComPort::ComPort;
}

QByteArray verb(quint8 v, quint8 option) {
    QByteArray bytes(3, Qt::Uninitialized);
    bytes[0] = char(TelnetComPort::Iac);
    bytes[1] = char(v);
    bytes[2] = char(option);
    return bytes;
}

} // namespace

QByteArray TelnetComPort::greeting() {
    QByteArray bytes;
    for (const quint8 option : {ComPort, Binary, SuppressGoAhead}) {
        m_localAsked[option] = true;
        bytes += verb(Will, option);
    }
    for (const quint8 option : {Binary, SuppressGoAhead}) {
        m_remoteAsked[option] = true;
        bytes += verb(Do, option);
    }
    return bytes;
}

QByteArray TelnetComPort::escape(const QByteArray& data) {
    if (!data.contains(char(Iac))) {
        return data;
    }
    QByteArray out;
    out.reserve(data.size() + data.count(char(Iac)));
    for (const char c : data) {
        out += c;
        if (quint8(c) == Iac) {
            out += c;
        }
    }
    return out;
}

QByteArray TelnetComPort::command(Command code, const QByteArray& value) {
    QByteArray bytes;
    bytes += char(Iac);
    bytes += char(Sb);
    bytes += char(ComPort);
    bytes += char(code);
    bytes += escape(value);
    bytes += char(Iac);
    bytes += char(Se);
    return bytes;
}

QByteArray TelnetComPort::setBaudRate(quint32 baud) {
    QByteArray value(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        value[i] = char((baud >> (8 * (3 - i))) & 0xFF);
    }
    return command(SetBaudRate, value);
}

QByteArray TelnetComPort::setDataSize(quint8 bits) {
    return command(SetDataSize, QByteArray(1, char(bits)));
}

QByteArray TelnetComPort::setParity(Parity parity) {
    return command(SetParity, QByteArray(1, char(parity)));
}

QByteArray TelnetComPort::setStopSize(StopBits stopBits) {
    return command(SetStopSize, QByteArray(1, char(stopBits)));
}

QByteArray TelnetComPort::purgeData(Purge what) {
    return command(PurgeData, QByteArray(1, char(what)));
}

TelnetComPort::Parsed TelnetComPort::feed(const QByteArray& bytes) {
    Parsed parsed;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const quint8 b = quint8(c);
        switch (m_state) {
        case State::Data:
            if (b == Iac) {
                m_state = State::Iac;
            } else {
                parsed.data += c;
            }
            break;
        case State::Iac:
            switch (b) {
            case Iac:
                parsed.data += c;
                m_state = State::Data;
                break;
            case Will:
            case Wont:
            case Do:
            case Dont:
                m_verb = b;
                m_state = State::Negotiation;
                break;
            case Sb:
                m_sub.clear();
                m_subOverflow = false;
                m_state = State::Sub;
                break;
            default:
                // NOP, GA, break, data mark and the like carry nothing for a serial line.
                m_state = State::Data;
                break;
            }
            break;
        case State::Negotiation:
            negotiate(m_verb, b, parsed.reply);
            m_state = State::Data;
            break;
        case State::Sub:
        case State::SubIac:
            if (m_state == State::Sub && b == Iac) {
                m_state = State::SubIac;
                break;
            }
            if (m_state == State::SubIac && b == Se) {
                parsed.answered = (!m_subOverflow && subNegotiation()) || parsed.answered;
                m_state = State::Data;
                break;
            }
            if (m_state == State::SubIac && b != Iac) {
                // An unterminated sub-negotiation: the byte after the IAC is a command.
                m_state = State::Iac;
                --i;
                break;
            }
            if (m_sub.size() < kSubLimit) {
                m_sub += c;
            } else {
                m_subOverflow = true;
            }
            m_state = State::Sub;
            break;
        }
    }
    return parsed;
}

void TelnetComPort::negotiate(quint8 v, quint8 option, QByteArray& reply) {
    switch (v) {
    case Do:
        if (acceptedLocally(option)) {
            // An answer to our offer, or a request we agree to (said once).
            if (!m_local[option] && !m_localAsked[option]) {
                reply += verb(Will, option);
            }
            m_local[option] = true;
        } else {
            reply += verb(Wont, option);
        }
        m_localAsked[option] = false;
        break;
    case Dont:
        if (option == ComPort && (m_localAsked[option] || m_local[option])) {
            m_comPortRefused = true;
        }
        if (m_local[option]) {
            reply += verb(Wont, option);
        }
        m_local[option] = false;
        m_localAsked[option] = false;
        break;
    case Will:
        if (acceptedRemotely(option)) {
            if (!m_remote[option] && !m_remoteAsked[option]) {
                reply += verb(Do, option);
            }
            m_remote[option] = true;
        } else {
            reply += verb(Dont, option);
        }
        m_remoteAsked[option] = false;
        break;
    case Wont:
        if (m_remote[option]) {
            reply += verb(Dont, option);
        }
        m_remote[option] = false;
        m_remoteAsked[option] = false;
        break;
    default:
        break;
    }
}

bool TelnetComPort::subNegotiation() {
    if (m_sub.size() < 2 || quint8(m_sub[0]) != ComPort) {
        return false;
    }
    const quint8 code = quint8(m_sub[1]);
    const QByteArray value = m_sub.mid(2);
    switch (code) {
    case SetBaudRate + kServerOffset:
        if (value.size() != 4) {
            return false;
        }
        m_answers.baudRate = (quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16) |
                             (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3]));
        return true;
    case SetDataSize + kServerOffset:
    case SetParity + kServerOffset:
    case SetStopSize + kServerOffset:
    case PurgeData + kServerOffset: {
        if (value.size() != 1) {
            return false;
        }
        const quint8 v = quint8(value[0]);
        std::optional<quint8>& field = code == SetDataSize + kServerOffset   ? m_answers.dataSize
                                       : code == SetParity + kServerOffset   ? m_answers.parity
                                       : code == SetStopSize + kServerOffset ? m_answers.stopSize
                                                                             : m_answers.purged;
        field = v;
        return true;
    }
    default:
        // Line and modem state notices, flow control: nothing the workbench uses.
        return false;
    }
}

} // namespace torvane
