// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReplyTargets.h"

#include "ui/panels/Catalogue.h"

#include <array>
#include <utility>
#include <vector>

namespace torvane {

namespace {

// Boxes for replies no button of the window asks for (a command list or a typed frame does).
constexpr std::array kUnaskedQuantities{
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
    // The box of the button whose command's reply shows the quantity; gathered once, as
    // replies come up to a thousand times a second.
    static const std::vector<std::pair<Quantity, const char*>> boxes = [] {
        std::vector<std::pair<Quantity, const char*>> found;
        for (const CommandRow& row : commandCatalogue()) {
            const DriverCommand* command = findDriverCommand(row.code);
            if (row.result != nullptr && command != nullptr && command->shows != Quantity::None) {
                found.emplace_back(command->shows, row.result);
            }
        }
        found.insert(found.end(), kUnaskedQuantities.begin(), kUnaskedQuantities.end());
        return found;
    }();
    return lookUp(boxes, quantity);
}

const char* controlShowing(Indicator indicator) {
    return lookUp(kIndicatorLamps, indicator);
}

} // namespace torvane
