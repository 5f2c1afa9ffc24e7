// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InfoPages.h"

#include "ui/Language.h"

#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace torvane {

namespace {

// The maker's logo, drawn rather than shipped as an image.
QPixmap drawLogo(const QString& line) {
    // The pixmap is 275 by 51, the same fixed size makeLogo gives its label, so the picture fills
    // the label exactly; the dark blue fill is the whole background, as nothing else is drawn
    // behind the text.
    QPixmap logo(275, 51);
    logo.fill(QColor(0, 64, 128));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    // The name's box runs from x 10 to x 160. The caption's box starts at x 150 and is 120 pixels
    // wide, so a longer translation wraps onto more lines inside the 51-pixel height instead of
    // widening the logo.
    painter.drawText(QRect(10, 0, 150, 51), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Torvane"));
    font.setPointSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(150, 0, 120, 51), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                     line);
    return logo;
}

} // namespace

QWidget* buildInformationPage(int page) {
    // Each entry stays the Chinese source pointer; QT_TRANSLATE_NOOP only marks it for extraction.
    // bindCaption translates it now and again on every language change. `page` indexes the first
    // dimension directly, so it must be 0 or 1, while the heading below treats any non-zero page
    // as the second page.
    static const char* const kLines[2][8] = {
        {QT_TRANSLATE_NOOP("Workbench", "1. 闭环步进驱动器 R7731"),
         QT_TRANSLATE_NOOP("Workbench", "2. 闭环步进驱动器 R5531"),
         QT_TRANSLATE_NOOP("Workbench", "3. 闭环步进驱动器 R5532"),
         QT_TRANSLATE_NOOP("Workbench", "4. 闭环步进驱动器 R5533"),
         QT_TRANSLATE_NOOP("Workbench", "5. 闭环步进驱动器 R5534"),
         QT_TRANSLATE_NOOP("Workbench", "6. 一体化闭环步进电机 PX-2"),
         QT_TRANSLATE_NOOP("Workbench", "7. 两相混合式步进电机"),
         QT_TRANSLATE_NOOP("Workbench", "8. 编码器与连接电缆")},
        {QT_TRANSLATE_NOOP("Workbench", "1. RS-485 多轴总线控制"),
         QT_TRANSLATE_NOOP("Workbench", "2. MODBUS RTU/ASCII 通讯"),
         QT_TRANSLATE_NOOP("Workbench", "3. PLC 标准寄存器映射"),
         QT_TRANSLATE_NOOP("Workbench", "4. IO 取代命令（输入组合触发运动）"),
         QT_TRANSLATE_NOOP("Workbench", "5. CAN 总线扩展"),
         QT_TRANSLATE_NOOP("Workbench", "6. 闭环位置反馈与齿轮比"),
         QT_TRANSLATE_NOOP("Workbench", "7. 原点搜索与限位保护"),
         QT_TRANSLATE_NOOP("Workbench", "8. 调试工具与技术支持")}};
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    auto* heading = new QLabel;
    bindCaption(heading, page == 0 ? QT_TRANSLATE_NOOP("Workbench", "产品系列")
                                   : QT_TRANSLATE_NOOP("Workbench", "运动控制与通讯方案"));
    QFont font = heading->font();
    // The heading is four points above the label's default size, so it stays in proportion
    // whatever the system font is.
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    // Each of the eight lines gets its own label bound to its source, so a language switch
    // rewrites the labels in place.
    for (const char* line : kLines[page]) {
        auto* label = new QLabel;
        bindCaption(label, line);
        column->addWidget(label);
    }
    // The stretch keeps the heading and lines packed at the top when the page is taller than they
    // are.
    column->addStretch(1);
    return widget;
}

QWidget* buildProtocolPage() {
    auto* document = new QTextBrowser;
    document->setObjectName(QStringLiteral("RichTextBox3"));
    bindSpokenName(document, QT_TRANSLATE_NOOP("Workbench", "通讯协议"));
    // The binding runs once before bindText returns, so the browser is filled when it is handed
    // back. It reloads the whole HTML from the resource on every language change, choosing the
    // English file only for English. If the file cannot be opened, the browser keeps what it
    // showed before, which is empty the first time.
    bindText(document, [document] {
        QFile file(currentLanguage() == UiLanguage::English ? QStringLiteral(":/protocol_en.html")
                                                            : QStringLiteral(":/protocol.html"));
        if (file.open(QIODevice::ReadOnly)) {
            document->setHtml(QString::fromUtf8(file.readAll()));
        }
    });
    return document;
}

QLabel* makeLogo() {
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("Picture1"));
    // The caption is painted into the pixmap, so the whole picture has to be redrawn on each
    // language change; uiText supplies the caption in the language chosen now.
    bindText(picture, [picture] {
        picture->setPixmap(drawLogo(uiText(QT_TRANSLATE_NOOP("Workbench", "闭环步进驱动"))));
    });
    picture->setFixedSize(275, 51);
    // The spoken name is set once and not bound, so it stays the same in both languages.
    picture->setAccessibleName(QStringLiteral("Torvane"));
    return picture;
}

} // namespace torvane
