// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace torvane {

// Answers the message boxes a test provokes (modal or not) and records their texts.
class MessageBoxWatcher : public QObject {
public:
    explicit MessageBoxWatcher(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer) {
        // The box is found by polling every 10 ms instead of waiting for a signal. A modal box
        // runs its own event loop, and timers still fire there, so the box is answered from inside
        // that loop.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { answerOpenBoxes(); });
        m_timer.start();
    }

    QStringList texts;
    QStringList titles;

private:
    void answerOpenBoxes() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            // Clicking or closing hides the box, so each box is normally recorded once.
            texts << box->text();
            titles << box->windowTitle();
            // When the box lacks the requested button, it is closed instead, so no box stays open
            // and blocks the test.
            QAbstractButton* button = box->button(m_answer);
            if (button != nullptr) {
                button->click();
            } else {
                box->close();
            }
        }
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

} // namespace torvane
