// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusLine.h"

#include "ui/Language.h"

#include <QStatusBar>

namespace torvane {

namespace {

// The rendering of the line shown now, kept beside the bar.
class StatusLine final : public QObject {
public:
    explicit StatusLine(QStatusBar& bar) : QObject(&bar), m_bar(bar) {
        setObjectName(QStringLiteral("StatusLine"));
    }

    void show(std::function<QString()> render) {
        m_render = std::move(render);
        m_shown = m_render();
        m_bar.showMessage(m_shown);
    }

    void languageChanged() {
        // Another line took its place since: that one was finished text.
        if (!m_render || m_bar.currentMessage() != m_shown) {
            m_render = nullptr;
            m_bar.clearMessage();
            return;
        }
        show(m_render);
    }

private:
    QStatusBar& m_bar;
    std::function<QString()> m_render;
    QString m_shown;
};

StatusLine* lineOf(QStatusBar& bar) {
    return bar.findChild<StatusLine*>(QStringLiteral("StatusLine"), Qt::FindDirectChildrenOnly);
}

} // namespace

void followLanguage(QStatusBar& bar) {
    if (lineOf(bar) != nullptr) {
        return;
    }
    auto* line = new StatusLine(bar);
    // Bound to the bar: the binding runs once now, with nothing shown yet.
    bindText(&bar, [line] { line->languageChanged(); });
}

void showStatus(QStatusBar& bar, std::function<QString()> render) {
    followLanguage(bar);
    lineOf(bar)->show(std::move(render));
}

} // namespace torvane
