// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReplyTargets.h"

#include <array>
#include <utility>

namespace torvane {

namespace {

constexpr std::array kQuantityControls{
    std::pair{Quantity::StartSpeed, "Text27"},
    std::pair{Quantity::MaxSpeed, "Text26"},
    std::pair{Quantity::EndSpeed, "Text25"},
    std::pair{Quantity::Acceleration, "Text24"},
    std::pair{Quantity::Deceleration, "Text6"},
    std::pair{Quantity::HomingSpeed, "Text28"},
    std::pair{Quantity::Speed, "Text17"},
    std::pair{Quantity::AbsolutePosition, "Text18"},
    std::pair{Quantity::RelativePosition, "Text19"},
    std::pair{Quantity::MotionState, "Label15"},
    std::pair{Quantity::StoredIoCommand, "Text31"},
    std::pair{Quantity::ClosedLoopAbsolute, "Text37"},
    std::pair{Quantity::ClosedLoopRelative, "Text38"},
    std::pair{Quantity::GearNumerator, "Text4"},
    std::pair{Quantity::GearDenominator, "Text39"},
    std::pair{Quantity::ClosedLoopError, "Text40"},
};

constexpr std::array kIndicatorLamps{
    std::pair{Indicator::Moving, "Shape1"},     std::pair{Indicator::LeftLimit, "Shape2"},
    std::pair{Indicator::ZeroSwitch, "Shape3"}, std::pair{Indicator::RightLimit, "Shape4"},
    std::pair{Indicator::Input1, "Shape5"},     std::pair{Indicator::Input2, "Shape6"},
    std::pair{Indicator::Input3, "Shape7"},     std::pair{Indicator::Input4, "Shape8"},
    std::pair{Indicator::Input5, "Shape9"},
};

template <typename Table, typename Key> const char* lookUp(const Table& table, Key key) {
    for (const auto& [entry, control] : table) {
        if (entry == key) {
            return control;
        }
    }
    return nullptr;
}

} // namespace

const char* controlShowing(Quantity quantity) {
    return lookUp(kQuantityControls, quantity);
}

const char* controlShowing(Indicator indicator) {
    return lookUp(kIndicatorLamps, indicator);
}

} // namespace torvane
