// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panels/Catalogue.h"

#include <QCoreApplication>

#include <array>

namespace torvane {

namespace {

using enum DataShape;
// Short aliases for the flags column of the table below. RC is the bitwise OR of the two, so a row
// marked RC honours both record and capture, while No honours neither.
constexpr unsigned R = HonoursRecord;
constexpr unsigned C = HonoursCapture;
constexpr unsigned RC = HonoursRecord | HonoursCapture;
constexpr unsigned No = HonoursNone;

// button, caption, code, shape, source, source2, constant, flags, address 0x00; then the box
// the reply fills, the spoken names and, for a row its panel does not lay out by hand, where
// the button goes. What the PLC mapping and the framing do with a request
// is the command's own rule (driverCommands()).
constexpr std::array kCatalogue{
    // Bus setup
    CommandRow{"Command12", QT_TRANSLATE_NOOP("Workbench", "握手"), 0x20, None, nullptr, nullptr, 0,
               No, false},
    CommandRow{"Command13", QT_TRANSLATE_NOOP("Workbench", "查地址"), 0x21, None, nullptr, nullptr,
               0, No, true},
    CommandRow{"Command15", QT_TRANSLATE_NOOP("Workbench", "查波特率"), 0x23, None, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command14", QT_TRANSLATE_NOOP("Workbench", "改地址"), 0x22, HexByte, "Text7",
               nullptr, 0, No, false},
    CommandRow{"Command16", QT_TRANSLATE_NOOP("Workbench", "改波特率"), 0x24, BaudCode, "Combo6",
               nullptr, 0, No, false}
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "基本命令：波特率")),
    // Parameters
    CommandRow{"Command17", QT_TRANSLATE_NOOP("Workbench", "初速度"), 0x25, Int32, "Text12",
               nullptr, 0, R, false},
    CommandRow{"Command24", QT_TRANSLATE_NOOP("Workbench", "最大速度"), 0x27, Int32, "Text13",
               nullptr, 0, R, false},
    CommandRow{"Command25", QT_TRANSLATE_NOOP("Workbench", "末速度"), 0x29, Int32, "Text14",
               nullptr, 0, R, false},
    CommandRow{"Command26", QT_TRANSLATE_NOOP("Workbench", "加速度"), 0x2B, Int32, "Text15",
               nullptr, 0, R, false},
    CommandRow{"Command27", QT_TRANSLATE_NOOP("Workbench", "减速度"), 0x2D, Int32, "Text16",
               nullptr, 0, R, false},
    CommandRow{"Command64", QT_TRANSLATE_NOOP("Workbench", "归零速度"), 0x2F, Int32, "Text29",
               nullptr, 0, R, false},
    CommandRow{"Command57", QT_TRANSLATE_NOOP("Workbench", "?"), 0x26, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text27"),
    CommandRow{"Command58", QT_TRANSLATE_NOOP("Workbench", "?"), 0x28, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text26"),
    CommandRow{"Command59", QT_TRANSLATE_NOOP("Workbench", "?"), 0x2A, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text25"),
    CommandRow{"Command60", QT_TRANSLATE_NOOP("Workbench", "?"), 0x2C, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text24"),
    CommandRow{"Command61", QT_TRANSLATE_NOOP("Workbench", "?"), 0x2E, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text6"),
    CommandRow{"Command62", QT_TRANSLATE_NOOP("Workbench", "?"), 0x30, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text28"),
    CommandRow{"Command28", QT_TRANSLATE_NOOP("Workbench", "运动速度"), 0x36, None, nullptr,
               nullptr, 0, R, false}
        .fills("Text17", QT_TRANSLATE_NOOP("Workbench", "运动速度：查询值")),
    CommandRow{"Command30", QT_TRANSLATE_NOOP("Workbench", "绝对位置"), 0x37, None, nullptr,
               nullptr, 0, R, false}
        .fills("Text18", QT_TRANSLATE_NOOP("Workbench", "绝对位置：查询值")),
    CommandRow{"Command66", QT_TRANSLATE_NOOP("Workbench", "0"), 0x38, None, nullptr, nullptr, 0, R,
               false},
    CommandRow{"Command31", QT_TRANSLATE_NOOP("Workbench", "相对位置"), 0x39, None, nullptr,
               nullptr, 0, R, false}
        .fills("Text19", QT_TRANSLATE_NOOP("Workbench", "相对位置：查询值")),
    CommandRow{"Command67", QT_TRANSLATE_NOOP("Workbench", "0"), 0x3A, None, nullptr, nullptr, 0, R,
               false},
    CommandRow{"Command29", QT_TRANSLATE_NOOP("Workbench", "运动状态"), 0x3B, None, nullptr,
               nullptr, 0, R, false}
        .fills("Label15"),
    // Motion
    CommandRow{"Command18", QT_TRANSLATE_NOOP("Workbench", "运动"), 0x31, Int32, "Text8", nullptr,
               0, RC, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "位置运动：运动")),
    CommandRow{"Command74", QT_TRANSLATE_NOOP("Workbench", "绝对位置"), 0x50, Int32, "Text8",
               nullptr, 0, RC, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "闭环控制：绝对位置")),
    CommandRow{"Command19", QT_TRANSLATE_NOOP("Workbench", "运动"), 0x32, Direction24, "Combo3",
               "Text9", 0, RC, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "位置运动（方向、脉冲数）：运动"))
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "位置运动：方向")),
    CommandRow{"Command20", QT_TRANSLATE_NOOP("Workbench", "运动"), 0x33, Int32, "Text10", nullptr,
               0, RC, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "恒速运动：运动")),
    CommandRow{"Command21", QT_TRANSLATE_NOOP("Workbench", "运动"), 0x34, Direction24, "Combo4",
               "Text11", 0, RC, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "恒速运动（方向、速度）：运动"))
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "恒速运动：方向")),
    CommandRow{"Command65", QT_TRANSLATE_NOOP("Workbench", "执行"), 0x35, Int32, "Text30", nullptr,
               0, RC, false},
    CommandRow{"Command76", QT_TRANSLATE_NOOP("Workbench", "归零1"), 0x3E, HexByte, "Combo5",
               nullptr, 0, RC, false},
    CommandRow{"Command7", QT_TRANSLATE_NOOP("Workbench", "归零2"), 0x4E, HexByte, "Combo5",
               nullptr, 0, RC, false},
    CommandRow{"Command75", QT_TRANSLATE_NOOP("Workbench", "归零3"), 0x4F, HexByte, "Combo5",
               nullptr, 0, RC, false},
    CommandRow{"Command22", QT_TRANSLATE_NOOP("Workbench", "减速停止"), 0x3D, None, nullptr,
               nullptr, 0, RC, false},
    CommandRow{"Command23", QT_TRANSLATE_NOOP("Workbench", "立即停止"), 0x3C, None, nullptr,
               nullptr, 0, RC, false},
    CommandRow{"Command88", QT_TRANSLATE_NOOP("Workbench", "?"), 0x41, InputNumber, "Combo8",
               nullptr, 0, No, false}
        .fills("Text31")
        .spoken(QT_TRANSLATE_NOOP("Workbench", "读取IO取代命令")),
    CommandRow{"Command81", QT_TRANSLATE_NOOP("Workbench", "下载"), 0x40, IoDownload, "Combo8",
               "Text31", 0, R, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "下载IO取代命令")),
    // Closed loop
    CommandRow{"Command4", QT_TRANSLATE_NOOP("Workbench", "4倍频运动"), 0x55, Int32, "Text35",
               nullptr, 0, RC, false},
    CommandRow{"Command107", QT_TRANSLATE_NOOP("Workbench", "齿轮比运动"), 0x56, Int32, "Text36",
               nullptr, 0, RC, false},
    CommandRow{"Command35", QT_TRANSLATE_NOOP("Workbench", "到闭环位置"), 0x57, Int32, "Text21",
               nullptr, 0, RC, false},
    CommandRow{"Command46", QT_TRANSLATE_NOOP("Workbench", "绝对位置"), 0x58, None, nullptr,
               nullptr, 0, R, false}
        .fills("Text37", QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置"))
        .spoken(QT_TRANSLATE_NOOP("Workbench", "查询闭环绝对位置"))
        .at(PanelId::ClosedLoop, 0, 6),
    CommandRow{"Command48", QT_TRANSLATE_NOOP("Workbench", "0"), 0x59, None, nullptr, nullptr, 0, R,
               false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "闭环绝对位置清零"))
        .at(PanelId::ClosedLoop, 0, 8),
    CommandRow{"Command47", QT_TRANSLATE_NOOP("Workbench", "相对位置"), 0x5A, None, nullptr,
               nullptr, 0, R, false}
        .fills("Text38", QT_TRANSLATE_NOOP("Workbench", "闭环相对位置"))
        .spoken(QT_TRANSLATE_NOOP("Workbench", "查询闭环相对位置"))
        .at(PanelId::ClosedLoop, 1, 6),
    CommandRow{"Command49", QT_TRANSLATE_NOOP("Workbench", "0"), 0x5B, None, nullptr, nullptr, 0, R,
               false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "闭环相对位置清零"))
        .at(PanelId::ClosedLoop, 1, 8),
    CommandRow{"Command50", QT_TRANSLATE_NOOP("Workbench", "编码方向"), 0x5C, HexByte, "Combo12",
               nullptr, 0, RC, false}
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "编码方向：取值")),
    CommandRow{"Command73", QT_TRANSLATE_NOOP("Workbench", "控制方向"), 0x5D, HexByte, "Combo11",
               nullptr, 0, RC, false}
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "控制方向：取值")),
    CommandRow{"Command108", QT_TRANSLATE_NOOP("Workbench", "无积累误差"), 0x5E, Constant, nullptr,
               nullptr, 0, RC, false}
        .at(PanelId::ClosedLoop, 0, 9),
    CommandRow{"Command56", QT_TRANSLATE_NOOP("Workbench", "有积累误差"), 0x5E, Constant, nullptr,
               nullptr, 1, RC, false}
        .at(PanelId::ClosedLoop, 1, 9),
    CommandRow{"Command63", QT_TRANSLATE_NOOP("Workbench", "齿轮分子"), 0x5F, Int32, "Text4",
               nullptr, 0, R, false},
    CommandRow{"Command9", QT_TRANSLATE_NOOP("Workbench", "?"), 0x60, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text4", QT_TRANSLATE_NOOP("Workbench", "齿轮分子：数值"))
        .spoken(QT_TRANSLATE_NOOP("Workbench", "读齿轮分子"))
        .at(PanelId::ClosedLoop, 0, 5),
    CommandRow{"Command71", QT_TRANSLATE_NOOP("Workbench", "齿轮分母"), 0x61, Int32, "Text39",
               nullptr, 0, R, false},
    CommandRow{"Command72", QT_TRANSLATE_NOOP("Workbench", "?"), 0x62, None, nullptr, nullptr, 0, R,
               false}
        .fills("Text39", QT_TRANSLATE_NOOP("Workbench", "齿轮分母：数值"))
        .spoken(QT_TRANSLATE_NOOP("Workbench", "读齿轮分母"))
        .at(PanelId::ClosedLoop, 1, 5),
    // IO, CAN and other
    CommandRow{"Command91", QT_TRANSLATE_NOOP("Workbench", "运动因子"), 0x44, Int32, "Text32",
               nullptr, 0, RC, false}
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "运动因子：数值")),
    CommandRow{"Command92", QT_TRANSLATE_NOOP("Workbench", "加速度"), 0x45, None, nullptr, nullptr,
               0, C, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "其他：加速度")),
    CommandRow{"Command93", QT_TRANSLATE_NOOP("Workbench", "减速度"), 0x46, None, nullptr, nullptr,
               0, C, false}
        .spoken(QT_TRANSLATE_NOOP("Workbench", "其他：减速度")),
    CommandRow{"Command94", QT_TRANSLATE_NOOP("Workbench", "查询IN"), 0x42, None, nullptr, nullptr,
               0, R, false},
    CommandRow{"Command102", QT_TRANSLATE_NOOP("Workbench", "无校验检查"), 0x48, Constant, nullptr,
               nullptr, 1, No, false},
    CommandRow{"Command103", QT_TRANSLATE_NOOP("Workbench", "有校验检查"), 0x48, Constant, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command104", QT_TRANSLATE_NOOP("Workbench", "回8byte长"), 0x49, Constant, nullptr,
               nullptr, 1, No, false},
    CommandRow{"Command105", QT_TRANSLATE_NOOP("Workbench", "回协议长"), 0x49, Constant, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command78", QT_TRANSLATE_NOOP("Workbench", "LastChr"), 0x51, LastChr, "Text40",
               nullptr, 0, No, false},
    CommandRow{"Command109", QT_TRANSLATE_NOOP("Workbench", "K1开"), 0x52, OutputK1, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command110", QT_TRANSLATE_NOOP("Workbench", "K2开"), 0x52, OutputK2, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command96", QT_TRANSLATE_NOOP("Workbench", "出厂设置"), 0x47, None, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command100", QT_TRANSLATE_NOOP("Workbench", "标准帧"), 0x4A, Constant, nullptr,
               nullptr, 0, No, false},
    CommandRow{"Command101", QT_TRANSLATE_NOOP("Workbench", "扩展帧"), 0x4A, Constant, nullptr,
               nullptr, 1, No, false},
    CommandRow{"Command95", QT_TRANSLATE_NOOP("Workbench", "CAN波特率"), 0x4B, CanRateCode,
               "Combo9", nullptr, 0, No, false}
        .sourceSpoken(QT_TRANSLATE_NOOP("Workbench", "CAN波特率：取值")),
    CommandRow{"Command106", QT_TRANSLATE_NOOP("Workbench", "HEX到CAN发送"), 0x4C, CanHex, "Text33",
               nullptr, 0, R, false},
    CommandRow{"Command3", QT_TRANSLATE_NOOP("Workbench", "设寄存器映射地址"), 0x3F, RegisterBase,
               "Text34", nullptr, 0, R, false},
};

