// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ClickFirstButton.h"

#include <QMetaObject>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace torvane {

ClickFirstButton::ClickFirstButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    m_showPressed.setSingleShot(true);
    m_showPressed.setInterval(kPressedLookDelayMs);
    connect(&m_showPressed, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
}

namespace {

QSize oneLineHigh(const QPushButton& button, QSize hint) {
    QStyleOptionButton option;
    option.initFrom(&button);
    const QSize line = button.style()->sizeFromContents(
        QStyle::CT_PushButton, &option, QSize(hint.width(), button.fontMetrics().height()),
        &button);
    hint.setHeight(std::min(hint.height(), line.height()));
    return hint;
}

} // namespace

QSize ClickFirstButton::sizeHint() const {
    return oneLineHigh(*this, QPushButton::sizeHint());
}

QSize ClickFirstButton::minimumSizeHint() const {
    return oneLineHigh(*this, QPushButton::minimumSizeHint());
}

void ClickFirstButton::mousePressEvent(QMouseEvent* event) {
    setUpdatesEnabled(false);
    // Started first: a press that opens something with its own event loop still shows.
    m_showPressed.start();
    QPushButton::mousePressEvent(event);
}

void ClickFirstButton::mouseReleaseEvent(QMouseEvent* event) {
    m_showPressed.stop();
    setUpdatesEnabled(false);
    // A handler that opens a modal dialog runs an event loop of its own: the button is
    // repainted from there instead of staying pressed under the dialog.
    QMetaObject::invokeMethod(
        this, [this] { setUpdatesEnabled(true); }, Qt::QueuedConnection);
    const QPointer<ClickFirstButton> alive(this);
    QPushButton::mouseReleaseEvent(event);
    if (alive) {
        // Schedules the repaint that was left out.
        setUpdatesEnabled(true);
    }
}

} // namespace torvane
