// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowSettings.h"

#include "link/PlcMapping.h"
#include "link/TextParsing.h"
#include "tools/CommandList.h"
#include "ui/FrmMain.h"
#include "ui/panels/Catalogue.h"
#include "ui/panels/CommandListPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <functional>

namespace torvane {

namespace {

// All keys share the "window/" prefix. Renaming one means values stored under the old key are
// never read again.
const QString kPort = QStringLiteral("window/port");
const QString kSpeed = QStringLiteral("window/speed");
const QString kMode = QStringLiteral("window/mode");
const QString kAddress = QStringLiteral("window/address");
const QString kRegisterBase = QStringLiteral("window/plcRegisterBase");
const QString kPlcRead = QStringLiteral("window/plcRead");
const QString kListDelay = QStringLiteral("window/listDelay");
const QString kListInterval = QStringLiteral("window/listInterval");
const QString kCommandFolder = QStringLiteral("window/commandFolder");
const QString kCommandList = QStringLiteral("window/commandList");
const QString kTimestamps = QStringLiteral("window/timestamps");
const QString kCombinedLog = QStringLiteral("window/combinedLog");
const QString kCaptureLimit = QStringLiteral("window/captureLimitMB");
const QString kCaptureFiles = QStringLiteral("window/captureFiles");
const QString kGeometry = QStringLiteral("window/geometry");
const QString kLanguage = QStringLiteral("window/language");

// Restoring a stored text only when it is an item prevents a combo from being set to text it no
// longer offers.
bool offered(const QComboBox& combo, const QString& text) {
    return combo.findText(text, Qt::MatchExactly) >= 0;
}

// Puts a stored text into a box when it is there and `fits` accepts it.
void restoreText(const QSettings& settings, const QString& key, QLineEdit& edit,
                 const std::function<bool(const QString&)>& fits) {
    const QString text = settings.value(key).toString();
    if (settings.contains(key) && fits(text)) {
        edit.setText(text);
    }
}

// This returns null when no list panel exists, and each caller then skips the list settings.
CommandListPanel* listPanel(const FrmMain& window) {
    return window.findChild<CommandListPanel*>(QStringLiteral("CommandListPanel"));
}

} // namespace

// Every value is checked before use. Anything absent or rejected leaves the control as it was
// built, so a bad settings file cannot put a control into a state the rest of the window would not
// produce.
void restoreWindowSettings(FrmMain& window) {
    const QSettings settings;
    auto* port = window.control<QComboBox>(QStringLiteral("Combo1"));
    // A port needs both: it must still be listed and still map to a device, so a listed name with
    // no device behind it is not restored.
    if (const QString text = settings.value(kPort).toString();
        offered(*port, text) && !window.serialPanel().deviceForPort(text).isEmpty()) {
        port->setCurrentText(text);
    }
    for (const auto& [key, name] : {std::pair{kSpeed, "Combo2"}, std::pair{kMode, "Combo7"}}) {
        auto* combo = window.control<QComboBox>(QLatin1String(name));
        if (const QString text = settings.value(key).toString(); offered(*combo, text)) {
            combo->setCurrentText(text);
        }
    }
    restoreText(settings, kAddress, *window.control<QLineEdit>(QStringLiteral("Text23")),
                [](const QString& text) { return readDeviceAddress(text).address.has_value(); });
    // Blank text is rejected first. Otherwise the text must parse and give a register number with
    // offset 0.
    restoreText(settings, kRegisterBase, *window.control<QLineEdit>(QStringLiteral("Text34")),
                [](const QString& text) {
                    return !text.trimmed().isEmpty() &&
                           plcRegisterNumber(ParseNumberText(text), 0).has_value();
                });
    if (settings.contains(kPlcRead)) {
        const bool read = settings.value(kPlcRead).toBool();
        // Checking one button of the exclusive pair unchecks the other. With no stored value, the
        // read button checked at build time stays.
        window.control<QRadioButton>(QLatin1String(read ? "Option3" : "Option4"))->setChecked(true);
    }
    restoreText(settings, kListDelay, *window.control<QLineEdit>(QStringLiteral("Text20")),
                [](const QString& text) { return !limitDelayText(text).has_value(); });
    restoreText(settings, kListInterval, *window.control<QLineEdit>(QStringLiteral("Text22")),
                [](const QString& text) { return gapFromText(text).has_value(); });
    // The folder is used only when it is non-empty and still exists on disk.
    if (const QString folder = settings.value(kCommandFolder).toString();
        !folder.isEmpty() && QDir(folder).exists()) {
        if (CommandListPanel* panel = listPanel(window)) {
            panel->setFolder(folder);
        }
    }
    if (CommandListPanel* panel = listPanel(window); panel && settings.contains(kCommandList)) {
        // A stored empty list is still applied and empties the panel; only a missing key keeps the
        // current entries.
        panel->setEntries(settings.value(kCommandList).toStringList());
    }
    window.control<QCheckBox>(QStringLiteral("TimestampCheck"))
        ->setChecked(settings.value(kTimestamps, false).toBool());
    window.control<QCheckBox>(QStringLiteral("CombinedLogCheck"))
        ->setChecked(settings.value(kCombinedLog, false).toBool());
    // A spin box clamps what is out of its range.
    window.control<QSpinBox>(QStringLiteral("CaptureFilesBox"))
        ->setValue(settings.value(kCaptureFiles, 10).toInt());
    window.control<QSpinBox>(QStringLiteral("CaptureLimitBox"))
        ->setValue(settings.value(kCaptureLimit, 0).toInt());
    // An empty or invalid stored geometry is ignored by restoreGeometry, and the window keeps its
    // size and place.
    window.restoreGeometry(settings.value(kGeometry).toByteArray());
}

UiLanguage startLanguage() {
    // A missing or unknown stored code gives no language, and the system's UI language list
    // decides instead.
    if (const auto kept = languageFromCode(QSettings().value(kLanguage).toString())) {
        return *kept;
    }
    return languageForLocale(QLocale::system().uiLanguages());
}

void rememberLanguage(UiLanguage language) {
    QSettings().setValue(kLanguage, languageCode(language));
}

// Values are written as they stand, valid or not, because restoreWindowSettings filters them on
// the next run. The language is not written here.
void saveWindowSettings(const FrmMain& window) {
    QSettings settings;
    settings.setValue(kPort, window.control<QComboBox>(QStringLiteral("Combo1"))->currentText());
    settings.setValue(kSpeed, window.control<QComboBox>(QStringLiteral("Combo2"))->currentText());
    settings.setValue(kMode, window.control<QComboBox>(QStringLiteral("Combo7"))->currentText());
    settings.setValue(kAddress, window.control<QLineEdit>(QStringLiteral("Text23"))->text());
    settings.setValue(kRegisterBase, window.control<QLineEdit>(QStringLiteral("Text34"))->text());
    settings.setValue(kPlcRead,
                      window.control<QRadioButton>(QStringLiteral("Option3"))->isChecked());
    settings.setValue(kListDelay, window.control<QLineEdit>(QStringLiteral("Text20"))->text());
    settings.setValue(kListInterval, window.control<QLineEdit>(QStringLiteral("Text22"))->text());
    // Without a list panel, the folder and list keep whatever values earlier runs stored.
    if (const CommandListPanel* panel = listPanel(window)) {
        settings.setValue(kCommandFolder, panel->folder());
        settings.setValue(kCommandList, panel->entries());
    }
    settings.setValue(kTimestamps,
                      window.control<QCheckBox>(QStringLiteral("TimestampCheck"))->isChecked());
    settings.setValue(kCombinedLog,
                      window.control<QCheckBox>(QStringLiteral("CombinedLogCheck"))->isChecked());
    settings.setValue(kCaptureLimit,
                      window.control<QSpinBox>(QStringLiteral("CaptureLimitBox"))->value());
    settings.setValue(kCaptureFiles,
                      window.control<QSpinBox>(QStringLiteral("CaptureFilesBox"))->value());
    settings.setValue(kGeometry, window.saveGeometry());
}

} // namespace torvane
