// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TopRows.h"

#include "link/LinkSession.h"
#include "ui/FrmMain.h"
#include "ui/Language.h"
#include "ui/ParameterSetDialog.h"
#include "ui/widgets/BlankRunLabel.h"
#include "ui/widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

namespace torvane {

// The window is the QObject parent, so this object lives as long as the window does.
TopRows::TopRows(FrmMain& window, LinkSession& session)
    : QObject(&window), m_window(window), m_session(session) {}

// Builds the controls and wires them to one another and to the session, but pushes no settings
// yet; wire() does that once the other panels exist.
QWidget* TopRows::build(QTabWidget& tabs) {
    // The language row keeps its fixed places (the selector stands over the caption's blank
    // part) beside the tabs; the mode and address rows, with the PLC row beside them, follow
    // their captions.
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("TopRows"));
    top->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);

    auto* languageRow = new QWidget;
    languageRow->setObjectName(QStringLiteral("LanguageRow"));
    // The caption names the language in both scripts, so anyone can find the selector.
    constexpr int kSelectorWidth = 74;
    // The label is built around kSelectorWidth so that its caption's run of blanks leaves room for
    // the selector, which is placed over that run below.
    auto* label31 = new BlankRunLabel(kSelectorWidth, languageRow);
    label31->setObjectName(QStringLiteral("Label31"));
    bindCaption(label31, QT_TRANSLATE_NOOP("Workbench", "语言(Language):                     "
                                                        "Version 5.5 for R77(55)系列"));
    m_combo10 =
        makeCombo(QStringLiteral("Combo10"), {QStringLiteral("中文"), QStringLiteral("English")},
                  QString(), languageRow, false);
    // Placed by hand, so neither follows a new caption by itself.
    bindText(label31, [label31, languageRow, combo = m_combo10] {
        label31->adjustSize();
        // Taller with a taller font (CJK fonts are), never cut.
        const int height = std::max(22, combo->minimumSizeHint().height());
        label31->move(0, std::max(0, (height - label31->height()) / 2));
        combo->setGeometry(label31->blankStart(), 0, kSelectorWidth, height);
        // The row is at least 432 wide and two pixels taller than the selector, so the corner
        // keeps its place when a caption is short.
        languageRow->setFixedSize(std::max(432, label31->width()), std::max(24, height + 2));
    });
    // This name is fixed and given in both scripts, not bound, so the selector is found by the
    // same spoken name in either language.
    m_combo10->setAccessibleName(QStringLiteral("语言(Language)"));
    // Top left, before the page tabs, where the strip has room: the panels gain a row. The
    // tab widget sizes its corner by the size hint, which a layout gives the fixed row.
    auto* corner = new QWidget;
    corner->setObjectName(QStringLiteral("LanguageCorner"));
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(4, 1, 6, 1);
    cornerLayout->addWidget(languageRow);
    tabs.setCornerWidget(corner, Qt::TopLeftCorner);
    auto* modeLabel =
        makeLabel(QStringLiteral("Label18"), QT_TRANSLATE_NOOP("Workbench", "选择通讯模式:"), top);
    m_combo7 = makeCombo(QStringLiteral("Combo7"),
                         {QStringLiteral("Modbus RTU"), QStringLiteral("Modbus ASC")},
                         QStringLiteral("Modbus RTU"), top);
    m_combo7->setFixedWidth(128);
    labelFor(modeLabel, m_combo7);

    m_check2 = new QCheckBox(top);
    m_check2->setObjectName(QStringLiteral("Check2"));
    bindCaption(m_check2, QT_TRANSLATE_NOOP("Workbench", "PLC标准协议"));
    m_option3 = new QRadioButton(top);
    m_option3->setObjectName(QStringLiteral("Option3"));
    bindCaption(m_option3, QT_TRANSLATE_NOOP("Workbench", "读"));
    m_option4 = new QRadioButton(top);
    m_option4->setObjectName(QStringLiteral("Option4"));
    bindCaption(m_option4, QT_TRANSLATE_NOOP("Workbench", "写"));
    // The group makes read and write exclusive, with read as the starting choice.
    auto* options = new QButtonGroup(top);
    options->addButton(m_option3);
    options->addButton(m_option4);
    m_option3->setChecked(true);

    auto* addressLabel = makeLabel(QStringLiteral("Label40"),
                                   QT_TRANSLATE_NOOP("Workbench", "设备操作地址(Hex)："), top);
    auto* text23 = makeEdit(QStringLiteral("Text23"), QStringLiteral("1"), top);
    text23->setFixedWidth(94);
    labelFor(addressLabel, text23);

    m_command3 = makeButton(QStringLiteral("Command3"),
                            QT_TRANSLATE_NOOP("Workbench", "设寄存器映射地址"), nullptr, top);
    m_text34 = makeEdit(QStringLiteral("Text34"), QStringLiteral("0"), top);
    m_text34->setFixedWidth(66);
    // The register base has no caption of its own next to it, so a spoken name is bound instead.
    bindSpokenName(m_text34, QT_TRANSLATE_NOOP("Workbench", "寄存器映射地址"));

    grid->addWidget(modeLabel, 0, 0);
    grid->addWidget(m_combo7, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_check2, 0, 2);
    grid->addWidget(m_option3, 0, 3);
    grid->addWidget(m_option4, 0, 4);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(text23, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_command3, 1, 2);
    grid->addWidget(m_text34, 1, 3, Qt::AlignLeft);
    // Column 5 takes all the extra width, which keeps columns 0 to 4 packed to the left.
    grid->setColumnStretch(5, 1);

    auto* parameterSets = makeButton(QStringLiteral("ParameterSetButton"),
                                     QT_TRANSLATE_NOOP("Workbench", "参数集…"), nullptr, top);
    connect(parameterSets, &QPushButton::clicked, this, [this] {
        // Only one dialog is kept. It is parented to the window so findChild finds it on later
        // clicks, and show plus raise bring an already open one to the front.
        auto* dialog = m_window.findChild<ParameterSetDialog*>();
        if (dialog == nullptr) {
            dialog = new ParameterSetDialog(m_window, &m_window);
        }
        dialog->show();
        dialog->raise();
    });
    grid->addWidget(parameterSets, 1, 4, Qt::AlignLeft);

    // This is called before the connections, so the PLC-only controls start disabled to match the
    // unchecked box.
    onPlcModeToggled(false);
    connect(m_check2, &QCheckBox::toggled, this, &TopRows::onPlcModeToggled);
    connect(m_check2, &QCheckBox::toggled, this, &TopRows::pushLinkSettings);
    // Only Option3 is connected. In the exclusive group, choosing Option4 unchecks Option3, which
    // also emits toggled.
    connect(m_option3, &QRadioButton::toggled, this, &TopRows::pushLinkSettings);
    connect(m_text34, &QLineEdit::textChanged, this, &TopRows::pushLinkSettings);
    connect(m_combo7, &QComboBox::currentTextChanged, this, &TopRows::pushLinkSettings);
    return top;
}

