// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkLine.h"
#include "PtyLine.h"
#include "SerialDeviceLine.h"
#include "SimOptions.h"
#include "SimulatorSession.h"
#include "TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

using namespace torvane;

namespace {

// Returns its exit code so callers can end main with one return statement.
int failWith(const QString& message, int exitCode) {
    std::fprintf(stderr, "torvane-drive-sim: %s\n", message.toLocal8Bit().constData());
    return exitCode;
}

} // namespace

// Exit codes: 0 for help, a console quit or a signal; 2 for a bad command line; 1 when setup or
// the line fails.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvane-drive-sim"));

    const ParsedCommandLine parsed = parseSimCommandLine(QCoreApplication::arguments());
    if (parsed.helpRequested) {
        std::fputs(parsed.helpText.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.options) {
        return failWith(parsed.error + QStringLiteral(" (see --help)"), 2);
    }
    const SimOptions& options = *parsed.options;

    QString error;
    // Installed before the line opens: a signal arriving during setup leaves its byte in the pipe,
    // and the event loop exits with 0 as soon as exec starts.
    TerminationSignals terminationSignals;
    if (!terminationSignals.install(&error)) {
        return failWith(error, 1);
    }

    std::unique_ptr<SerialLine> line;
    QString linePath;
    // The line is chosen in order: a listen address, else a device path, else a pseudo-terminal.
    if (options.listen) {
        auto network = std::make_unique<NetworkLine>();
        if (!network->listen(*options.listen, options.baudRate, &error)) {
            return failWith(error, 1);
        }
        if (options.verbose) {
            QObject::connect(network.get(), &NetworkLine::note, [](const QString& text) {
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            });
        }
        linePath = network->url();
        line = std::move(network);
    } else if (!options.devicePath.isEmpty()) {
        auto device = std::make_unique<SerialDeviceLine>();
        if (!device->open(options.devicePath, options.baudRate, &error)) {
            return failWith(error, 1);
        }
        linePath = options.devicePath;
        line = std::move(device);
    } else {
        auto pty = std::make_unique<PtyLine>();
        // A link is created only when linkPath is set; failing to create it fails startup like
        // failing to open.
        if (!pty->open(&error) ||
            (!options.linkPath.isEmpty() && !pty->createLink(options.linkPath, &error))) {
            return failWith(error, 1);
        }
        linePath = pty->slavePath();
        line = std::move(pty);
    }
    // Launchers read this first line to find the line.
    std::fprintf(stdout, "%s\n", linePath.toLocal8Bit().constData());
    std::fflush(stdout);

    // The session keeps a raw pointer; line is declared earlier, so it is destroyed after the
    // session.
    SimulatorSession session(options, line.get());
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app,
                     [] { QCoreApplication::exit(0); });
    // The session's exit code becomes the return value of exec.
    QObject::connect(&session, &SimulatorSession::finished, &app, &QCoreApplication::exit);
    session.start();
    return app.exec();
}
