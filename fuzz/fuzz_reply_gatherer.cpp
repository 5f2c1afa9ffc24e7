// SPDX-License-Identifier: GPL-3.0-or-later
// The reply gatherer: no byte is lost or doubled whatever comes in, and a stream of
// well-formed replies cut at any points, with only short gaps between the pieces, comes out
// as exactly those replies. Each reply's checksum verdict, the one everything after the
// gatherer reads, agrees with reference checksums.
#include "FuzzCheck.h"
#include "ReferenceChecksums.h"
#include "link/ReplyGatherer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QTimerEvent>

#include <cstdio>

#include <fuzzer/FuzzedDataProvider.h>

using namespace torvane;

namespace {

// Timers fire only when the input says the line went silent: each run takes microseconds
// instead of the real gap, and the gap falls exactly where the input puts it.
class ManualTimers : public QAbstractEventDispatcher {
public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override {
        QCoreApplication::sendPostedEvents();
        return false;
    }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int id, qint64 interval, Qt::TimerType type, QObject* object) override {
        m_timers.insert(id, {TimerInfo(id, int(interval), type), object});
    }
    bool unregisterTimer(int id) override { return m_timers.remove(id) > 0; }
    bool unregisterTimers(QObject* object) override {
        return m_timers.removeIf([object](auto it) { return it.value().object == object; }) > 0;
    }
    QList<TimerInfo> registeredTimers(QObject* object) const override {
        QList<TimerInfo> infos;
        for (const Timer& t : m_timers) {
            if (t.object == object) {
                infos.append(t.info);
            }
        }
        return infos;
    }
    int remainingTime(int) override { return 0; }
    void wakeUp() override {}
    void interrupt() override {}

    // The silence outlasted every running timer.
    void fireAll() {
        const QList<int> ids = m_timers.keys();
        for (const int id : ids) {
            const auto it = m_timers.constFind(id);
            if (it != m_timers.cend()) {
                QTimerEvent event(id);
                QCoreApplication::sendEvent(it->object, &event);
            }
        }
    }
    bool anyRunning() const { return !m_timers.isEmpty(); }

private:
    struct Timer {
        TimerInfo info;
        QObject* object;
    };
    QHash<int, Timer> m_timers;
};

ManualTimers* timers = nullptr;

QByteArray takeBytes(FuzzedDataProvider& in, int count) {
    QByteArray bytes(count, '\0');
    for (char& b : bytes) {
        b = char(in.ConsumeIntegral<quint8>());
    }
    return bytes;
}

// One reply as a driver or a PLC sends it, checksum right.
QByteArray wellFormedReply(FuzzedDataProvider& in, bool plc) {
    const auto address = char(in.ConsumeIntegral<quint8>());
    if (plc) {
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            const int count = in.ConsumeIntegralInRange(0, 40);
            return withReferenceCrc(QByteArray(1, address) + '\x03' + char(count) +
                                    takeBytes(in, count));
        }
        case 1:
            return withReferenceCrc(QByteArray(1, address) + '\x10' + takeBytes(in, 4));
        default:
            return withReferenceCrc(QByteArray(1, address) +
                                    char(0x80 | in.ConsumeIntegral<quint8>()) + takeBytes(in, 1));
        }
    }
    const auto code = char(in.ConsumeIntegral<quint8>());
    const int length = in.ConsumeIntegralInRange(0, 40);
    const QByteArray request = QByteArray(1, address) + code + char(length) + takeBytes(in, length);
    return in.ConsumeBool() ? asReferenceAsc(request) : withReferenceCrc(request);
}

// Shown when the property breaks, so that the finding reads without a debugger.
QByteArray listed(const QList<QByteArray>& replies) {
    QByteArray text;
    for (const QByteArray& reply : replies) {
        text += '[' + reply.toHex(' ') + "] ";
    }
    return text;
}

void expectSame(const QList<QByteArray>& received, const QList<QByteArray>& sent) {
    if (received != sent) {
        std::fprintf(stderr, "sent:     %s\nreceived: %s\n", listed(sent).constData(),
                     listed(received).constData());
    }
    FUZZ_CHECK(received == sent);
}

// A right verdict carries the request the bytes frame; any other carries none.
void checkVerdict(const Frame& reply) {
    if (reply.check != FrameCheck::Right) {
        FUZZ_CHECK(!reply.request);
        return;
    }
    FUZZ_CHECK(reply.request.has_value());
    const QByteArray framed = reply.framing == ProtocolMode::Asc
                                  ? asReferenceAsc(*reply.request).toUpper()
                                  : withReferenceCrc(*reply.request);
    FUZZ_CHECK(framed ==
               (reply.framing == ProtocolMode::Asc ? reply.bytes.toUpper() : reply.bytes));
}

void checkWellFormedStream(FuzzedDataProvider& in, bool plc) {
    QList<QByteArray> sent;
    QByteArray stream;
    const int replies = in.ConsumeIntegralInRange(1, 8);
    for (int i = 0; i < replies; ++i) {
        sent.append(wellFormedReply(in, plc));
        stream += sent.back();
    }
    ReplyGatherer gatherer;
    gatherer.setPlcMode(plc);
    QList<QByteArray> received;
    QObject::connect(&gatherer, &ReplyGatherer::replyReady, [&received](const Frame& reply) {
        FUZZ_CHECK(reply.check == FrameCheck::Right);
        checkVerdict(reply);
        received.append(reply.bytes);
    });
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype piece = in.remaining_bytes() > 0
                                    ? in.ConsumeIntegralInRange<qsizetype>(1, stream.size() - at)
                                    : stream.size() - at;
        gatherer.feed(stream.mid(at, piece));
        at += piece;
    }
    // Every reply is whole at its last byte: none waits for the silence.
    expectSame(received, sent);
    timers->fireAll();
    expectSame(received, sent);
}

void checkAnyStream(FuzzedDataProvider& in, bool plc) {
    ReplyGatherer gatherer;
    gatherer.setPlcMode(plc);
    QByteArray fed;
    QByteArray out;
    QObject::connect(&gatherer, &ReplyGatherer::replyReady, [&out](const Frame& reply) {
        FUZZ_CHECK(!reply.bytes.isEmpty() && reply.bytes.size() <= ReplyGatherer::kMaxReply);
        checkVerdict(reply);
        out += reply.bytes;
    });
    while (in.remaining_bytes() > 0) {
        const QByteArray piece = takeBytes(in, in.ConsumeIntegralInRange(0, 80));
        fed += piece;
        gatherer.feed(piece);
        FUZZ_CHECK(fed.startsWith(out));
        if (in.ConsumeBool()) {
            timers->fireAll();
            FUZZ_CHECK(out == fed);
        }
    }
    timers->fireAll();
    FUZZ_CHECK(out == fed);
    FUZZ_CHECK(!timers->anyRunning());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    timers = new ManualTimers;
    QCoreApplication::setEventDispatcher(timers);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool plc = in.ConsumeBool();
    if (in.ConsumeBool()) {
        checkWellFormedStream(in, plc);
    } else {
        checkAnyStream(in, plc);
    }
    return 0;
}
