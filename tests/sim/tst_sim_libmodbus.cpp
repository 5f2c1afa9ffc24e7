// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorProcess.h"

#include <QTest>

#include <cerrno>
#include <modbus.h>

using namespace torvane;

// libmodbus as the PLC: an RTU master on the simulator's pseudo-terminal must accept every
// reply of the register mapping (register = base + command code).
namespace {

using Registers = QList<quint16>;

// Owns a libmodbus RTU context at 9600 baud, 8 data bits, no parity, 1 stop bit. It records errno
// after each read or write.
class ModbusMaster {
public:
    explicit ModbusMaster(const QString& path)
        : m_context(modbus_new_rtu(path.toLocal8Bit().constData(), 9600, 'N', 8, 1)) {}
    ~ModbusMaster() {
        if (m_context != nullptr) {
            modbus_close(m_context);
            modbus_free(m_context);
        }
    }
    // Copying is deleted because two copies would close and free the same context.
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    // The checks short-circuit, so a failed step skips the rest. Replies get a one-second timeout.
    bool connect(int slave) {
        return m_context != nullptr && modbus_connect(m_context) == 0 &&
               modbus_set_slave(m_context, slave) == 0 &&
               modbus_set_response_timeout(m_context, 1, 0) == 0;
    }
    void setSlave(int slave) { modbus_set_slave(m_context, slave); }

    // The registers read, or empty with lastError set.
    Registers read(int address, int count) {
        // 125 registers is the most that one function 3 read returns.
        std::array<uint16_t, 125> values{};
        const int got = modbus_read_registers(m_context, address, count, values.data());
        // errno is read right after the call, before anything else can overwrite it.
        lastError = got < 0 ? errno : 0;
        // On success, only the got registers actually read are returned.
        return got < 0 ? Registers{} : Registers(values.begin(), values.begin() + got);
    }

    int write(int address, const Registers& values) {
        const std::vector<uint16_t> raw(values.begin(), values.end());
        // Returns the number of registers written, or −1 with lastError set.
        const int written = modbus_write_registers(m_context, address, int(raw.size()), raw.data());
        lastError = written < 0 ? errno : 0;
        return written;
    }

    modbus_t* context() const { return m_context; }
    int lastError = 0;

private:
    modbus_t* m_context;
};

} // namespace

// init and cleanup run around every test function, so each one gets a new simulator and master.
class TestSimLibmodbus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsQueryValues_data();
    void readsQueryValues();
    void writesAreExecuted();
    void registerBaseMovesTheMap();
    void moveWrittenAndPolled();
    void exceptions_data();
    void exceptions();
    void absentSlaveAndBroadcast();

private:
    std::unique_ptr<SimulatorProcess> m_sim;
    std::unique_ptr<ModbusMaster> m_master;
};

void TestSimLibmodbus::init() {
    m_sim = std::make_unique<SimulatorProcess>();
    // The simulator serves two drivers, at addresses 1 and 7.
    QVERIFY(m_sim->start({QStringLiteral("--addresses"), QStringLiteral("1,7")}, false));
    // The master opens the device path the simulator reports.
    m_master = std::make_unique<ModbusMaster>(m_sim->path);
    QVERIFY(m_master->connect(1));
}

void TestSimLibmodbus::cleanup() {
    // The master closes its port before the simulator process is torn down.
    m_master.reset();
    m_sim.reset();
}

void TestSimLibmodbus::readsQueryValues_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<Registers>("values");
    // A 32-bit value fills two registers, high word first: 500 reads as {0, 500}.
    QTest::newRow("start speed") << 0x26 << 2 << Registers{0, 500};
    QTest::newRow("maximum speed") << 0x28 << 2 << Registers{0, 10000};
    // The one-byte code 06 sits in the high byte of the register, and the low byte is zero fill.
    QTest::newRow("baud-rate code") << 0x23 << 1 << Registers{0x0600};
    QTest::newRow("status: stopped on the zero switch") << 0x3B << 2 << Registers{1, 1};
    // Five input bytes are zero-filled to the six bytes of three registers.
    QTest::newRow("inputs IN1..IN5 and a zero byte")
        << 0x42 << 3 << Registers{0x0101, 0x0101, 0x0100};
    QTest::newRow("handshake read with data") << 0x20 << 1 << Registers{0};
    QTest::newRow("gear numerator") << 0x60 << 2 << Registers{0, 1};
}

void TestSimLibmodbus::readsQueryValues() {
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(Registers, values);
    QCOMPARE(m_master->read(address, count), values);
    QCOMPARE(m_master->lastError, 0);
}

void TestSimLibmodbus::writesAreExecuted() {
    // Writing 1234 at 0x25 reads back at 0x26, the code above it.
    QCOMPARE(m_master->write(0x25, {0, 1234}), 2);
    QCOMPARE(m_master->read(0x26, 2), (Registers{0, 1234}));
    // 0x0001 0x86A0 = 100000.
    QCOMPARE(m_master->write(0x27, {0x0001, 0x86A0}), 2);
    QCOMPARE(m_master->read(0x28, 2), (Registers{1, 0x86A0}));
    // One data byte in a padded register pair: the address change.
    QCOMPARE(m_master->write(0x22, {0x0900, 0}), 2);
    m_master->setSlave(9);
    QCOMPARE(m_master->read(0x26, 2), (Registers{0, 1234}));
    // A stored IO substitution command, padded to whole register pairs.
    QCOMPARE(m_master->write(0x40, {0x0531, 0x0400, 0x0027, 0x1000}), 4);
    // A write of no registers carries a command without value: factory settings.
    QCOMPARE(m_master->write(0x47, {}), 0);
    // Factory settings bring driver 9 back to the start speed 500.
    QCOMPARE(m_master->read(0x26, 2), (Registers{0, 500}));
}

