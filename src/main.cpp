#include "ui/FrmMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("torvane-workbench"));
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.torvane.Workbench"));
    FrmMain window;
    window.show();
    // Lets an installation check that the program starts: window built and shown, then quit.
    if (QCoreApplication::arguments().contains(QStringLiteral("--check-start"))) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    return QApplication::exec();
}
