// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/DriverCommands.h"
#include "ui/panels/Catalogue.h"

#include <QObject>

#include <functional>

class QWidget;

namespace torvane {

class LinkSession;

// Wires every catalogue button and companion found in the window to the common procedure:
// PLC option, request, framing, capture, recording, transmission.
class CommandButtons : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;

    // The frames go to `session`.
    CommandButtons(QWidget& window, FormState& state, LinkSession& session, Report report);

    // Connects the buttons that exist now; call once the panels are built.
    void connectButtons();
    void perform(const CommandRow& row);

private:
    QString controlText(const char* name) const;
    void selectPlcOption(PlcRule rule);
    void setPlcMode(bool on);
    void highlight(const QString& control);
    void afterSend(const CommandRow& row);
    // The K1, K2 and LastChr buttons name what their next click does.
    void showToggleCaptions();

    QWidget& m_window;
    FormState& m_state;
    LinkSession& m_session;
    Report m_report;
};

} // namespace torvane
