// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

// Devices are empty files in a temporary directory, and by-id links are relative symbolic
// links beside them, as udev makes them ("../ttyUSB0").
class TestPortResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolvesAndDescribes_data();
    void resolvesAndDescribes();
    void portNames_data();
    void portNames();
};

void TestPortResolver::resolvesAndDescribes_data() {
    QTest::addColumn<QStringList>("devices");
    // Each entry is split at '>' into the link name under by-id and the device it points to.
    QTest::addColumn<QStringList>("links"); // "link name>device name"
    QTest::addColumn<QString>("variable");  // TORVANE_COMn for the port asked; $T is the dir
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("lasting"); // the name the device is found by again

    // Rows below expect this order: ttyACM0, ttyUSB0, ttyUSB1 for ports 1–3, then ttyS0 and ttyS1
    // for ports 4–5. Port 6 therefore resolves to an empty string.
    const QStringList mixed{"ttyS1", "ttyUSB1", "ttyS0", "ttyACM0", "ttyUSB0"};
    const QString ftdi = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    QTest::newRow("USB adapters first, in name order")
        << mixed << QStringList{} << "" << 1 << "$T/ttyACM0"
        << "$T/ttyACM0"
        << "$T/ttyACM0";
    QTest::newRow("last USB adapter") << mixed << QStringList{} << "" << 3 << "$T/ttyUSB1"
                                      << "$T/ttyUSB1"
                                      << "$T/ttyUSB1";
    QTest::newRow("other devices after the adapters")
        << mixed << QStringList{} << "" << 4 << "$T/ttyS0"
        << "$T/ttyS0"
        << "$T/ttyS0";
    // The numeric part is compared as a number, so ttyUSB2 comes before ttyUSB10 even though plain
    // text order would put it after.
    QTest::newRow("numbers compare as numbers")
        << QStringList{"ttyUSB10", "ttyUSB2"} << QStringList{} << "" << 1 << "$T/ttyUSB2"
        << "$T/ttyUSB2"
        << "$T/ttyUSB2";
    QTest::newRow("no device that far") << mixed << QStringList{} << "" << 6 << ""
                                        << ""
                                        << "";
    // The shown text drops the "usb-" prefix and the "-if00-port0" tail, turns underscores into
    // spaces, and adds the device path in full-width parentheses. The lasting name is the by-id
    // link rather than the node.
    QTest::newRow("adapter shown by its stable name")
        << QStringList{"ttyUSB0"} << QStringList{ftdi + ">ttyUSB0"} << "" << 1 << "$T/ttyUSB0"
        << "FTDI FT232R USB UART A50285BI（$T/ttyUSB0）"
        << "$T/by-id/" + ftdi;
    // Here only "-port0" is dropped and "-if01" stays in the shown name.
    QTest::newRow("second port of a multi-port adapter keeps its interface")
        << QStringList{"ttyUSB0", "ttyUSB1"}
        << QStringList{"usb-FTDI_Quad_RS232-HS-if00-port0>ttyUSB0",
                       "usb-FTDI_Quad_RS232-HS-if01-port0>ttyUSB1"}
        << "" << 2 << "$T/ttyUSB1"
        << "FTDI Quad RS232-HS-if01（$T/ttyUSB1）"
        << "$T/by-id/usb-FTDI_Quad_RS232-HS-if01-port0";
    // The variable for the port asked overrides the sorted order, even for a device that sorts
    // last.
    QTest::newRow("variable wins over the order")
        << mixed << QStringList{} << "$T/ttyS1" << 1 << "$T/ttyS1"
        << "$T/ttyS1"
        << "$T/ttyS1";
    QTest::newRow("variable naming a by-id link opens its device")
        << QStringList{"ttyUSB0", "ttyUSB1"} << QStringList{ftdi + ">ttyUSB1"} << "$T/by-id/" + ftdi
        << 1 << "$T/ttyUSB1"
        << "FTDI FT232R USB UART A50285BI（$T/ttyUSB1）"
        << "$T/by-id/" + ftdi;
    // The link's target ttyUSB0 is absent, so the link path itself serves as device, shown text
    // and lasting name.
    QTest::newRow("variable naming the link of a pulled adapter")
        << QStringList{"ttyUSB1"} << QStringList{ftdi + ">ttyUSB0"} << "$T/by-id/" + ftdi << 1
        << "$T/by-id/" + ftdi << "$T/by-id/" + ftdi << "$T/by-id/" + ftdi;
    // The link name "../com1" puts the link in the root beside the devices, outside by-id. It gets
    // no stable description, but it still stays the lasting name.
    QTest::newRow("variable naming a link of its own keeps the link")
        << QStringList{"ttyS1"} << QStringList{"../com1>ttyS1"} << "$T/com1" << 1 << "$T/ttyS1"
        << "$T/ttyS1"
        << "$T/com1";
    // URLs pass through unchanged, even with no devices present at all.
    QTest::newRow("variable naming a serial device server stands as typed")
        << mixed << QStringList{} << "rfc2217://192.0.2.7:4001" << 2 << "rfc2217://192.0.2.7:4001"
        << "rfc2217://192.0.2.7:4001"
        << "rfc2217://192.0.2.7:4001";
    QTest::newRow("raw TCP server too") << QStringList{} << QStringList{}
                                        << "tcp://plc-gw.local:502" << 1 << "tcp://plc-gw.local:502"
                                        << "tcp://plc-gw.local:502"
                                        << "tcp://plc-gw.local:502";
}

