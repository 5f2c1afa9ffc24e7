// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace torvane {

class FrmMain;
class LinkSession;

// The rows above the panels: the language selector (in the tabs' corner), the framing, the
// PLC mapping and its register base, the device address. The session frames and maps by
// what they show.
class TopRows : public QObject {
    Q_OBJECT
public:
    TopRows(FrmMain& window, LinkSession& session);

    // The mode and address rows; the language row goes into the corner of `tabs`.
    QWidget* build(QTabWidget& tabs);
    // Once every panel is built: the RTU-only buttons follow the framing, and the session
    // takes the settings shown.
    void wire();

    QComboBox& languageSelector() { return *m_combo10; }
    // Raw frames are never mapped: the raw tools switch PLC mode off before they send.
    void plcModeOff();

private:
    void onModeTextChanged(const QString& text);
    void onPlcModeToggled(bool on);
    // The framing and PLC controls changed: the session maps and frames by them from now on.
    void pushLinkSettings();

    FrmMain& m_window;
    LinkSession& m_session;
    QComboBox* m_combo7 = nullptr;      // framing
    QComboBox* m_combo10 = nullptr;     // language
    QCheckBox* m_check2 = nullptr;      // PLC mode
    QRadioButton* m_option3 = nullptr;  // PLC read
    QRadioButton* m_option4 = nullptr;  // PLC write
    QPushButton* m_command3 = nullptr;  // sets the register base
    QLineEdit* m_text34 = nullptr;      // register base
    QPushButton* m_command81 = nullptr; // RTU only
    QPushButton* m_command88 = nullptr; // RTU only
};

} // namespace torvane
