// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/BlankRunLabel.h"

#include <QPainter>
#include <QStyle>

namespace torvane {

BlankRunLabel::BlankRunLabel(int boxWidth, QWidget* parent)
    : QLabel(parent), m_boxWidth(boxWidth) {}

int BlankRunLabel::blankStart() const {
    // The 2 pixels leave a gap after the prefix; paintEvent adds 4 more after the box, giving the
    // 6 that sizeHint reserves.
    return contentsRect().left() + fontMetrics().horizontalAdvance(parts().first) + 2;
}

QSize BlankRunLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    const auto [prefix, suffix] = parts();
    // The width is prefix, box and suffix plus 6 pixels of gaps and the margins; the box width is
    // counted even when the caption has no run of blanks.
    return {metrics.horizontalAdvance(prefix) + m_boxWidth + 6 + metrics.horizontalAdvance(suffix) +
                margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void BlankRunLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const int suffixStart = blankStart() + m_boxWidth + 4;
    const auto [prefix, suffix] = parts();
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          prefix, foregroundRole());
    // The suffix's left edge is moved to the end of the box, whatever width its blanks would have
    // had in the font.
    style()->drawItemText(&painter, area.adjusted(suffixStart - area.left(), 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), suffix,
                          foregroundRole());
}

std::pair<QString, QString> BlankRunLabel::parts() const {
    const QString caption = text();
    // Single blanks between words do not split the caption; for "Speed   rpm" the run starts at 5,
    // ends at 8, giving "Speed" and "rpm".
    const qsizetype blanks = caption.indexOf(QLatin1String("  "));
    if (blanks < 0) {
        // Without such a run the whole caption is the prefix and nothing is drawn after the box.
        return {caption, QString()};
    }
    qsizetype end = blanks;
    while (end < caption.size() && caption.at(end) == u' ') {
        ++end;
    }
    return {caption.left(blanks), caption.mid(end)};
}

} // namespace torvane
