// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/TelnetComPort.h"

#include <utility>

namespace torvane {

namespace {

// Options this client takes on its own side and accepts on the server's.
bool acceptedLocally(quint8 option) {
    // Any option outside these three is refused by negotiate with WONT.
    return option == TelnetComPort::Binary || option == TelnetComPort::SuppressGoAhead ||
           option == TelnetComPort::ComPort;
}

bool acceptedRemotely(quint8 option) {
    return option == TelnetComPort::Binary || option == TelnetComPort::SuppressGoAhead ||
           option == TelnetComPort::ComPort;
}

// A negotiation is three bytes: IAC, the verb, the option.
QByteArray verb(quint8 v, quint8 option) {
    QByteArray bytes(3, Qt::Uninitialized);
    bytes[0] = char(TelnetComPort::Iac);
    bytes[1] = char(v);
    bytes[2] = char(option);
    return bytes;
}

// Most significant byte first: 00 00 25 80 gives 9600. Callers check for four bytes before
// calling.
quint32 bigEndian32(const QByteArray& value) {
    return (quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16) |
           (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3]));
}

// The inverse of bigEndian32: 9600 gives 00 00 25 80.
QByteArray bigEndianBytes(quint32 number) {
    QByteArray value(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        value[i] = char((number >> (8 * (3 - i))) & 0xFF);
    }
    return value;
}

// SET-CONTROL codes that ask for a state, and the state a line without flow control or
// modem signals to switch reports for each.
constexpr std::array<std::pair<quint8, quint8>, 5> kControlStates{{
    {0, 1},   // flow control: none
    {4, 6},   // break: off
    {7, 8},   // DTR: on
    {10, 11}, // RTS: on
    {13, 14}, // inbound flow control: none
}};

// Request codes handled only in the server role; nothing here builds them.
enum ServerOnly : quint8 {
    SetControl = 5,
    FlowSuspend = 8,
    FlowResume = 9,
    SetLinestateMask = 10,
    SetModemstateMask = 11,
};

} // namespace

TelnetComPort::TelnetComPort(Role role, quint32 baud) : m_role(role) {
    // The server starts with a full set of confirmed settings, so a request carrying 0 has a value
    // in force to report. The client starts with nothing confirmed.
    if (role == Role::Server) {
        m_answers.baudRate = baud;
        m_answers.dataSize = 8;
        m_answers.parity = quint8(Parity::None);
        m_answers.stopSize = quint8(StopBits::One);
    }
}

// Marking each offer as asked lets negotiate take the server's DO or WILL as an answer, rather
// than replying to it again.
QByteArray TelnetComPort::greeting() {
    if (m_role == Role::Server) {
        return {};
    }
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

// Every IAC byte is doubled: 41 FF 42 becomes 41 FF FF 42. Data without IAC is returned as it is.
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
    // The value is escaped too, so that a 0xFF inside a speed cannot be read as the closing IAC.
    bytes += escape(value);
    bytes += char(Iac);
    bytes += char(Se);
    return bytes;
}

