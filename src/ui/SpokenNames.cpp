// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SpokenNames.h"

#include "ui/Language.h"

#include <QWidget>

namespace torvane {

void nameForScreenReaders(QWidget& window) {
    // Controls whose caption is shared with another, or says nothing alone (a value, "0"),
    // are named by their row as well, so a screen reader tells them apart.
    static const struct {
        const char* control;
        const char* name;
    } kNames[] = {
        {"Command18", QT_TRANSLATE_NOOP("Workbench", "位置运动：运动")},
        {"Command19", QT_TRANSLATE_NOOP("Workbench", "位置运动（方向、脉冲数）：运动")},
        {"Command20", QT_TRANSLATE_NOOP("Workbench", "恒速运动：运动")},
        {"Command21", QT_TRANSLATE_NOOP("Workbench", "恒速运动（方向、速度）：运动")},
        {"Command46", QT_TRANSLATE_NOOP("Workbench", "绝对位置：0")},
        {"Command47", QT_TRANSLATE_NOOP("Workbench", "相对位置：0")},
        {"Command74", QT_TRANSLATE_NOOP("Workbench", "闭环控制：绝对位置")},
        {"Command92", QT_TRANSLATE_NOOP("Workbench", "其他：加速度")},
        {"Command93", QT_TRANSLATE_NOOP("Workbench", "其他：减速度")},
        {"Text17", QT_TRANSLATE_NOOP("Workbench", "运动速度：查询值")},
        {"Text18", QT_TRANSLATE_NOOP("Workbench", "绝对位置：查询值")},
        {"Text19", QT_TRANSLATE_NOOP("Workbench", "相对位置：查询值")},
        {"Text32", QT_TRANSLATE_NOOP("Workbench", "运动因子：数值")},
        {"Text4", QT_TRANSLATE_NOOP("Workbench", "齿轮分子：数值")},
        {"Text39", QT_TRANSLATE_NOOP("Workbench", "齿轮分母：数值")},
        {"Combo3", QT_TRANSLATE_NOOP("Workbench", "位置运动：方向")},
        {"Combo4", QT_TRANSLATE_NOOP("Workbench", "恒速运动：方向")},
        {"Combo6", QT_TRANSLATE_NOOP("Workbench", "基本命令：波特率")},
        {"Combo9", QT_TRANSLATE_NOOP("Workbench", "CAN波特率：取值")},
        {"Combo11", QT_TRANSLATE_NOOP("Workbench", "控制方向：取值")},
        {"Combo12", QT_TRANSLATE_NOOP("Workbench", "编码方向：取值")},
    };
    for (const auto& entry : kNames) {
        if (auto* widget = window.findChild<QWidget*>(QLatin1String(entry.control))) {
            bindSpokenName(widget, entry.name);
        }
    }
}

} // namespace torvane
