// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "tools/CommandFile.h"
#include "tools/CommandList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace torvane;

namespace {

// Lowers the largest file this process may write, as a full disk would; restored on exit.
class FileSizeLimit {
public:
    // Saves the old limit first so the destructor can restore it. SIGXFSZ is ignored because its
    // default action ends the process; with it ignored, a write past the limit fails instead, and
    // the save under test sees that failure.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        // Stays false if the kernel refuses the new limit; the test checks active() so it does not
        // pass without any limit in force.
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    // std::signal returns the handler that was set before, and the destructor puts it back.
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

class TestCommandFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and, for data-driven ones, before every row, so each row
    // gets an empty folder. This is why the fixtures below can be created again without clashing,
    // including the mkfifo calls, which fail if the pipe already exists.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void savedFileFormat();
    void roundTripDropsEmptyEntries();
    void lineEnds_data();
    void lineEnds();
    void unreadableFiles_data();
    void unreadableFiles();
    void linkToFileLoads();
    void fileExists();
    void emptyListRemovesOldFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveRefusesWhatIsNoFile_data();
    void saveRefusesWhatIsNoFile();
    void interruptedWriteKeepsOldFile();
    void filesKeepTheirLines_data();
    void filesKeepTheirLines();

private:
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCommandFile::savedFileFormat() {
    const QString file = path("format.txt");
    const QStringList entries{"01 20 00 39 C0 ", "", "Delay:300", "中文"};
    // An empty string means the save succeeded; any other value is the problem text shown to the
    // user.
    QCOMPARE(SaveCommandFile(file, entries), QString());
    // GBK: 中 = D6 D0, 文 = CE C4.
    QCOMPARE(readAll(file), QByteArray("01 20 00 39 C0 \r\nDelay:300\r\n\xD6\xD0\xCE\xC4\r\n"));
}

void TestCommandFile::roundTripDropsEmptyEntries() {
    const QString file = path("roundtrip.txt");
    // Empty entries are dropped wherever they stand, and the loaded text joins the remaining
    // entries with CR LF, ending with one.
    QCOMPARE(SaveCommandFile(file, {"", "01 36 00 37 A0 ", "", "GoIdx:0", "发字符串", ""}),
             QString());
    const LoadedCommandFile loaded = LoadCommandFile(file);
    QCOMPARE(loaded.problem, QString());
    QCOMPARE(loaded.entries, (QStringList{"01 36 00 37 A0 ", "GoIdx:0", "发字符串"}));
    QCOMPARE(loaded.text, QStringLiteral("01 36 00 37 A0 \r\nGoIdx:0\r\n发字符串\r\n"));
}

void TestCommandFile::lineEnds_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");
    // Loading ends a line at CR LF, at a lone LF or at a lone CR, so every row yields the same
    // entries whatever editor wrote the file.
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
    QTest::newRow("LF only, as Linux editors write")
        << QByteArray("A\nB\n") << QStringList{"A", "B"};
    QTest::newRow("CR only") << QByteArray("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("mixed") << QByteArray("A\nB\r\nC\rD") << QStringList{"A", "B", "C", "D"};
    QTest::newRow("last line without ending") << QByteArray("A\r\nB") << QStringList{"A", "B"};
    // On load, empty lines stay as entries; only saving drops them.
    QTest::newRow("empty lines are entries")
        << QByteArray("A\r\n\r\nB\n\nC") << QStringList{"A", "", "B", "", "C"};
    // LF followed by CR is not one ending: "A\n\rB" splits at LF and then at CR, leaving an empty
    // entry between A and B.
    QTest::newRow("LF CR is two endings") << QByteArray("A\n\rB") << QStringList{"A", "", "B"};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("GBK text") << QByteArray("\xD6\xD0\xCE\xC4\r\n") << QStringList{"中文"};
}

void TestCommandFile::lineEnds() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    const QString file = path("lines.txt");
    QVERIFY(writeAll(file, content));
    const LoadedCommandFile loaded = LoadCommandFile(file);
    QCOMPARE(loaded.problem, QString());
    QCOMPARE(loaded.entries, entries);
    // The text is rebuilt with CR LF endings whatever the file used: "A\nB\r\nC\rD" comes back as
    // "A\r\nB\r\nC\r\nD\r\n". An empty file gives empty text, not a lone CR LF.
    QCOMPARE(loaded.text, entries.isEmpty() ? QString() : entries.join("\r\n") + "\r\n");
}

void TestCommandFile::unreadableFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    // An empty path loads nothing and gives no problem text at all.
    QTest::newRow("empty path") << QString() << QString();
    QTest::newRow("missing file") << "missing.txt"
                                  << "文件不存在";
    QTest::newRow("folder") << "folder"
                            << "这是一个文件夹";
    // The fixture is 4 MiB plus one byte, so it checks only that a file just over that size is
    // refused.
    QTest::newRow("too large") << "large.txt"
                               << "大于4 MB";
    // Opening a pipe waits for a writer: a hang here is this test's failure.
    QTest::newRow("pipe") << "pipe.txt"
                          << "不是普通文件";
    // A link to a pipe is judged by what it points at, so it is refused like the pipe itself.
    QTest::newRow("link to a pipe") << "pipe-link.txt"
                                    << "不是普通文件";
    QTest::newRow("device") << "/dev/null"
                            << "不是普通文件";
}

