// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <utility>

namespace torvane {

namespace {

// A single ring serves every window. The QPointer reads null once the ring has been destroyed
// along with its parent widget, and follow() then builds a new one.
QPointer<FocusRing>& ring() {
    static QPointer<FocusRing> shown;
    return shown;
}

} // namespace

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FocusRing"));
    // Clicks reach the control under the ring, and with no focus policy the ring can never take
    // the focus it marks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRing::install() {
    static bool installed = false;
    // std::exchange sets the flag and returns its old value, so only the first call connects. A
    // second connection would run follow() twice on each focus change.
    if (std::exchange(installed, true)) {
        return;
    }
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { follow(now); });
    // Catches a control that already had the focus before install() ran.
    follow(QApplication::focusWidget());
}

void FocusRing::follow(QWidget* focus) {
    FocusRing* current = ring();
    if (current != nullptr && current->m_target != nullptr) {
        // The old target's filter comes off first; otherwise that control's later moves would
        // still drag the ring away from the new target.
        current->m_target->removeEventFilter(current);
    }
    QWidget* parent = focus != nullptr ? focus->parentWidget() : nullptr;
    // A focused top-level window has no parent to hold the ring, so no ring is shown for it.
    if (parent == nullptr) {
        if (current != nullptr) {
            current->m_target = nullptr;
            current->hide();
        }
        return;
    }
    if (current == nullptr) {
        current = new FocusRing(parent);
        ring() = current;
    } else if (current->parentWidget() != parent) {
        // The ring must be a sibling of its target, so that the target's geometry() is already in
        // the ring's coordinates.
        current->setParent(parent);
    }
    current->m_target = focus;
    focus->installEventFilter(current);
    current->place();
}

void FocusRing::place() {
    if (m_target == nullptr || !m_target->isVisible()) {
        hide();
        return;
    }
    setGeometry(m_target->geometry());
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // Raising the target puts it above the ring; re-placing raises the ring again.
        case QEvent::ZOrderChange:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kWidth), colour);
    // QRect::bottom() is top + height - 1, so for a height of 24 the bottom is 23 and the band
    // starts at 22, covering rows 22 and 23.
    painter.fillRect(QRect(all.left(), all.bottom() - kWidth + 1, all.width(), kWidth), colour);
    painter.fillRect(QRect(all.left(), all.top(), kWidth, all.height()), colour);
    painter.fillRect(QRect(all.right() - kWidth + 1, all.top(), kWidth, all.height()), colour);
}

} // namespace torvane