void TestPortResolver::resolvesAndDescribes() {
    QFETCH(QStringList, devices);
    QFETCH(QStringList, links);
    QFETCH(QString, variable);
    QFETCH(int, port);
    QFETCH(QString, device);
    QFETCH(QString, shown);
    QFETCH(QString, lasting);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The canonical path is used so that paths obtained by following the symbolic links compare
    // equal to the expected ones.
    const QString root = QDir(tmp.path()).canonicalPath();
    QVERIFY(QDir(root).mkdir("by-id"));
    QStringList present;
    for (const QString& name : devices) {
        // Opening for writing creates the empty file. It closes when the QFile goes out of scope.
        QFile file(root + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        present << file.fileName();
    }
    for (const QString& link : links) {
        const QStringList parts = link.split('>');
        // cleanPath folds a name such as "../com1" into a path directly under the root.
        const QString path = QDir::cleanPath(root + "/by-id/" + parts[0]);
        // The target is made relative to the link's own directory: "../ttyUSB0" for a by-id link,
        // or just "ttyS1" for com1 in the root.
        QVERIFY(QFile::link(QFileInfo(path).dir().relativeFilePath(root + '/' + parts[1]), path));
    }
    const auto expand = [&root](QString text) { return text.replace("$T", root); };

    // The lookup answers only TORVANE_COM<port> and returns an empty string for every other name,
    // so other ports fall back to the sorted device order.
    const PortResolver resolver(
        present, PortResolver::readStableLinks(root + "/by-id"), [&](const QString& name) {
            return name == QStringLiteral("TORVANE_COM%1").arg(port) ? expand(variable) : QString();
        });
    QCOMPARE(resolver.deviceFor(port), expand(device));
    // The description is taken from the resolved device rather than from the port number.
    QCOMPARE(resolver.describe(resolver.deviceFor(port)), expand(shown));
    QCOMPARE(resolver.lastingNameFor(port), expand(lasting));
}

void TestPortResolver::portNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    // Only "COM" in upper case followed by one digit from 1 to 9 gives a number. Anything else
    // gives 0.
    QTest::newRow("COM1") << "COM1" << 1;
    QTest::newRow("COM9") << "COM9" << 9;
    QTest::newRow("COM10") << "COM10" << 0;
    QTest::newRow("lower case") << "com1" << 0;
    QTest::newRow("by-id path is no port name") << "/dev/serial/by-id/usb-x" << 0;
}

void TestPortResolver::portNames() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QCOMPARE(PortResolver::portNumberFromName(name), number);
}

QTEST_GUILESS_MAIN(TestPortResolver)
#include "tst_portresolver.moc"
