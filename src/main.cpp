// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SessionClock.h"
#include "ui/FrmMain.h"
#include "ui/WindowSettings.h"

#include <QApplication>
#include <QTimer>

using namespace torvane;

int main(int argc, char* argv[]) {
    // Log and capture times run from here.
    SessionClock::now();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Torvane"));
    QApplication::setApplicationName(QStringLiteral("torvane-workbench"));
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.torvane.Workbench"));
    // A translation that fails to load leaves the window in Chinese, its own language.
    setLanguage(startLanguage());
    FrmMain window;
    restoreWindowSettings(window);
    window.show();
    // Lets an installation check that the program starts: window built and shown, then quit.
    if (QCoreApplication::arguments().contains(QStringLiteral("--check-start"))) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    const int status = QApplication::exec();
    saveWindowSettings(window);
    return status;
}