// Short aliases that keep each companion row on one compact line.
constexpr CompanionFlag Rec = CompanionFlag::Record;
constexpr CompanionFlag Cap = CompanionFlag::Capture;

// Each row ties a companion button to the flag it serves and to the action button it accompanies.
// One action can appear twice, once per flag: Command18 has Command38 for Record and Command82 for
// Capture. companionOf searches this table by the pair of flag and action.
constexpr std::array kCompanions{
    CompanionRow{"Command51", Rec, "Command28"}, CompanionRow{"Command52", Rec, "Command30"},
    CompanionRow{"Command53", Rec, "Command31"}, CompanionRow{"Command43", Rec, "Command29"},
    CompanionRow{"Command69", Rec, "Command66"}, CompanionRow{"Command70", Rec, "Command67"},
    CompanionRow{"Command38", Rec, "Command18"}, CompanionRow{"Command39", Rec, "Command19"},
    CompanionRow{"Command40", Rec, "Command20"}, CompanionRow{"Command41", Rec, "Command21"},
    CompanionRow{"Command42", Rec, "Command7"},  CompanionRow{"Command44", Rec, "Command22"},
    CompanionRow{"Command45", Rec, "Command23"}, CompanionRow{"Command68", Rec, "Command65"},
    CompanionRow{"Command99", Rec, "Command94"}, CompanionRow{"Command79", Rec, "Command1"},
    CompanionRow{"Command77", Rec, "Command10"}, CompanionRow{"Command80", Rec, "Command11"},
    CompanionRow{"Command82", Cap, "Command18"}, CompanionRow{"Command83", Cap, "Command19"},
    CompanionRow{"Command84", Cap, "Command20"}, CompanionRow{"Command85", Cap, "Command21"},
    CompanionRow{"Command86", Cap, "Command7"},  CompanionRow{"Command87", Cap, "Command65"},
    CompanionRow{"Command89", Cap, "Command22"}, CompanionRow{"Command90", Cap, "Command23"},
    CompanionRow{"Command97", Cap, "Command92"}, CompanionRow{"Command98", Cap, "Command93"},
};

