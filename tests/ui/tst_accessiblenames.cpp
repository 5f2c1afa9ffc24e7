// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/LogFindBar.h"
#include "ui/widgets/Lamp.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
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
    void dropDownsSayCaptionAndValue_data();
    void dropDownsSayCaptionAndValue();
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
        names.insert(face->text(QAccessible::Name).trimmed(),
                     object != nullptr ? object->objectName() : QString());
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

void TestAccessibleNames::dropDownsSayCaptionAndValue_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable, named by its row")
        << QStringLiteral("Combo11") << QStringLiteral("控制方向：取值") << QStringLiteral("0")
        << true;
    QTest::newRow("editable, named by its label")
        << QStringLiteral("Combo2") << QStringLiteral("波特率") << QStringLiteral("9600") << true;
    QTest::newRow("fixed choice") << QStringLiteral("Combo10") << QStringLiteral("语言(Language)")
                                  << QStringLiteral("中文") << false;
}

// Named by its caption, valued by its entry, and still a drop-down: its list and its text
// field are its children and it opens by its action.
void TestAccessibleNames::dropDownsSayCaptionAndValue() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, editable);
    FrmMain window;
    auto* box = window.control<QComboBox>(control);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(face->role(), QAccessible::ComboBox);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Value), value);
    QCOMPARE(face->childCount(), editable ? 2 : 1);
    QAccessibleInterface* list = face->child(0);
    QCOMPARE(list->object(), box->view());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(face->indexOfChild(list), 0);
    if (editable) {
        QCOMPARE(face->child(1)->object(), box->lineEdit());
        QCOMPARE(face->indexOfChild(face->child(1)), 1);
    }
    QVERIFY(face->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));

    // The list shows the value as its entry chosen, closed as it is.
    QCOMPARE(list->tableInterface()->selectedRows(), QList<int>{box->currentIndex()});
    // A new entry is the new value; the name stays.
    box->setCurrentIndex(1);
    QCOMPARE(face->text(QAccessible::Value), box->itemText(1));
    QCOMPARE(list->tableInterface()->selectedRows(), QList<int>{1});
    QCOMPARE(face->text(QAccessible::Name), name);
    // Without a caption the value is all there is to say, as before.
    box->setAccessibleName(QString());
    QCOMPARE(face->text(QAccessible::Name), box->itemText(1));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