void TestCommandFile::unreadableFiles() {
    QFETCH(QString, name);
    QFETCH(QString, cause);
    // Every fixture is made for every row, so each row's name has something to refer to in the
    // fresh folder.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder")));
    QVERIFY(writeAll(path("large.txt"), QByteArray(4 * 1024 * 1024 + 1, 'A')));
    QCOMPARE(::mkfifo(qPrintable(path("pipe.txt")), 0600), 0);
    QVERIFY(QFile::link(path("pipe.txt"), path("pipe-link.txt")));
    // The empty row keeps its empty path rather than turning into the folder's path. "/dev/null"
    // passes through filePath unchanged because it is absolute.
    const LoadedCommandFile loaded =
        LoadCommandFile(name.isEmpty() ? QString() : QDir(m_dir->path()).filePath(name));
    QVERIFY(loaded.entries.isEmpty());
    QCOMPARE(loaded.text, QString());
    // An empty cause requires that no problem is reported.
    QVERIFY2(cause.isEmpty() ? loaded.problem.isEmpty() : loaded.problem.contains(cause),
             qPrintable(loaded.problem));
}

// A link to a regular file loads as the file does, which sets it apart from the link to a pipe
// above.
void TestCommandFile::linkToFileLoads() {
    QVERIFY(writeAll(path("list.txt"), "A\r\n"));
    QVERIFY(QFile::link(path("list.txt"), path("link.txt")));
    const LoadedCommandFile loaded = LoadCommandFile(path("link.txt"));
    QCOMPARE(loaded.problem, QString());
    QCOMPARE(loaded.entries, QStringList{"A"});
}

void TestCommandFile::fileExists() {
    QVERIFY(writeAll(path("there.txt"), "A\r\n"));
    QVERIFY(FileExists(path("there.txt")));
    // A folder counts as existing, so FileExists is not only about regular files.
    QVERIFY(FileExists(m_dir->path()));
    QVERIFY(!FileExists(path("not-there.txt")));
    QVERIFY(!FileExists(QString()));
}

void TestCommandFile::emptyListRemovesOldFile() {
    const QString file = path("old.txt");
    QVERIFY(writeAll(file, "OLD\r\n"));
    // A list that is empty, or holds only empty entries, is saved by removing the file. Saving
    // again when nothing is there also succeeds.
    QCOMPARE(SaveCommandFile(file, {"", ""}), QString());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(SaveCommandFile(file, {}), QString());
    QVERIFY(!QFile::exists(file));
}

void TestCommandFile::failedSaveKeepsOldFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::newRow("folder missing") << "no-such-folder/list.txt"
                                    << "所在的文件夹不存在";
    QTest::newRow("target is a folder") << "folder"
                                        << "这是一个文件夹";
}

void TestCommandFile::failedSaveKeepsOldFile() {
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder")));
    // A file inside the folder shows that a refused save onto the folder leaves what the folder
    // holds untouched.
    QVERIFY(writeAll(path("folder/inside.txt"), "KEEP\r\n"));
    const QString target = m_dir->filePath(name);
    const QString problem = SaveCommandFile(target, {"01 "});
    QVERIFY2(problem.contains(cause), qPrintable(problem));
    // There was no file to keep.
    QVERIFY2(!problem.contains(QStringLiteral("原文件")), qPrintable(problem));
    QCOMPARE(readAll(path("folder/inside.txt")), QByteArray("KEEP\r\n"));
    QVERIFY(!QFileInfo(target).isFile());
    // Only top-level files are listed, and the folder does not count, so this proves the failed
    // save left no stray file behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestCommandFile::saveRefusesWhatIsNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("hadFile");
    // /proc/version exists but cannot be written, so the problem also says the old file was left
    // unchanged.
    QTest::newRow("read-only system file") << "/proc/version"
                                           << "没有写入权限" << true;
    // The pipe has no content to keep, so that phrase must be absent.
    QTest::newRow("pipe") << "pipe.txt"
                          << "不是普通文件" << false;
}

