// SPDX-License-Identifier: GPL-3.0-or-later
// Every control the tables name exists in the window with a type its user can work with. A
// name the window lacks would otherwise be skipped without a word: a button that does
// nothing, a field read as empty, a reply that updates nothing.
#include "WireFrames.h"
#include "link/ReplyDecoder.h"
#include "protocol/DriverCommands.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"
#include "ui/ReplyTargets.h"
#include "ui/panels/Catalogue.h"
#include "ui/widgets/Lamp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <memory>

using namespace torvane;

class TestControlNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void namedControlExists_data();
    void namedControlExists();
    void serialPortHasItsName();
    void placedRowsSitInTheirCell();

private:
    std::unique_ptr<FrmMain> m_window;
};

void TestControlNames::initTestCase() {
    m_window = std::make_unique<FrmMain>();
}

void TestControlNames::cleanupTestCase() {
    m_window.reset();
}

// Roles: "button" is clicked, "field" is read for a request, "display" shows a reply's
// text, "lamp" shows a reply's flag.
void TestControlNames::namedControlExists_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("role");
    QSet<QString> seen;
    const auto add = [&seen](const char* name, const char* role) {
        if (name == nullptr) {
            return;
        }
        const QString tag = QLatin1String(name) + u' ' + QLatin1String(role);
        if (!seen.contains(tag)) {
            seen.insert(tag);
            QTest::newRow(qPrintable(tag))
                << QString::fromLatin1(name) << QString::fromLatin1(role);
        }
    };
    for (const CommandRow& row : commandCatalogue()) {
        add(row.button, "button");
        add(row.source, "field");
        add(row.source2, "field");
    }
    for (const CompanionRow& companion : companionButtons()) {
        add(companion.companion, "button");
        add(companion.action, "button");
    }
    for (const DriverCommand& command : driverCommands()) {
        add(controlShowing(command.shows), "display");
        // A reply long enough for every value and lamp the decoder reads from it.
        QByteArray reply = hex("0100") + QByteArray(1, '\x08') + QByteArray(8, '\x02');
        reply[1] = char(command.code);
        const ReplyDecoding decoded = decodeReply(readReply(withReferenceCrc(reply)));
        for (const auto& text : decoded.texts) {
            add(controlShowing(text.quantity), "display");
        }
        for (const auto& lamp : decoded.lamps) {
            add(controlShowing(lamp.indicator), "lamp");
        }
    }
}

void TestControlNames::namedControlExists() {
    QFETCH(QString, control);
    QFETCH(QString, role);
    auto* widget = m_window->findChild<QWidget*>(control);
    QVERIFY2(widget != nullptr, "no control of that name in the window");
    bool fits = false;
    if (role == QLatin1String("button")) {
        fits = qobject_cast<QAbstractButton*>(widget) != nullptr;
    } else if (role == QLatin1String("field")) {
        fits = qobject_cast<QLineEdit*>(widget) != nullptr ||
               qobject_cast<QComboBox*>(widget) != nullptr;
    } else if (role == QLatin1String("display")) {
        fits =
            qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QLabel*>(widget) != nullptr;
    } else {
        fits = qobject_cast<Lamp*>(widget) != nullptr;
    }
    QVERIFY2(fits, qPrintable(QStringLiteral("a %1 cannot serve as %2")
                                  .arg(QLatin1String(widget->metaObject()->className()), role)));
}

// The core leaves its port unnamed: the window gives it the name its documentation uses.
void TestControlNames::serialPortHasItsName() {
    auto* port = m_window->findChild<CommPort*>();
    QVERIFY(port != nullptr);
    QCOMPARE(port->serialPort().objectName(), QStringLiteral("MSComm1"));
}

// A row that places itself is laid out by its panel: its button in the cell it names, the box
// its reply fills on the same panel (a new query's box is made there).
void TestControlNames::placedRowsSitInTheirCell() {
    const auto frameOf = [](PanelId panel) {
        switch (panel) {
        case PanelId::Parameters:
            return "Frame2";
        case PanelId::Motion:
            return "Frame3";
        case PanelId::Other:
            return "Frame5";
        case PanelId::ClosedLoop:
            return "Frame7";
        }
        return "";
    };
    int placed = 0;
    for (const CommandRow& row : commandCatalogue()) {
        if (!row.place) {
            continue;
        }
        ++placed;
        auto* frame = m_window->findChild<QGroupBox*>(QLatin1String(frameOf(row.place->panel)));
        QVERIFY(frame != nullptr);
        auto* grid = qobject_cast<QGridLayout*>(frame->layout());
        QVERIFY(grid != nullptr);
        QLayoutItem* cell = grid->itemAtPosition(row.place->row, row.place->column);
        QVERIFY2(cell != nullptr && cell->widget() != nullptr &&
                     cell->widget()->objectName() == QLatin1String(row.button),
                 row.button);
        if (row.result != nullptr) {
            QVERIFY2(frame->findChild<QLineEdit*>(QLatin1String(row.result)) != nullptr,
                     row.result);
        }
    }
    QVERIFY(placed > 0);
}

QTEST_MAIN(TestControlNames)
#include "tst_controlnames.moc"
