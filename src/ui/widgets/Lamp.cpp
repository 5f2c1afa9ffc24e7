// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Lamp.h"

#include "ui/Language.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace torvane {

namespace {

// Presents the lamp to assistive tools as a checkable indicator whose checked flag and spoken name
// both follow isOn().
class AccessibleLamp : public QAccessibleWidget {
public:
    explicit AccessibleLamp(Lamp* lamp) : QAccessibleWidget(lamp, QAccessible::Indicator) {}

    QString text(QAccessible::Text t) const override {
        const auto* lamp = static_cast<const Lamp*>(widget());
        if (t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        // Both the "%1：%2" pattern and the on/off word go through uiText, so the separator and the
        // word follow the window's language.
        return uiText(QT_TRANSLATE_NOOP("Workbench", "%1：%2"))
            .arg(lamp->accessibleName(),
                 uiText(lamp->isOn() ? QT_TRANSLATE_NOOP("Workbench", "亮")
                                     : QT_TRANSLATE_NOOP("Workbench", "灭")));
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = static_cast<const Lamp*>(widget())->isOn();
        return state;
    }
};

QAccessibleInterface* lampFactory(const QString& className, QObject* object) {
    // Qt asks the factory by meta-object class name, which includes the namespace, so the
    // qualified name is the one that matches.
    if (className == QLatin1String("torvane::Lamp") && object->isWidgetType()) {
        return new AccessibleLamp(static_cast<Lamp*>(object));
    }
    return nullptr;
}

} // namespace

Lamp::Lamp(const QString& name, const QColor& initial, QWidget* parent)
    : QWidget(parent), m_fill(initial) {
    // The static is initialised once, by the first Lamp built, so the factory is in place before
    // any interface for a lamp is requested.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(lampFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(name);
    setFixedSize(sizeHint());
}

void Lamp::setFillColor(const QColor& color) {
    // An unchanged colour returns at once: no repaint and no accessibility events.
    if (color == m_fill) {
        return;
    }
    // isOn() is an exact match against pure red, so only a change into or out of that colour
    // counts; any other change only repaints.
    const bool wasOn = isOn();
    m_fill = color;
    update();
    if (wasOn != isOn() && QAccessible::isActive()) {
        QAccessible::State changed;
        // Only the checked flag is marked as changed. The name also changes because it contains
        // the on/off word, hence the second event.
        changed.checked = true;
        QAccessibleStateChangeEvent stateEvent(this, changed);
        QAccessible::updateAccessibility(&stateEvent);
        QAccessibleEvent nameEvent(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameEvent);
    }
}

QColor Lamp::offColor() const {
    return palette().color(QPalette::WindowText);
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(m_fill);
    // The 1.5-pixel inset keeps the antialiased 1-pixel outline wholly inside the widget's fixed
    // 16×16 area.
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

} // namespace torvane