void TestCommandFile::saveRefusesWhatIsNoFile() {
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QFETCH(bool, hadFile);
    QCOMPARE(::mkfifo(qPrintable(path("pipe.txt")), 0600), 0);
    const QString target = QDir(m_dir->path()).filePath(name);
    const QString problem = SaveCommandFile(target, {"01 "});
    QVERIFY2(problem.contains(cause), qPrintable(problem));
    QCOMPARE(problem.contains(QStringLiteral("原文件未改动")), hadFile);
    struct stat info {};
    // The pipe must still be a pipe afterwards; a regular file must not have replaced it.
    QCOMPARE(::stat(qPrintable(path("pipe.txt")), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

void TestCommandFile::interruptedWriteKeepsOldFile() {
    const QString file = path("old.txt");
    const QByteArray old("01 20 00 39 C0 \r\nDelay:300\r\n");
    QVERIFY(writeAll(file, old));
    // Each entry is 27 characters plus CR LF, 29 bytes, so 500 entries make 14500 bytes, far
    // beyond the 1024-byte limit set below.
    const QStringList entries(500, QStringLiteral("01 10 04 00 00 01 F4 00 00 "));
    QString problem;
    QString newFileProblem;
    {
        // The limit lives only inside this block, so the final save runs with the normal limit
        // back in place.
        FileSizeLimit limit(1024);
        QVERIFY(limit.active());
        problem = SaveCommandFile(file, entries);
        // A save to a name that did not exist fails the same way but must not claim an old file
        // was kept.
        newFileProblem = SaveCommandFile(path("new.txt"), entries);
    }
    QVERIFY2(problem.contains(QStringLiteral("文件超出系统允许的大小，原文件未改动")),
             qPrintable(problem));
    QVERIFY2(newFileProblem.contains(QStringLiteral("文件超出系统允许的大小")),
             qPrintable(newFileProblem));
    QVERIFY2(!newFileProblem.contains(QStringLiteral("原文件")), qPrintable(newFileProblem));
    // The old content survives byte for byte, so the save never truncated or overwrote the file
    // while it was writing.
    QCOMPARE(readAll(file), old);
    // Only old.txt remains, so neither the failed new.txt nor any partial temporary file was left
    // in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"old.txt"});
    // With room to write, the same save replaces the file as a whole.
    QCOMPARE(SaveCommandFile(file, entries), QString());
    // 500 × 29 = 14500 bytes: all of the entries were written, each with its CR LF.
    QCOMPARE(readAll(file).size(), qsizetype(500 * 29));
}

void TestCommandFile::filesKeepTheirLines_data() {
    QTest::addColumn<QByteArray>("content");
    // How many entries the classifier should find to be expectations.
    QTest::addColumn<int>("expectations");

    // Files written before expectations existed, as the other tests of lists write them.
    QTest::newRow("recorded frames, delay, GBK text")
        << QByteArray("01 20 00 39 C0 \r\nDelay:300\r\n\xD6\xD0\xCE\xC4\r\n") << 0;
    QTest::newRow("jump and typed text")
        << QByteArray("01 36 00 37 A0 \r\nGoIdx:0\r\n\xB7\xA2\xD7\xD6\xB7\xFB\xB4\xAE\r\n") << 0;
    QTest::newRow("kept list with commas and quotes")
        << QByteArray("01 36 00 37 A0 \r\nDelay:400\r\na,b\r\n\"q\"\r\nGoIdx:0\r\n") << 0;
    QTest::newRow("command line run with a jump outside")
        << QByteArray("01 20 00 39 C0\r\nGoIdx:-3\r\n") << 0;
    // Neither a lower-case "expect:" nor one missing its colon is taken for an expectation.
    QTest::newRow("lines that only look like expectations")
        << QByteArray("expect:ok\r\nExpect ok\r\nExpec\r\n") << 0;
    // Expectations stay lines of their own and are written back as they were.
    QTest::newRow("expectations after requests")
        << QByteArray("01 26 00 \r\nExpect:query_start_speed=1000\r\nDelay:50\r\n"
                      "01 37 00 \r\nExpect:query_absolute_position in 9990..10010\r\n"
                      "01 20 00 \r\nExpect:ok\r\n00 3C 00 \r\nExpect:timeout\r\n")
        << 4;
    // An expectation whose condition cannot be read is still classified as one and kept as a line.
    QTest::newRow("unreadable expectation is kept")
        << QByteArray("01 26 00 \r\nExpect:fast\r\n") << 1;
}

void TestCommandFile::filesKeepTheirLines() {
    QFETCH(QByteArray, content);
    QFETCH(int, expectations);
    const QString file = path("list.txt");
    QVERIFY(writeAll(file, content));
    const LoadedCommandFile loaded = LoadCommandFile(file);
    QCOMPARE(loaded.problem, QString());
    // Every row ends each of its lines with CR LF and has no empty lines, so the CR LF count
    // equals the number of entries.
    QCOMPARE(loaded.entries.size(), content.count("\r\n"));
    int seen = 0;
    for (const QString& entry : loaded.entries) {
        seen += classifyEntry(entry) == EntryKind::Expect ? 1 : 0;
    }
    QCOMPARE(seen, expectations);
    const QString copy = path("copy.txt");
    QCOMPARE(SaveCommandFile(copy, loaded.entries), QString());
    // Saving the loaded entries must give back the original bytes, GBK text and expectation lines
    // included.
    QCOMPARE(readAll(copy), content);
}

// Builds the test without a GUI application, since only files are involved.
QTEST_GUILESS_MAIN(TestCommandFile)
#include "tst_commandfile.moc"
