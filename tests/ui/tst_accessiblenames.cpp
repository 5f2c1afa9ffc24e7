// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/LogFindBar.h"
#include "ui/widgets/Lamp.h"

#include <QAccessible>
#include <QTabWidget>
#include <QTest>

using namespace torvane;

class TestAccessibleNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyControlHasItsOwnName_data();
    void everyControlHasItsOwnName();
    void lampsSayTheirState_data();
    void lampsSayTheirState();
    void cleanup();
};

namespace {

// What a screen reader lists as something to work or read: buttons, fields, drop-downs,
// spin boxes and lamps.
bool isListed(QAccessibleInterface* face) {
    switch (face->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
        return true;
    default:
        return qobject_cast<Lamp*>(face->object()) != nullptr;
    }
}

// Walks the tree as an assistive tool does, from the window down, visible parts only.
void walk(QAccessibleInterface* face, QMultiHash<QString, QString>& names) {
    if (face == nullptr || face->state().invisible) {
        return;
    }
    if (isListed(face)) {
        const QObject* object = face->object();
        // On Linux Qt reports a drop-down's value as its name; its caption is the widget's
        // accessible name, given to the label relation.
        const auto* widget = qobject_cast<const QWidget*>(object);
        const QString name = face->role() == QAccessible::ComboBox && widget != nullptr
                                 ? widget->accessibleName()
                                 : face->text(QAccessible::Name);
        names.insert(name.trimmed(), object != nullptr ? object->objectName() : QString());
    }
    // A drop-down's text field is part of it, read with it.
    if (face->role() == QAccessible::ComboBox) {
        return;
    }
    for (int i = 0; i < face->childCount(); ++i) {
        walk(face->child(i), names);
    }
}

} // namespace

void TestAccessibleNames::cleanup() {
    QVERIFY(setLanguage(UiLanguage::Chinese));
}

void TestAccessibleNames::everyControlHasItsOwnName_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void TestAccessibleNames::everyControlHasItsOwnName() {
    QFETCH(bool, english);
    QVERIFY(setLanguage(english ? UiLanguage::English : UiLanguage::Chinese));
    FrmMain window;
    window.resize(1920, 1400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both logs' find bars open: their controls are told apart by the log they search.
    for (LogFindBar* bar : window.findChildren<LogFindBar*>()) {
        bar->open();
    }
    QMultiHash<QString, QString> names;
    walk(QAccessible::queryAccessibleInterface(&window), names);
    QVERIFY(names.size() > 100);
    QStringList problems;
    for (const QString& name : names.uniqueKeys()) {
        const QStringList owners = names.values(name);
        if (name.isEmpty() || owners.size() > 1) {
            problems << QStringLiteral("\"%1\": %2").arg(name, owners.join(u','));
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestAccessibleNames::lampsSayTheirState_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("on");
    QTest::newRow("Chinese") << false << QStringLiteral("IN1：灭") << QStringLiteral("IN1：亮");
    QTest::newRow("English") << true << QStringLiteral("IN1: off") << QStringLiteral("IN1: on");
}

void TestAccessibleNames::lampsSayTheirState() {
    QFETCH(bool, english);
    QFETCH(QString, off);
    QFETCH(QString, on);
    QVERIFY(setLanguage(english ? UiLanguage::English : UiLanguage::Chinese));
    FrmMain window;
    auto* lamp = window.control<Lamp>("Shape5");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(lamp);
    QCOMPARE(face->role(), QAccessible::Indicator);
    QCOMPARE(face->text(QAccessible::Name), off);
    QVERIFY(!face->state().checked);
    lamp->setOn(true);
    QCOMPARE(face->text(QAccessible::Name), on);
    QVERIFY(face->state().checked);
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
