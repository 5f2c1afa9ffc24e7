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

class Lamp;

// What replies change on screen, applied at the screen's pace: at most about 30 times a
// second, each control getting the last value it was given, and a control whose value did not
// change is not touched (nor repainted). A change after a quiet spell shows on the next pass
// of the event loop. The data behind the controls (logs, counts) is complete at all times;
// only showing it waits.
//
// Controls are held by QPointer: one that is gone by the next tick is skipped.
class ScreenPacer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 33;

    explicit ScreenPacer(QObject* parent = nullptr);

    // A QLineEdit's or QLabel's text.
    void setText(QWidget* target, const QString& text);
    void setLamp(Lamp* lamp, bool on);
    // `refresh` brings `view` up to date (a log pane catching up with its model).
    void refreshLater(QObject* view, std::function<void()> refresh);

    // Applies everything pending now (tests, and the tick).
    void apply();

private:
    void schedule();

    struct Refresh {
        QPointer<QObject> view;
        std::function<void()> refresh;
    };
    QHash<QWidget*, std::pair<QPointer<QWidget>, QString>> m_texts;
    QHash<Lamp*, std::pair<QPointer<Lamp>, bool>> m_lamps;
    std::vector<Refresh> m_refreshes;
    QTimer m_tick;
    QElapsedTimer m_lastApply;
};
