// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace torvane {

// Esc clicks the immediate stop from anywhere in the window: a text box, a list entry being
// edited, an open drop-down or menu included. The key is seen before any of them can claim
// it, and each still gets its own Esc after the stop (an edit is cancelled, a find bar or a
// pop-up closes). Dialogs are windows of their own and keep Esc for themselves.
class StopKey : public QObject {
    Q_OBJECT
public:
    StopKey(QWidget& window, QAbstractButton& stop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(const QObject* watched) const;

    QWidget& m_window;
    QPointer<QAbstractButton> m_stop;
};

} // namespace torvane
