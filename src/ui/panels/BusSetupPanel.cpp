// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"
#include "ui/panels/PanelParts.h"
#include "ui/panels/Panels.h"
#include "ui/widgets/Widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace torvane {

namespace {

// A control at its documented place (1 pixel = 15 twips) and size.
struct Placed {
    QPointer<QWidget> widget;
    int left;
    int top;
    int width;
    int height;
};

constexpr int kGap = 2;
constexpr int kCaptionPadding = 12;

// The panel keeps its controls at fixed places. A caption wider than its place (another
// language) widens its control and moves the rest of its row to the right, and the frame
// grows with the widest row; a font taller than the places (CJK fonts are) makes its row
// taller and moves the rows below down. Captions that fit leave every control where it was.
void placeRows(QGroupBox& frame, const std::vector<std::vector<Placed>>& rows) {
    int right = 0;
    int bottom = 0;
    int shift = 0;
    for (const std::vector<Placed>& row : rows) {
        int rowEnd = 0;
        int growth = 0;
        for (const Placed& p : row) {
            if (!p.widget) {
                continue;
            }
            int width = p.width;
            if (auto* button = qobject_cast<QPushButton*>(p.widget.data())) {
                width = std::max(width, button->fontMetrics().horizontalAdvance(button->text()) +
                                            kCaptionPadding);
            } else if (auto* label = qobject_cast<QLabel*>(p.widget.data())) {
                width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()));
            }
            const int height = std::max(p.height, p.widget->minimumSizeHint().height());
            const int left = std::max(p.left / 15, rowEnd == 0 ? 0 : rowEnd + kGap);
            p.widget->setGeometry(left, p.top / 15 + shift, width, height);
            rowEnd = left + width;
            growth = std::max(growth, height - p.height);
            bottom = std::max(bottom, p.top / 15 + shift + height);
        }
        right = std::max(right, rowEnd);
        shift += growth;
    }
    frame.setMinimumSize(std::max(212, right + 8), std::max(106, bottom + 4));
}

} // namespace

void buildBusSetupPanel(QGroupBox& frame) {
    auto* queryAddress = commandButton("Command13", &frame);
    auto* handshake = commandButton("Command12", &frame);
    auto* queryBaud = commandButton("Command15", &frame);

    auto* newAddress = makeLabel(QStringLiteral("Label12"), QStringLiteral("New Addr:"), &frame);
    auto* text7 = makeEdit(QStringLiteral("Text7"), QString(), &frame);
    labelFor(newAddress, text7);
    auto* setAddress = commandButton("Command14", &frame);

    auto* bitrate = makeLabel(QStringLiteral("Label13"), QStringLiteral("Bitrate:"), &frame);
    auto* combo6 =
        makeCombo(QStringLiteral("Combo6"),
                  {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                   QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                   QStringLiteral("56000"), QStringLiteral("57600")},
                  QStringLiteral("9600"), &frame);
    labelFor(bitrate, combo6);
    auto* setBaud = commandButton("Command16", &frame);

    const std::vector<std::vector<Placed>> rows{
        {{queryAddress, 225, 270, 54, 24},
         {handshake, 1065, 270, 54, 24},
         {queryBaud, 1905, 270, 68, 24}},
        {{newAddress, 240, 780, 62, 18},
         {text7, 1200, 735, 52, 22},
         {setAddress, 2055, 675, 68, 24}},
        {{bitrate, 255, 1185, 46, 18}, {combo6, 975, 1125, 68, 22}, {setBaud, 2055, 1110, 68, 24}},
    };
    // Bound to the last control made, so every caption is in the new language when it runs.
    bindText(setBaud, [&frame, rows] { placeRows(frame, rows); });
}

} // namespace torvane