QByteArray TelnetComPort::setBaudRate(quint32 baud) {
    return command(SetBaudRate, bigEndianBytes(baud));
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

// The parser state lives in the object, so an IAC or a sub-negotiation split across two reads is
// still understood. Each call returns line data, the replies to send and whether a setting was
// confirmed.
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
            // A doubled IAC is one data byte of 0xFF.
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
            // Inside a sub-negotiation, IAC IAC falls through to the append below as one 0xFF
            // byte.
            if (m_state == State::Sub && b == Iac) {
                m_state = State::SubIac;
                break;
            }
            if (m_state == State::SubIac && b == Se) {
                // Once any sub-negotiation in this chunk has confirmed a setting, answered stays
                // true. An overflowed one is dropped unread.
                parsed.answered =
                    (!m_subOverflow && subNegotiation(parsed.reply)) || parsed.answered;
                m_state = State::Data;
                break;
            }
            if (m_state == State::SubIac && b != Iac) {
                // An unterminated sub-negotiation: the byte after the IAC is a command.
                m_state = State::Iac;
                // The byte is processed again in the Iac state, as the command it is.
                --i;
                break;
            }
            // kSubLimit bounds the buffer; further bytes are dropped and the whole sub-negotiation
            // is marked to be ignored.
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
        // A DONT for COM-PORT, after this side offered or enabled it, marks the option refused,
        // which NetworkPort reports.
        if (option == ComPort && (m_localAsked[option] || m_local[option])) {
            m_comPortRefused = true;
        }
        // WONT confirms only a change. An option that was already off gets no reply.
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

bool TelnetComPort::subNegotiation(QByteArray& reply) {
    // At least the option byte and a code are needed. Sub-negotiations for other options are
    // ignored.
    if (m_sub.size() < 2 || quint8(m_sub[0]) != ComPort) {
        return false;
    }
    return m_role == Role::Client ? clientAnswer() : serverSetting(reply);
}

bool TelnetComPort::clientAnswer() {
    const quint8 code = quint8(m_sub[1]);
    const QByteArray value = m_sub.mid(2);
    switch (code) {
    // The server's answers carry the request code plus kServerOffset. A speed must be exactly four
    // bytes long.
    case SetBaudRate + kServerOffset:
        if (value.size() != 4) {
            return false;
        }
        m_answers.baudRate = bigEndian32(value);
        return true;
    case SetDataSize + kServerOffset:
    case SetParity + kServerOffset:
    case SetStopSize + kServerOffset:
    case PurgeData + kServerOffset: {
        if (value.size() != 1) {
            return false;
        }
        const quint8 v = quint8(value[0]);
        // The code selects which confirmed field to update; any other code of this group is
        // PurgeData and updates purged.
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

// Every setting is taken as asked and confirmed with the value now in force; a value of 0
// asks for the current one. Anything the client sends that is not a request gets no answer.
bool TelnetComPort::serverSetting(QByteArray& reply) {
    const quint8 code = quint8(m_sub[1]);
    QByteArray value = m_sub.mid(2);
    switch (code) {
    case SetBaudRate:
        if (value.size() != 4) {
            return false;
        }
        // A requested speed of 0 leaves the current speed in place, and the reply carries the
        // speed now in force.
        if (const quint32 baud = bigEndian32(value); baud != 0) {
            m_answers.baudRate = baud;
        }
        value = bigEndianBytes(m_answers.baudRate.value_or(0));
        break;
    case SetDataSize:
    case SetParity:
    case SetStopSize:
    case PurgeData: {
        if (value.size() != 1) {
            return false;
        }
        std::optional<quint8>& field = code == SetDataSize   ? m_answers.dataSize
                                       : code == SetParity   ? m_answers.parity
                                       : code == SetStopSize ? m_answers.stopSize
                                                             : m_answers.purged;
        if (value[0] != 0) {
            field = quint8(value[0]);
        }
        // A field never set, such as purged before any purge, is answered with 0.
        value[0] = char(field.value_or(0));
        break;
    }
    case SetControl:
        if (value.size() != 1) {
            return false;
        }
        // A SET-CONTROL request found in kControlStates is answered with its fixed state; other
        // codes are echoed unchanged.
        for (const auto& [asked, state] : kControlStates) {
            if (quint8(value[0]) == asked) {
                value[0] = char(state);
            }
        }
        break;
    case SetLinestateMask:
    case SetModemstateMask:
        if (value.size() != 1) {
            return false;
        }
        // The masks are echoed back as received.
        break;
    case FlowSuspend:
    case FlowResume:
    default:
        return false;
    }
    reply += command(Command(code + kServerOffset), value);
    // Only the codes up to SetStopSize and PurgeData count as confirmed settings. SET-CONTROL and
    // mask answers are sent but do not set answered.
    return code <= SetStopSize || code == PurgeData;
}

} // namespace torvane