void TestSimLibmodbus::registerBaseMovesTheMap() {
    // 1000 at register 0x3F makes 1000 the register base of driver 1.
    QCOMPARE(m_master->write(0x3F, {0, 1000}), 2);
    QCOMPARE(m_master->read(1000 + 0x26, 2), (Registers{0, 500}));
    QVERIFY(m_master->read(0x26, 2).isEmpty());
    // Without the base, 0x26 lies below the new map and gets an illegal-address exception.
    QCOMPARE(m_master->lastError, EMBXILADD);
    // The other driver keeps its own base.
    m_master->setSlave(7);
    QCOMPARE(m_master->read(0x26, 2), (Registers{0, 500}));
}

void TestSimLibmodbus::moveWrittenAndPolled() {
    // A move of 2000 is written at code 0x31.
    QCOMPARE(m_master->write(0x31, {0, 2000}), 2);
    // Reading a single register returns only the high word of the status.
    QCOMPARE(m_master->read(0x3B, 1), (Registers{0x0101}));
    // Once the move ends, the status changes. Polling repeats the read for up to 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_master->read(0x3B, 2), (Registers{0x0001, 0x0101}), 5000);
    QCOMPARE(m_master->read(0x37, 2), (Registers{0, 2000}));
    // 0xFFFF 0xF830 is −2000, which moves back to position 0.
    QCOMPARE(m_master->write(0x31, {0xFFFF, 0xF830}), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_master->read(0x37, 2), (Registers{0, 0}), 5000);
}

void TestSimLibmodbus::exceptions_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address");
    QTest::addColumn<Registers>("values");
    QTest::addColumn<int>("error");
    // The libmodbus errno codes stand for the Modbus exceptions: EMBXILADD is 02, EMBXILVAL is 03,
    // EMBXILFUN is 01.
    QTest::newRow("register of no command") << 3 << 0x63 << Registers{} << int(EMBXILADD);
    QTest::newRow("register far above the commands")
        << 3 << 0x1000 << Registers{} << int(EMBXILADD);
    QTest::newRow("read of a command that needs data")
        << 3 << 0x25 << Registers{} << int(EMBXILVAL);
    // Baud-rate code 3 sits in the high byte and is refused.
    QTest::newRow("baud-rate code out of range")
        << 16 << 0x24 << Registers{0x0300, 0} << int(EMBXILVAL);
    // A single register is too few for the 4-byte start speed.
    QTest::newRow("too few registers for the value")
        << 16 << 0x25 << Registers{1} << int(EMBXILVAL);
    QTest::newRow("coils are not served") << 1 << 0x20 << Registers{} << int(EMBXILFUN);
}

void TestSimLibmodbus::exceptions() {
    QFETCH(int, function);
    QFETCH(int, address);
    QFETCH(Registers, values);
    QFETCH(int, error);
    if (function == 1) {
        std::array<uint8_t, 8> bits{};
        // ModbusMaster has no coil read, so libmodbus is called directly and errno is checked
        // right after.
        QCOMPARE(modbus_read_bits(m_master->context(), address, 8, bits.data()), -1);
        QCOMPARE(errno, error);
    } else if (function == 3) {
        QVERIFY(m_master->read(address, 2).isEmpty());
        QCOMPARE(m_master->lastError, error);
    } else {
        QCOMPARE(m_master->write(address, values), -1);
        QCOMPARE(m_master->lastError, error);
    }
    // The line is still in step after an exception.
    QCOMPARE(m_master->read(0x26, 2), (Registers{0, 500}));
}

void TestSimLibmodbus::absentSlaveAndBroadcast() {
    // A 0.3-second timeout keeps the no-answer cases short.
    modbus_set_response_timeout(m_master->context(), 0, 300000);
    m_master->setSlave(3);
    QVERIFY(m_master->read(0x26, 2).isEmpty());
    // No driver is at address 3, so the read ends in ETIMEDOUT.
    QCOMPARE(m_master->lastError, ETIMEDOUT);
    // Nobody answers a broadcast; this libmodbus may wait for an answer all the same.
    m_master->setSlave(MODBUS_BROADCAST_ADDRESS);
    const int written = m_master->write(0x25, {0, 777});
    QVERIFY(written == 2 || m_master->lastError == ETIMEDOUT);
    // Both drivers took the broadcast value 777, whatever the write returned.
    for (const int slave : {1, 7}) {
        m_master->setSlave(slave);
        QCOMPARE(m_master->read(0x26, 2), (Registers{0, 777}));
    }
}

QTEST_GUILESS_MAIN(TestSimLibmodbus)
#include "tst_sim_libmodbus.moc"