// Pairs a control's object name with the marked source text used when a message must name that
// field.
struct FieldName {
    const char* control;
    const char* name;
};

// What the user calls each field, for the message when a value does not fit; shown in the
// window's language ("New Addr" is English already).
constexpr std::array kFieldNames{
    FieldName{"Text23", QT_TRANSLATE_NOOP("Workbench", "设备操作地址(Hex)")},
    FieldName{"Text7", "New Addr"},
    FieldName{"Text12", QT_TRANSLATE_NOOP("Workbench", "初速度")},
    FieldName{"Text13", QT_TRANSLATE_NOOP("Workbench", "最大速度")},
    FieldName{"Text14", QT_TRANSLATE_NOOP("Workbench", "末速度")},
    FieldName{"Text15", QT_TRANSLATE_NOOP("Workbench", "加速度")},
    FieldName{"Text16", QT_TRANSLATE_NOOP("Workbench", "减速度")},
    FieldName{"Text29", QT_TRANSLATE_NOOP("Workbench", "归零速度")},
    FieldName{"Text8", QT_TRANSLATE_NOOP("Workbench", "位置运动脉冲数")},
    FieldName{"Combo3", QT_TRANSLATE_NOOP("Workbench", "位置运动方向")},
    FieldName{"Text9", QT_TRANSLATE_NOOP("Workbench", "带方向位置运动脉冲数")},
    FieldName{"Text10", QT_TRANSLATE_NOOP("Workbench", "恒速运动速度")},
    FieldName{"Combo4", QT_TRANSLATE_NOOP("Workbench", "恒速运动方向")},
    FieldName{"Text11", QT_TRANSLATE_NOOP("Workbench", "带方向恒速运动速度")},
    FieldName{"Text30", QT_TRANSLATE_NOOP("Workbench", "新速度")},
    FieldName{"Combo5", QT_TRANSLATE_NOOP("Workbench", "查找零点方向")},
    FieldName{"Text31", QT_TRANSLATE_NOOP("Workbench", "IO取代命令")},
    FieldName{"Text35", QT_TRANSLATE_NOOP("Workbench", "4倍频反馈脉冲")},
    FieldName{"Text36", QT_TRANSLATE_NOOP("Workbench", "齿轮比反馈脉冲")},
    FieldName{"Text21", QT_TRANSLATE_NOOP("Workbench", "反馈位置")},
    FieldName{"Combo12", QT_TRANSLATE_NOOP("Workbench", "编码方向")},
    FieldName{"Combo11", QT_TRANSLATE_NOOP("Workbench", "控制方向")},
    FieldName{"Text4", QT_TRANSLATE_NOOP("Workbench", "齿轮分子")},
    FieldName{"Text39", QT_TRANSLATE_NOOP("Workbench", "齿轮分母")},
    FieldName{"Text32", QT_TRANSLATE_NOOP("Workbench", "运动因子")},
    FieldName{"Text33", QT_TRANSLATE_NOOP("Workbench", "CAN发送数据(HEX)")},
    FieldName{"Text34", QT_TRANSLATE_NOOP("Workbench", "寄存器映射地址")},
};

