// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace torvane {

// Either side of a Telnet connection with the COM-PORT-OPTION (RFC 2217): option
// negotiation, IAC escaping of the data both ways, and the port settings. The client (the
// workbench's side) asks for settings and reads the server's answers; the server (the
// simulator standing in for a serial device server) takes them and confirms each. It only
// turns bytes into bytes; the socket belongs to its owner. Reads may split anything anywhere:
// a command, an escaped 0xFF, a sub-negotiation.
class TelnetComPort {
public:
    enum class Role { Client, Server };
    enum Byte : quint8 {
        Se = 240,
        Sb = 250,
        Will = 251,
        Wont = 252,
        Do = 253,
        Dont = 254,
        Iac = 255,
    };
    enum Option : quint8 {
        Binary = 0,
        SuppressGoAhead = 3,
        ComPort = 44,
    };
    // Client commands; the server answers with the same code plus 100.
    enum Command : quint8 {
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        PurgeData = 12,
    };
    static constexpr quint8 kServerOffset = 100;
    enum class Parity : quint8 { None = 1, Odd = 2, Even = 3, Mark = 4, Space = 5 };
    enum class StopBits : quint8 { One = 1, Two = 2, OneAndHalf = 3 };
    // What to drop on the server: bytes received from its serial line, bytes still to go out
    // on it, or both.
    enum class Purge : quint8 { Received = 1, Transmit = 2, Both = 3 };

    // The client: what the server confirmed (its answers carry the value it now uses). The
    // server: the settings its line has now, and the last purge asked for.
    struct Answers {
        std::optional<quint32> baudRate;
        std::optional<quint8> dataSize;
        std::optional<quint8> parity;
        std::optional<quint8> stopSize;
        std::optional<quint8> purged;
    };

    // What one read amounts to: the line's bytes, and what the client must send back.
    struct Parsed {
        QByteArray data;
        QByteArray reply;
        bool answered = false; // a COM-PORT answer (the server: a setting) came with these bytes
    };

    // A server starts its line at `baud`, 8 data bits, no parity, one stop bit.
    explicit TelnetComPort(Role role = Role::Client, quint32 baud = 0);

    // The client's offers that open the connection: the COM-PORT-OPTION and an 8-bit clean line
    // in both directions. A server answers offers and makes none.
    QByteArray greeting();
    // The line's bytes as they go on the connection (every 0xFF doubled).
    static QByteArray escape(const QByteArray& data);

    static QByteArray setBaudRate(quint32 baud);
    static QByteArray setDataSize(quint8 bits);
    static QByteArray setParity(Parity parity);
    static QByteArray setStopSize(StopBits stopBits);
    static QByteArray purgeData(Purge what);

    Parsed feed(const QByteArray& bytes);

    const Answers& answers() const { return m_answers; }
    // The server agreed to the COM-PORT-OPTION.
    bool comPortAccepted() const { return m_remote[ComPort] || m_local[ComPort]; }
    // A lost answer is told apart from the option being refused.
    bool comPortRefused() const { return m_comPortRefused; }

private:
    enum class State { Data, Iac, Negotiation, Sub, SubIac };

    static QByteArray command(Command code, const QByteArray& value);
    void negotiate(quint8 verb, quint8 option, QByteArray& reply);
    // True when the sub-negotiation was an answer to one of the port settings (the server:
    // a setting, confirmed in `reply`).
    bool subNegotiation(QByteArray& reply);
    bool clientAnswer();
    bool serverSetting(QByteArray& reply);

    // Beyond this a sub-negotiation is not one the client knows: its rest is dropped.
    static constexpr qsizetype kSubLimit = 64;

    Role m_role;
    State m_state = State::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    bool m_subOverflow = false;
    // Options in force on this side (we WILL) and on the server's (it WILL).
    std::array<bool, 256> m_local{};
    std::array<bool, 256> m_remote{};
    // Offers made and not yet answered.
    std::array<bool, 256> m_localAsked{};
    std::array<bool, 256> m_remoteAsked{};
    bool m_comPortRefused = false;
    Answers m_answers;
};

} // namespace torvane
