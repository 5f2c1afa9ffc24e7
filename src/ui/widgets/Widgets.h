// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small factories for the window's controls: each control gets its documented name as its
// objectName, and a sensible accessible name where its caption alone says too little.

namespace torvane {

QGroupBox* makeFrame(const QString& name, const QString& caption, QWidget* parent = nullptr);
QLabel* makeLabel(const QString& name, const QString& caption, QWidget* parent = nullptr);
// accessibleName: spoken name when the caption is a symbol ("?", ">", "↓"); empty keeps it.
QPushButton* makeButton(const QString& name, const QString& caption,
                        const QString& accessibleName = QString(), QWidget* parent = nullptr);
QLineEdit* makeEdit(const QString& name, const QString& text, QWidget* parent = nullptr);
QComboBox* makeCombo(const QString& name, const QStringList& items, const QString& text,
                     QWidget* parent = nullptr, bool editable = true);
// Captions and spoken names given as `const char*` are marked sources
// (QT_TRANSLATE_NOOP("Workbench", "…")): shown in the window's language, and again after
// every change of it. The QString forms show their text as it stands.
QGroupBox* makeFrame(const QString& name, const char* caption, QWidget* parent = nullptr);
QLabel* makeLabel(const QString& name, const char* caption, QWidget* parent = nullptr);
QPushButton* makeButton(const QString& name, const char* caption, const char* spokenName = nullptr,
                        QWidget* parent = nullptr);

// Makes label the buddy of field and names the field after the label's text, in whatever
// language the label shows.
void labelFor(QLabel* label, QWidget* field);

} // namespace torvane
