// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ModbusCodes.h"

#include <QCoreApplication>

namespace torvane {

namespace {

// The last row of each table stands for a code it does not know.
constexpr std::array kModbusExceptions{
    FailureCode{Modbus::IllegalFunction, "illegal function",
                QT_TRANSLATE_NOOP("Workbench", "非法功能")},
    FailureCode{Modbus::IllegalDataAddress, "illegal data address",
                QT_TRANSLATE_NOOP("Workbench", "非法数据地址")},
    FailureCode{Modbus::IllegalDataValue, "illegal data value",
                QT_TRANSLATE_NOOP("Workbench", "非法数据值")},
    FailureCode{Modbus::ServerDeviceFailure, "server device failure",
                QT_TRANSLATE_NOOP("Workbench", "从站设备故障")},
    FailureCode{0, "unknown exception", QT_TRANSLATE_NOOP("Workbench", "未知异常")},
};

// The 0 in the last row only marks the unknown row; failureCode never matches it, so
// DriveError::None looks up as "unknown error".
constexpr std::array kDriveErrors{
    FailureCode{DriveError::DataLength, "reception time-out or wrong length",
                QT_TRANSLATE_NOOP("Workbench", "接收超时或长度错误")},
    FailureCode{DriveError::Checksum, "checksum error", QT_TRANSLATE_NOOP("Workbench", "校验错误")},
    FailureCode{DriveError::UnknownCommand, "the command does not exist",
                QT_TRANSLATE_NOOP("Workbench", "命令不存在")},
    FailureCode{DriveError::OutOfRange, "parameter out of range",
                QT_TRANSLATE_NOOP("Workbench", "参数超出范围")},
    FailureCode{DriveError::NoBroadcast, "the command does not support broadcast",
                QT_TRANSLATE_NOOP("Workbench", "该命令不支持广播")},
    FailureCode{0, "unknown error", QT_TRANSLATE_NOOP("Workbench", "未知错误")},
};

} // namespace

// A view of the static table, whose last row is the unknown one.
std::span<const FailureCode> modbusExceptions() {
    return kModbusExceptions;
}

std::span<const FailureCode> driveErrors() {
    return kDriveErrors;
}

// Searches every row but the last and falls back to that last row, so any unlisted code gets the
// unknown text. The table must hold at least that row, as both tables here do.
const FailureCode& failureCode(std::span<const FailureCode> table, int code) {
    for (const FailureCode& row : table.first(table.size() - 1)) {
        if (row.code == code) {
            return row;
        }
    }
    return table.back();
}

} // namespace torvane
