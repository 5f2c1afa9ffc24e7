// SPDX-License-Identifier: GPL-3.0-or-later
// The command line and the window build a command's bytes through one encoder and one table of
// rules: for every button, in every framing and PLC choice, the line sees the same bytes.
#include "CliRequest.h"
#include "OpenWindow.h"
#include "link/FrameCodec.h"
#include "link/LinkSession.h"
#include "ui/panels/Catalogue.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace torvane;

namespace {

enum class Mode { Rtu, Asc, PlcRead, PlcWrite };

// The register base typed in the window and given to --plc.
const QString kBase = QStringLiteral("100");

} // namespace

Q_DECLARE_METATYPE(Mode)

class TestSameFrames : public QObject {
    Q_OBJECT
private slots:
    void buttonAndCommandLineAgree_data();
    void buttonAndCommandLineAgree();

private:
    // One window for the buttons that keep no state of their own; opening one is slow.
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<FrmMain> m_window;
};

void TestSameFrames::buttonAndCommandLineAgree_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("fields"); // "Name=text" typed into the window
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("address");
    QTest::addColumn<Mode>("mode");

    struct Case {
        const char* button;
        QStringList fields;
        const char* command;
        QStringList arguments;
        int address = 1;
    };
    const QList<Case> cases{
        {"Command12", {}, "handshake", {}},
        // The address query goes to 0x00 from its button.
        {"Command13", {}, "query-address", {}, 0},
        {"Command15", {}, "query-baud-rate", {}},
        {"Command14", {"Text7=1F"}, "set-address", {"1F"}},
        {"Command16", {"Combo6=19200"}, "set-baud-rate", {"19200"}},
        {"Command17", {"Text12=1200"}, "set-start-speed", {"1200"}},
        {"Command24", {"Text13=22000"}, "set-max-speed", {"22000"}},
        {"Command25", {"Text14=700"}, "set-end-speed", {"700"}},
        {"Command26", {"Text15=5000"}, "set-acceleration", {"5000"}},
        {"Command27", {"Text16=6000"}, "set-deceleration", {"6000"}},
        {"Command64", {"Text29=900"}, "set-homing-speed", {"900"}},
        {"Command57", {}, "query-start-speed", {}},
        {"Command58", {}, "query-max-speed", {}},
        {"Command59", {}, "query-end-speed", {}},
        {"Command60", {}, "query-acceleration", {}},
        {"Command61", {}, "query-deceleration", {}},
        {"Command62", {}, "query-homing-speed", {}},
        {"Command28", {}, "query-speed", {}},
        {"Command30", {}, "query-absolute-position", {}},
        {"Command66", {}, "zero-absolute-position", {}},
        {"Command31", {}, "query-relative-position", {}},
        {"Command67", {}, "zero-relative-position", {}},
        {"Command29", {}, "query-status", {}},
        {"Command18", {"Text8=-5000"}, "move-relative", {"-5000"}},
        {"Command74", {"Text8=7000"}, "move-to-absolute", {"7000"}},
        {"Command19", {"Combo3=1", "Text9=500"}, "move-relative-direction", {"1", "500"}},
        {"Command20", {"Text10=-3000"}, "run-constant-speed", {"-3000"}},
        {"Command21", {"Combo4=1", "Text11=2500"}, "run-constant-speed-direction", {"1", "2500"}},
        {"Command65", {"Text30=800"}, "change-speed", {"800"}},
        {"Command76", {"Combo5=1"}, "home-1", {"1"}},
        {"Command7", {"Combo5=1"}, "home-2", {"1"}},
        {"Command75", {"Combo5=0"}, "home-3", {"0"}},
        {"Command22", {}, "stop-decelerating", {}},
        {"Command23", {}, "stop-now", {}},
        {"Command88", {"Combo8=00101"}, "read-io-command", {"5"}},
        {"Command81", {"Combo8=00011", "Text31=3C 00"}, "store-io-command", {"3", "3C", "00"}},
        {"Command4", {"Text35=400"}, "move-feedback-quadruple", {"400"}},
        {"Command107", {"Text36=300"}, "move-feedback-gear", {"300"}},
        {"Command35", {"Text21=900"}, "move-to-closed-loop-position", {"900"}},
        {"Command46", {}, "query-closed-loop-absolute", {}},
        {"Command48", {}, "zero-closed-loop-absolute", {}},
        {"Command47", {}, "query-closed-loop-relative", {}},
        {"Command49", {}, "zero-closed-loop-relative", {}},
        {"Command50", {"Combo12=1"}, "encoder-direction", {"1"}},
        {"Command73", {"Combo11=1"}, "control-direction", {"1"}},
        {"Command108", {}, "keep-accumulated-error", {"0"}},
        {"Command56", {}, "keep-accumulated-error", {"1"}},
        {"Command63", {"Text4=3"}, "set-gear-numerator", {"3"}},
        {"Command9", {}, "query-gear-numerator", {}},
        {"Command71", {"Text39=7"}, "set-gear-denominator", {"7"}},
        {"Command72", {}, "query-gear-denominator", {}},
        {"Command91", {"Text32=12"}, "set-speed-factor", {"12"}},
        {"Command92", {}, "speed-up-by-factor", {}},
        {"Command93", {}, "slow-down-by-factor", {}},
        {"Command94", {}, "query-inputs", {}},
        {"Command102", {}, "ignore-checksum", {"1"}},
        {"Command103", {}, "ignore-checksum", {"0"}},
        {"Command104", {}, "pad-replies", {"1"}},
        {"Command105", {}, "pad-replies", {"0"}},
        // A fresh window: the first press turns the option and K1 (or K2) on.
        {"Command78", {"Text40=128"}, "last-character", {"1", "128"}},
        {"Command109", {}, "set-outputs", {"1", "0"}},
        {"Command110", {}, "set-outputs", {"0", "1"}},
        {"Command96", {}, "factory-settings", {}},
        {"Command100", {}, "can-extended-frames", {"0"}},
        {"Command101", {}, "can-extended-frames", {"1"}},
        {"Command95", {"Combo9=250K"}, "set-can-bit-rate", {"250K"}},
        {"Command106", {"Text33=11 22 33"}, "can-send", {"11", "22", "33"}},
        {"Command3", {"Text34=" + kBase}, "set-register-base", {kBase}},
    };
    const std::array modes{std::pair{Mode::Rtu, "RTU"}, std::pair{Mode::Asc, "ASC"},
                           std::pair{Mode::PlcRead, "PLC read"},
                           std::pair{Mode::PlcWrite, "PLC write"}};
    QStringList covered;
    const auto add = [&modes, &covered](const char* button, const QStringList& fields,
                                        const QString& command, const QStringList& arguments,
                                        int address) {
        covered << QString::fromLatin1(button);
        for (const auto& [mode, modeName] : modes) {
            QTest::addRow("%s %s", qPrintable(command), modeName)
                << QString::fromLatin1(button) << fields << command << arguments << address << mode;
        }
    };
    for (const Case& c : cases) {
        add(c.button, c.fields, QString::fromLatin1(c.command), c.arguments, c.address);
    }
    // A button that sends its command without data is sent by the command line under the
    // command's name; one added later is compared without a line of its own here.
    for (const CommandRow& row : commandCatalogue()) {
        const DriverCommand* command = findDriverCommand(row.code);
        if (!covered.contains(QLatin1StringView(row.button)) && row.shape == DataShape::None &&
            command != nullptr) {
            add(row.button, {}, QString::fromLatin1(command->name).replace(u'_', u'-'), {}, 1);
        }
    }
    // Every other button of the panels is in the table.
    for (const CommandRow& row : commandCatalogue()) {
        QVERIFY2(covered.contains(QLatin1StringView(row.button)), row.button);
    }
}

