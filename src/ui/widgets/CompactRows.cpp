// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CompactRows.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include <algorithm>

namespace torvane {

namespace {

class CompactStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        switch (type) {
        case CT_PushButton:
        case CT_LineEdit:
        case CT_ComboBox:
        case CT_SpinBox: {
            // Three pixels of padding go; the text keeps a pixel of room inside its frame.
            const int frame = 2 * pixelMetric(PM_DefaultFrameWidth, option, widget);
            size.setHeight(std::max(size.height() - kTrim, contents.height() + frame));
            break;
        }
        default:
            break;
        }
        return size;
    }

private:
    static constexpr int kTrim = 3;
};

} // namespace

void compactRows(QWidget& page) {
    // One style for every page: it lives as long as the program.
    static CompactStyle* const style = new CompactStyle;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) {
            widget->setStyle(style);
        }
    }
}

} // namespace torvane
