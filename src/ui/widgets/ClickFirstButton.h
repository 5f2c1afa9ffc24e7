// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>
#include <QTimer>

namespace torvane {

// A push button whose click is handled before the button repaints. QAbstractButton repaints
// at once on press and again on release, before it emits clicked(); on X each repaint waits
// for the server, which would sit between the user's click and the request on the line.
// Here the pressed look follows a moment after the press (a click's release, usually close
// behind, is handled first) and the released look right after the click's handler, or as
// soon as the handler opens a dialog of its own.
class ClickFirstButton : public QPushButton {
public:
    explicit ClickFirstButton(const QString& caption, QWidget* parent = nullptr);

    // How long the pressed look waits for the release.
    static constexpr int kPressedLookDelayMs = 20;

    // As tall as a one-line box in the button's font: a caption in a script drawn from a
    // taller fallback font (Chinese) must not make every row of the panels taller.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer m_showPressed;
};

} // namespace torvane