// Searches kFieldNames in order and translates the matching name on every call, so a message
// follows the window's current language. A control with no entry is reported by its raw object
// name. Combo6, for example, has no entry and comes back as "Combo6".
QString fieldName(const char* control) {
    for (const FieldName& f : kFieldNames) {
        if (qstrcmp(f.control, control) == 0) {
            return QCoreApplication::translate("Workbench", f.name);
        }
    }
    return QString::fromLatin1(control);
}

// The controls a row's fields are read from, in the order of TypedRequest::fields.
std::array<const char*, 3> fieldControls(const CommandRow& row) {
    // Slot 0 is the device address box, except for a row sent to address 0x00. Only Command13 is
    // such a row, and it gets nullptr so the box is never read. For example, Command19 yields
    // {"Text23", "Combo3", "Text9"}.
    return {row.addressZero ? nullptr : "Text23", row.source, row.source2};
}

// The K1, K2 and LastChr states once a click of `row` has sent its request.
void toggle(const CommandRow& row, FormState& state) {
    // Flips the one state that matches the row's shape and leaves the others alone; any other
    // shape changes nothing. The caller decides whether the flip lands on a scratch copy or on the
    // form's real state.
    switch (row.shape) {
    case LastChr:
        state.LastChrState = !state.LastChrState;
        break;
    case OutputK1:
        state.K1State = !state.K1State;
        break;
    case OutputK2:
        state.K2State = !state.K2State;
        break;
    default:
        break;
    }
}

