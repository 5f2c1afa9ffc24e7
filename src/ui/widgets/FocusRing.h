// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

namespace torvane {

// A 2-pixel frame in the highlight colour drawn over the edge of whichever control has the
// focus, in every window of the application: the styles' own focus marks are faint 1-pixel
// lines, and some controls show none. It lets mouse clicks through.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;

    // Once per application; later calls do nothing.
    static void install();

    // The control the ring is around now, if any.
    QWidget* target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QWidget* parent);
    static void follow(QWidget* focus);
    void place();

    QPointer<QWidget> m_target;
};

} // namespace torvane