// Needs every panel built: Command81 and Command88 belong to other panels and stay null until they
// are looked up here.
void TopRows::wire() {
    m_command81 = m_window.control<QPushButton>(QStringLiteral("Command81"));
    m_command88 = m_window.control<QPushButton>(QStringLiteral("Command88"));
    // This is connected only here, not in build(), because onModeTextChanged dereferences the two
    // buttons fetched above.
    connect(m_combo7, &QComboBox::currentTextChanged, this, &TopRows::onModeTextChanged);
    onModeTextChanged(m_combo7->currentText());
    // The first push of the settings, so the session starts with what the rows show rather than
    // waiting for a change.
    pushLinkSettings();
}

void TopRows::plcModeOff() {
    // If the box was checked, the toggled signal disables the PLC controls and pushes the settings
    // to the session before any raw frame is sent.
    m_check2->setChecked(false);
}

void TopRows::onModeTextChanged(const QString& text) {
    // Only the exact text "Modbus RTU" enables the buttons; every other framing text disables
    // them.
    const bool rtu = text == QStringLiteral("Modbus RTU");
    m_command81->setEnabled(rtu);
    m_command88->setEnabled(rtu);
}

void TopRows::onPlcModeToggled(bool on) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_command3, m_option3, m_option4, m_text34}) {
        widget->setEnabled(on);
    }
}

// The read flag comes from Option3 alone, since write is its exclusive opposite. The register base
// goes as raw text.
void TopRows::pushLinkSettings() {
    m_session.setSettings({modeFromText(m_combo7->currentText()), m_check2->isChecked(),
                           m_text34->text(), m_option3->isChecked()});
}

} // namespace torvane