// Every field of `row` read once, with the values it does not type: its constant, or the
// states a toggle sends.
TypedRequest typedRequest(const CommandRow& row, const ControlText& text, const FormState& state) {
    // Collects everything the request reader needs, in one value, so parsing never returns to the
    // widgets.
    TypedRequest typed;
    typed.code = row.code;
    typed.shape = row.shape;
    typed.toAddressZero = row.addressZero;
    // A nullptr slot is skipped, so that field keeps its default and no control text is fetched
    // for it.
    const std::array controls = fieldControls(row);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] != nullptr) {
            // Each control is read exactly once. Its display name goes with the text, so a refusal
            // can name the field the way the user knows it.
            typed.fields[i] = {text(controls[i]), fieldName(controls[i])};
        }
    }
    // The request must carry the state as it will be after this click. The caller's state is not
    // touched yet, because the build may still be refused; buildCommand applies the flip only on
    // success.
    FormState next = state;
    toggle(row, next);
    switch (row.shape) {
    case Constant:
        // Constant rows differ only in this byte. Command108 and Command56 both send code 0x5E,
        // with 0 and 1 respectively.
        typed.fixed = {row.constant, 0};
        break;
    case LastChr:
        // LastChr sends its state after the flip. If LastChrState is false before the click, the
        // request carries 1.
        typed.fixed = {next.LastChrState ? 1 : 0, 0};
        break;
    case OutputK1:
    case OutputK2:
        // Every K1 or K2 request carries both outputs, so toggling one resends the other's current
        // state. With K1 off and K2 on, a click on Command109 sends {1, 1}.
        typed.fixed = {next.K1State ? 1 : 0, next.K2State ? 1 : 0};
        break;
    default:
        break;
    }
    return typed;
}

} // namespace

