// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/DropDownNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace torvane {

namespace {

// What Qt's own drop-down interface answers, save the name: children, value, actions.
class AccessibleDropDown final : public QAccessibleWidget {
public:
    explicit AccessibleDropDown(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        // A fixed choice's value is otherwise nowhere but in the name: its list shows it as
        // the entry chosen, closed or open, as Qt does while the list is open.
        const auto choose = [box] {
            box->view()->selectionModel()->select(
                box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex()),
                QItemSelectionModel::ClearAndSelect);
        };
        choose();
        QObject::connect(box, &QComboBox::currentIndexChanged, box, choose);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: {
            const QString name = box()->accessibleName();
            return name.isEmpty() ? value() : name;
        }
        case QAccessible::Value:
            return value();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The list first, then the text field of an editable one.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable()) {
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == box()->view()) {
            return 0;
        }
        return box()->isEditable() && child->object() == box()->lineEdit() ? 1 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QLineEdit* field = box()->isEditable() ? box()->lineEdit() : nullptr;
        if (field != nullptr && QRect(field->mapToGlobal(QPoint()), field->size()).contains(x, y)) {
            return child(1);
        }
        return nullptr;
    }
    // An editable drop-down is the focus proxy of its field, which so never has the focus
    // itself; the field is what is typed in.
    QAccessibleInterface* focusChild() const override {
        return box()->isEditable() ? child(1) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString value() const {
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    }
};

QAccessibleInterface* dropDownFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object->isWidgetType()) {
        return new AccessibleDropDown(static_cast<QComboBox*>(object));
    }
    return nullptr;
}

} // namespace

void nameDropDownsByCaption() {
    static const bool installed = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace torvane
