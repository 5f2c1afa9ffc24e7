// SPDX-License-Identifier: GPL-3.0-or-later
// The command file loader: any file content gives lines without line ends, and saving what
// was loaded and loading it again gives back every non-empty line (as far as GBK can carry
// it), with nothing split, merged or reordered. Every line that reads as an expectation is
// one exactly when it starts like one, and a readable one writes back to a line that reads the
// same.
#include "FuzzCheck.h"
#include "link/CodePage.h"
#include "tools/CommandFile.h"
#include "tools/ListExpectation.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

using namespace torvane;

namespace {

QTemporaryDir* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saving syncs the file to disk; in memory that costs nothing and the runs stay quick.
    const QString shm = QStringLiteral("/dev/shm");
    folder = QFileInfo(shm).isWritable() ? new QTemporaryDir(shm + QStringLiteral("/fuzz-XXXXXX"))
                                         : new QTemporaryDir;
    // libFuzzer ends its runs with exit(), so the folder goes with the process.
    std::atexit([] { delete folder; });
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString typed = folder->filePath(QStringLiteral("typed.txt"));
    const QString saved = folder->filePath(QStringLiteral("saved.txt"));
    {
        QFile file(typed);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    const LoadedCommandFile loaded = LoadCommandFile(typed);
    FUZZ_CHECK(loaded.problem.isEmpty());
    QString text;
    QStringList kept;
    for (const QString& entry : loaded.entries) {
        FUZZ_CHECK(!entry.contains(u'\r') && !entry.contains(u'\n'));
        const std::optional<ReadExpectation> read = readExpectation(entry);
        FUZZ_CHECK(read.has_value() == isExpectationEntry(entry));
        if (read && read->expectation) {
            const auto again = readExpectation(expectationEntry(*read->expectation));
            FUZZ_CHECK(again && again->expectation == read->expectation);
        }
        text += entry + QStringLiteral("\r\n");
        if (!entry.isEmpty()) {
            kept << entry;
        }
    }
    FUZZ_CHECK(loaded.text == text);
    // What GBK cannot carry comes back as "?"; one conversion for all lines keeps runs quick.
    const QStringList expected =
        kept.isEmpty() ? QStringList() : fromCodePage(toCodePage(kept.join(u'\n'))).split(u'\n');

    FUZZ_CHECK(SaveCommandFile(saved, loaded.entries).isEmpty());
    if (expected.isEmpty()) {
        FUZZ_CHECK(!FileExists(saved));
        return 0;
    }
    const LoadedCommandFile again = LoadCommandFile(saved);
    FUZZ_CHECK(again.problem.isEmpty());
    FUZZ_CHECK(again.entries == expected);
    return 0;
}
