// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CommandFile.h"

#include "link/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

// A command file is a few hundred lines; anything this large is not one.
constexpr qint64 kLargestCommandFile = 4 * 1024 * 1024;

QString nativeName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

enum class Cause {
    Folder,
    NotRegularFile,
    Missing,
    FolderMissing,
    NoReadPermission,
    NoWritePermission,
    ReadOnlyDisk,
    DiskFull,
    FileTooLarge,
    Other,
};

// What went wrong, in the user's terms, and what to do about it.
QString causeText(Cause cause) {
    switch (cause) {
    case Cause::Folder:
        return QCoreApplication::translate("Workbench", "这是一个文件夹，请选择文件");
    case Cause::NotRegularFile:
        return QCoreApplication::translate(
            "Workbench", "这不是普通文件（而是设备、管道或套接字），请选择普通文本文件");
    case Cause::Missing:
        return QCoreApplication::translate("Workbench", "文件不存在");
    case Cause::FolderMissing:
        return QCoreApplication::translate("Workbench", "所在的文件夹不存在");
    case Cause::NoReadPermission:
        return QCoreApplication::translate("Workbench", "没有读取权限");
    case Cause::NoWritePermission:
        return QCoreApplication::translate("Workbench", "没有写入权限，请另选保存位置");
    case Cause::ReadOnlyDisk:
        return QCoreApplication::translate("Workbench", "磁盘是只读的，请另选保存位置");
    case Cause::DiskFull:
        return QCoreApplication::translate("Workbench", "磁盘已满，请腾出空间或另选保存位置");
    case Cause::FileTooLarge:
        return QCoreApplication::translate("Workbench", "文件超出系统允许的大小");
    case Cause::Other:
        break;
    }
    return QCoreApplication::translate("Workbench", "系统错误");
}

Cause causeOf(int error, bool writing) {
    switch (error) {
    case EISDIR:
        return Cause::Folder;
    case ENOENT:
        // Saving creates a file next to the target: a folder that exists but refuses new
        // files (as /proc does) answers "not found".
        return writing ? Cause::NoWritePermission : Cause::Missing;
    case ENOTDIR:
        return Cause::FolderMissing;
    case EACCES:
    case EPERM:
        return writing ? Cause::NoWritePermission : Cause::NoReadPermission;
    case EROFS:
        return Cause::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EFBIG:
        return Cause::FileTooLarge;
    default:
        return Cause::Other;
    }
}

// The cause of a failed call from its errno; the system's own text only when no cause fits.
QString failureText(int error, bool writing) {
    const Cause cause = causeOf(error, writing);
    if (cause == Cause::Other && error != 0) {
        return QCoreApplication::translate("Workbench", "系统错误（%1）")
            .arg(qt_error_string(error));
    }
    return causeText(cause);
}

// Why a file found by stat (links followed) is no command file. Devices and pipes are refused
// before they are opened: opening a pipe would block the window until something writes to it.
std::optional<Cause> notAFile(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return Cause::Folder;
    }
    if (!S_ISREG(info.st_mode)) {
        return Cause::NotRegularFile;
    }
    return std::nullopt;
}

} // namespace

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

LoadedCommandFile LoadCommandFile(const QString& path) {
    LoadedCommandFile loaded;
    if (path.isEmpty()) {
        return loaded;
    }
    const auto refuse = [&](const QString& why) {
        loaded.problem = QCoreApplication::translate("Workbench", "无法读取命令文件 %1：%2")
                             .arg(nativeName(path), why);
        return loaded;
    };
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0) {
        return refuse(failureText(errno, false));
    }
    if (const auto cause = notAFile(info)) {
        return refuse(causeText(*cause));
    }
    // Non-blocking, and checked again once open, in case a pipe took the file's place.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return refuse(failureText(errno, false));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(causeText(Cause::NotRegularFile));
    }
    QFile file;
    // The file owns and closes the descriptor.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return refuse(causeText(Cause::Other));
    }
    if (file.size() > kLargestCommandFile) {
        loaded.problem = QCoreApplication::translate("Workbench", "%1 不是命令文件：大于4 MB")
                             .arg(nativeName(path));
        return loaded;
    }
    errno = 0;
    // Reading the cap at once would set aside 4 MB for every load; a file that grew since its
    // size was taken is read on up to the cap.
    QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() > file.size()) {
        bytes += file.read(kLargestCommandFile + 1 - bytes.size());
    }
    if (file.error() != QFileDevice::NoError || bytes.size() > kLargestCommandFile) {
        return refuse(failureText(errno, false));
    }
    // CR and LF never occur inside a GBK double-byte character, so lines split after decoding.
    const QString content = fromCodePage(bytes);
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != u'\r' && content[end] != u'\n') {
            ++end;
        }
        loaded.entries << content.mid(start, end - start);
        if (end < content.size() && content[end] == u'\r' && end + 1 < content.size() &&
            content[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    for (const QString& entry : std::as_const(loaded.entries)) {
        loaded.text += entry + QStringLiteral("\r\n");
    }
    return loaded;
}

bool SaveTextFile(QIODevice& file, QStringView line) {
    if (line.isEmpty()) {
        return false;
    }
    const QByteArray bytes = toCodePage(line) + "\r\n";
    return file.write(bytes) == bytes.size();
}

QString SaveCommandFile(const QString& path, const QStringList& entries) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    const bool existed = ::stat(encoded.constData(), &info) == 0;
    const int statError = existed ? 0 : errno;
    const bool hadFile = existed && S_ISREG(info.st_mode);
    const auto refuse = [&](const QString& why) {
        return (hadFile ? QCoreApplication::translate("Workbench",
                                                      "命令文件未保存 %1：%2，原文件未改动")
                        : QCoreApplication::translate("Workbench", "命令文件未保存 %1：%2"))
            .arg(nativeName(path), why);
    };
    if (existed) {
        if (const auto cause = notAFile(info)) {
            return refuse(causeText(*cause));
        }
        if (::access(encoded.constData(), W_OK) != 0) {
            return refuse(failureText(errno, true));
        }
    } else if (statError != ENOENT) {
        return refuse(failureText(statError, true));
    } else if (!QFileInfo(path).absoluteDir().exists()) {
        return refuse(causeText(Cause::FolderMissing));
    }
    const bool nothingToWrite =
        std::all_of(entries.begin(), entries.end(), [](const QString& e) { return e.isEmpty(); });
    if (nothingToWrite) {
        if (existed && ::unlink(encoded.constData()) != 0) {
            return QCoreApplication::translate("Workbench", "无法删除文件 %1：%2")
                .arg(nativeName(path), failureText(errno, true));
        }
        return {};
    }
    QSaveFile file(path);
    // Unbuffered, so that a failing write shows at that write and not in a flush at commit,
    // where this Qt version does not always report it.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return refuse(failureText(errno, true));
    }
    for (const QString& entry : entries) {
        errno = 0;
        if (!entry.isEmpty() && !SaveTextFile(file, entry)) {
            // The unfinished copy is discarded; an old file is left as it was.
            return refuse(failureText(errno, true));
        }
    }
    errno = 0;
    if (!file.commit()) {
        return refuse(failureText(errno, true));
    }
    return {};
}

} // namespace torvane
