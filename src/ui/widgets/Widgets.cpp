// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Widgets.h"

#include "ui/Language.h"
#include "ui/widgets/ClickFirstButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace torvane {

QGroupBox* makeFrame(const QString& name, const QString& caption, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

QLabel* makeLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& caption, const QString& accessibleName,
                        QWidget* parent) {
    // With auto-default off, a focused button in a dialog never becomes the one that Enter
    // presses.
    auto* button = new ClickFirstButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // An empty name leaves whatever name Qt takes from the caption.
    if (!accessibleName.isEmpty()) {
        button->setAccessibleName(accessibleName);
    }
    return button;
}

QLineEdit* makeEdit(const QString& name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QComboBox* makeCombo(const QString& name, const QStringList& items, const QString& text,
                     QWidget* parent, bool editable) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    // With NoInsert, text typed into an editable drop-down and confirmed with Enter is never added
    // to its items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    // An editable drop-down takes the text as it stands, even when it is not among the items.
    // setCurrentText on a fixed one picks a matching item; with no match, it stays on the first
    // item that addItems made current (or none, for an empty list).
    if (editable) {
        combo->setEditText(text);
    } else {
        combo->setCurrentText(text);
    }
    return combo;
}

QGroupBox* makeFrame(const QString& name, const char* caption, QWidget* parent) {
    // The control is made with empty text, so its caption comes only from bindCaption.
    auto* frame = makeFrame(name, QString(), parent);
    bindCaption(frame, caption);
    return frame;
}

QLabel* makeLabel(const QString& name, const char* caption, QWidget* parent) {
    auto* label = makeLabel(name, QString(), parent);
    bindCaption(label, caption);
    return label;
}

QPushButton* makeButton(const QString& name, const char* caption, const char* spokenName,
                        QWidget* parent) {
    auto* button = makeButton(name, QString(), QString(), parent);
    bindCaption(button, caption);
    // A null spokenName leaves the caption as the spoken name.
    if (spokenName != nullptr) {
        bindSpokenName(button, spokenName);
    }
    return button;
}

void labelFor(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    // Bound to the label, after its caption: the name follows the caption's language.
    bindText(label, [label, field = QPointer<QWidget>(field)] {
        if (!field) {
            return;
        }
        QString name = label->text().trimmed();
        // Trailing ASCII and full-width colons are stripped one at a time, so "Baud rate:" names
        // the field "Baud rate" and "速度：" names it "速度". Trimming happens only before the loop, so
        // "Port :" keeps its space.
        while (name.endsWith(u':') || name.endsWith(u'：')) {
            name.chop(1);
        }
        field->setAccessibleName(name);
    });
}

} // namespace torvane
