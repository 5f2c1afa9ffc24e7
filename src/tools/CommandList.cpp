// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CommandList.h"

#include "link/TextParsing.h"
#include "tools/ListExpectation.h"

#include <cmath>
#include <limits>

namespace torvane {

namespace {

// Used when the entry is empty or the position is outside the list: the run keeps ticking once a
// second without sending anything.
constexpr int kIdleInterval = 1000;
// Ceiling for a typed gap and for the interval a Delay entry may set; a delay above it is stepped
// over and leaves the default gap in place.
constexpr qint64 kMaxInterval = 65535;
constexpr double kMinDelay = 50;
constexpr double kMaxDelay = 60000;
// Numbers beyond 2^53 are no longer whole in a double; no delay or index comes near them.
constexpr qint64 kLargestWhole = qint64(1) << 53;

// Six characters means the five-letter tag plus one more; the sixth character is not checked, so
// "Delay:100" and "Delay 100" both count, while a bare "Delay" does not.
bool startsWithTag(QStringView entry, QStringView tag) {
    return entry.size() >= 6 && entry.startsWith(tag, Qt::CaseSensitive);
}

} // namespace

// Case-sensitive and checked in this order, so "delay:100" or an entry with a leading blank falls
// through to Hex.
EntryKind classifyEntry(QStringView entry) {
    if (entry.isEmpty()) {
        return EntryKind::Empty;
    }
    if (startsWithTag(entry, u"Delay")) {
        return EntryKind::Delay;
    }
    if (startsWithTag(entry, u"GoIdx")) {
        return EntryKind::Jump;
    }
    if (isExpectationEntry(entry)) {
        return EntryKind::Expect;
    }
    return EntryKind::Hex;
}

// The first six characters (tag and separator) are skipped; a shorter entry leaves an empty view
// to parse.
std::optional<qint64> entryNumber(QStringView entry) {
    return roundToRange(ParseNumberText(entry.mid(qMin<qsizetype>(6, entry.size()))),
                        -kLargestWhole, kLargestWhole);
}

// For example "250" gives 250, while "2.5", "0" and "70000" give nothing.
std::optional<int> gapFromText(QStringView text) {
    const double value = ParseNumberText(text);
    if (!std::isfinite(value) || value != std::floor(value) || value < 1 ||
        value > double(kMaxInterval)) {
        return std::nullopt;
    }
    return int(value);
}

// For example "70000" gives "60000", "10" gives "50", and "500", "50" or "60000" may stay as
// typed.
std::optional<QString> limitDelayText(QStringView text) {
    const double value = ParseNumberText(text);
    if (value > kMaxDelay) {
        return QStringLiteral("60000");
    }
    if (value < kMinDelay) {
        return QStringLiteral("50");
    }
    return std::nullopt;
}

// "Delay:" alone is six characters, so the result is read as a Delay entry whatever the text is.
QString delayEntry(const QString& delayText) {
    return QStringLiteral("Delay:") + delayText;
}

ListStep stepCommandList(qsizetype count, const std::function<QString(qsizetype)>& entryAt,
                         qint16 index, int gap) {
    // The default step sends nothing, keeps the position and idles; it is returned unchanged for
    // an empty or out-of-range entry, so the run stays where it is.
    ListStep step{QByteArray(), index, kIdleInterval};
    const QString entry = index >= 0 && index < count ? entryAt(index) : QString();
    const EntryKind kind = classifyEntry(entry);
    if (kind == EntryKind::Empty) {
        return step;
    }
    // Only a Hex entry sends; a Delay, Jump or Expect entry at the position sends nothing but
    // still waits the gap and advances.
    if (kind == EntryKind::Hex) {
        step.frame = HexTextToBytes(entry);
    }
    step.interval = gap;

    qint64 next = index;
    // With [A, Expect:ok, Delay:200, B] at index 0, next moves to 1, the look-ahead finds
    // Delay:200 at 2, and the run lands on B at 3 after 200 ms.
    if (kind == EntryKind::Hex) {
        while (next < count - 1 && classifyEntry(entryAt(next + 1)) == EntryKind::Expect) {
            ++next;
        }
    }
    if (next < count - 1) {
        const QString ahead = entryAt(next + 1);
        switch (classifyEntry(ahead)) {
        case EntryKind::Delay: {
            const std::optional<qint64> delay = entryNumber(ahead);
            // A delay outside 0..65535 is stepped over without changing the gap; Delay:0 sets
            // interval 0, which stops the ticks.
            if (delay && *delay >= 0 && *delay <= kMaxInterval) {
                step.interval = int(*delay);
            }
            ++next;
            break;
        }
        case EntryKind::Jump: {
            // A target that cannot be held as a position is ignored like one past the end.
            const std::optional<qint64> target = entryNumber(ahead);
            // A target equal to count, or a negative one, lands outside the list, where the next
            // tick idles.
            if (target && *target <= count && *target >= std::numeric_limits<qint16>::min() &&
                *target <= std::numeric_limits<qint16>::max()) {
                step.nextIndex = qint16(*target);
                // Returning here skips the increment and the wrap below.
                return step;
            }
            // A rejected jump is not stepped over: the increment below lands on the Jump line,
            // which the next tick processes as a non-sending entry.
            break;
        }
        case EntryKind::Empty:
        case EntryKind::Hex:
        case EntryKind::Expect:
            break;
        }
    }
    ++next;
    // The position is 16-bit: a list longer than that starts over where the position ends.
    if (next >= count || next > std::numeric_limits<qint16>::max()) {
        next = 0;
    }
    step.nextIndex = qint16(next);
    return step;
}

} // namespace torvane