void TestSameFrames::buttonAndCommandLineAgree() {
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QFETCH(int, address);
    QFETCH(Mode, mode);
    const bool plc = mode == Mode::PlcRead || mode == Mode::PlcWrite;

    // The command line: the bytes its link writes for the prepared command.
    const DriverCommand* driverCommand = findDriverCommand(command);
    QVERIFY(driverCommand != nullptr);
    LinkSettings chosen;
    chosen.mode = mode == Mode::Asc ? ProtocolMode::Asc : ProtocolMode::Rtu;
    chosen.plcMode = plc;
    chosen.registerBase = kBase;
    // --read or --write is given where the command leaves the choice to the user.
    const std::optional<bool> readChosen = plc && driverCommand->plc == PlcRule::Leave
                                               ? std::optional(mode == Mode::PlcRead)
                                               : std::nullopt;
    const PreparedCommand prepared =
        prepareCommand(*driverCommand, quint8(address), arguments, chosen, readChosen);
    QVERIFY2(prepared.problem.isEmpty(), qPrintable(prepared.problem));
    const QByteArray expected =
        outgoingBytes(
            readFrame(BuildFrame(prepared.request, prepared.link.mode), prepared.link.mode),
            prepared.link)
            .request;
    QVERIFY(!expected.isEmpty());

    // The window with the same choices, one click. K1, K2 and LastChr toggle with each press:
    // their buttons get a fresh window.
    const DataShape shape = findButton(button)->shape;
    const bool toggles =
        shape == DataShape::LastChr || shape == DataShape::OutputK1 || shape == DataShape::OutputK2;
    std::unique_ptr<PtyPair> freshPty;
    std::unique_ptr<FrmMain> freshWindow;
    if (toggles || !m_window) {
        freshPty = std::make_unique<PtyPair>();
        QVERIFY(freshPty->isValid());
        freshWindow = std::make_unique<FrmMain>();
        QVERIFY(openOnPty(*freshWindow, *freshPty));
        if (!toggles) {
            m_pty = std::move(freshPty);
            m_window = std::move(freshWindow);
        }
    }
    PtyPair& pty = toggles ? *freshPty : *m_pty;
    FrmMain& window = toggles ? *freshWindow : *m_window;
    window.control<QComboBox>("Combo7")->setCurrentText(mode == Mode::Asc ? "Modbus ASC"
                                                                          : "Modbus RTU");
    window.control<QLineEdit>("Text34")->setText(kBase);
    window.control<QLineEdit>("Text23")->setText(QStringLiteral("1"));
    window.control<QCheckBox>("Check2")->setChecked(plc);
    window.control<QRadioButton>(mode == Mode::PlcWrite ? "Option4" : "Option3")->setChecked(true);
    for (const QString& field : fields) {
        const QString name = field.section(u'=', 0, 0);
        const QString text = field.section(u'=', 1);
        if (auto* edit = window.findChild<QLineEdit*>(name)) {
            edit->setText(text);
        } else {
            auto* combo = window.control<QComboBox>(name.toLatin1().constData());
            QVERIFY2(combo != nullptr, qPrintable(name));
            combo->setEditText(text);
        }
    }
    auto* press = window.control<QPushButton>(button.toLatin1().constData());
    QVERIFY(press != nullptr);
    if (!press->isEnabled()) {
        // The IO commands are offered in RTU only, the register base with the mapping on.
        QSKIP("the window offers this button in other modes only");
    }
    QTest::mouseClick(press, Qt::LeftButton);
    // Anything more the click wrote is already in the pty: take it without running the event
    // loop, where the window's idle work would only slow the table down.
    QByteArray sent = pty.read(expected.size(), 3000);
    char more[256];
    for (ssize_t n; (n = ::read(pty.masterFd(), more, sizeof more)) > 0;) {
        sent.append(more, n);
    }
    QCOMPARE(sent.toHex(' '), expected.toHex(' '));
}

QTEST_MAIN(TestSameFrames)
#include "tst_sameframes.moc"