// Views over the namespace-scope constexpr arrays, which have static storage, so the spans stay
// valid for the whole run.
std::span<const CommandRow> commandCatalogue() {
    return kCatalogue;
}
std::span<const CompanionRow> companionButtons() {
    return kCompanions;
}

// Compares the action names by content with qstrcmp, not by pointer, and returns the first row
// that matches both flag and action. Command18 with Capture gives "Command82"; an action with no
// row for that flag gives nullptr.
const char* companionOf(const char* action, CompanionFlag flag) {
    for (const CompanionRow& row : kCompanions) {
        if (row.flag == flag && qstrcmp(row.action, action) == 0) {
            return row.companion;
        }
    }
    return nullptr;
}

// The button must be in the catalogue. Q_ASSERT checks this only in builds where assertions are
// enabled. The caption returned is the untranslated marked source; callers translate it when they
// show it.
const char* captionOf(const char* button) {
    const CommandRow* row = findButton(QLatin1String(button));
    Q_ASSERT(row != nullptr);
    return row->caption;
}

// A linear search in table order that returns the first row whose button name matches. The pointer
// refers into the static table, so callers may keep it.
const CommandRow* findButton(const QString& button) {
    for (const CommandRow& row : kCatalogue) {
        if (button == QLatin1String(row.button)) {
            return &row;
        }
    }
    return nullptr;
}

// Pairs the text with the address box's display name, so a bad address is reported as
// "设备操作地址(Hex)" in the current language rather than as Text23.
AddressReading readDeviceAddress(QStringView text) {
    return readAddressField({text.toString(), fieldName("Text23")});
}

// Builds in one pass: typedRequest snapshots the controls and readTypedRequest parses that
// snapshot. Only the outcome decides whether the form's state changes.
BuildResult buildCommand(const CommandRow& row, const ControlText& text, FormState& state) {
    const RequestReading read = readTypedRequest(typedRequest(row, text, state));
    BuildResult result;
    // The command is copied for every outcome, so even a refused or stopped result names the row's
    // command.
    result.command = read.command;
    switch (read.outcome) {
    case RequestReading::Read:
        result.request = read.request;
        // The K1/K2 or LastChr flip is committed only here, once a request exists. A refused or
        // empty click therefore leaves the states as they were, and the next click sends the same
        // values again.
        toggle(row, state);
        break;
    case RequestReading::Refused:
        result.kind = BuildResult::Refused;
        // The reader reports which field failed as an index into the same three slots that
        // fieldControls built. Index 0 maps back to "Text23", 1 to the row's source and 2 to its
        // source2, and the panel highlights that control.
        result.problem = {QString::fromLatin1(fieldControls(row)[read.field]), read.problem};
        break;
    case RequestReading::Empty:
        // An empty box means there is nothing to send. No problem is filled in, so no field is
        // highlighted.
        result.kind = BuildResult::Stopped;
        break;
    case RequestReading::RegisterBaseOutOfRange:
        // Only the register base has its own range outcome. Problem stays empty here too, and the
        // caller tells the user from the kind alone.
        result.kind = BuildResult::OutOfRange;
        break;
    }
    return result;
}

} // namespace torvane
