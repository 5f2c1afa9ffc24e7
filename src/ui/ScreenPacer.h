// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace torvane {

class Lamp;

// What replies change on screen, applied at the screen's pace: at most about 30 times a
// second, each control getting the last value it was given, and a control whose value did not
// change is not touched (nor repainted). Views (log panes) catch up at most about 7 times a
// second: laying out and painting a stream of text costs far more than a box or a lamp, and
// nobody reads text that scrolls by faster. While a stream overruns a view (all it shows is
// new at each catch-up) views catch up about 3 times a second, as a terminal jumps when output
// floods it: the text is replaced whole either way. A change after a quiet spell shows on the
// next pass of the event loop. The data behind the controls (logs, counts) is complete at all
// times; only showing it waits.
//
// Controls are held by QPointer: one that is gone by the next tick is skipped.
class ScreenPacer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 33;
    static constexpr int kViewIntervalMs = 150;
    static constexpr int kOverrunViewIntervalMs = 300;

    explicit ScreenPacer(QObject* parent = nullptr);

    // A QLineEdit's or QLabel's text.
    void setText(QWidget* target, const QString& text);
    void setLamp(Lamp* lamp, bool on);
    // `refresh` brings `view` up to date (a log pane catching up with its model) and says
    // whether all the view shows is new.
    void refreshLater(QObject* view, std::function<bool()> refresh);

    // Applies everything pending now (tests).
    void apply();

private:
    // One rate: its timer and when it last applied.
    struct Pace {
        QTimer tick;
        QElapsedTimer last;
        int intervalMs = 0;
    };
    static void schedule(Pace& pace);
    void applyControls();
    void applyViews();

    struct Refresh {
        QPointer<QObject> view;
        std::function<bool()> refresh;
    };
    QHash<QWidget*, std::pair<QPointer<QWidget>, QString>> m_texts;
    QHash<Lamp*, std::pair<QPointer<Lamp>, bool>> m_lamps;
    std::vector<Refresh> m_refreshes;
    Pace m_controls;
    Pace m_views;
};

} // namespace torvane
