// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DeviceWatcher.h"

#include "serial/DirectoryDeviceWatcher.h"
#include "serial/UdevDeviceWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace torvane {

namespace {

// Entries coming and going; not their times or modes, which the open port's own traffic
// and every terminal's use touch.
constexpr uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF;

// The key of a folder's filter for one name.
QString nameKey(const QFileInfo& path) {
    return QStringLiteral("name:") + path.fileName();
}

} // namespace

DeviceWatcher::DeviceWatcher(QObject* parent) : QObject(parent) {
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstMs);
    connect(&m_burst, &QTimer::timeout, this, &DeviceWatcher::devicesChanged);
}

DeviceWatcher::~DeviceWatcher() {
    delete m_notifier;
    if (m_inotify >= 0) {
        ::close(m_inotify);
    }
}

void DeviceWatcher::watchName(const QString& path) {
    watchOneName(path);
    // The device a link leads to may go and come back (another's terminal under the number)
    // while the link stays.
    if (const QString target = QFileInfo(path).symLinkTarget(); !target.isEmpty()) {
        watchOneName(target);
    }
}

void DeviceWatcher::watchOneName(const QString& path) {
    if (!watchNode(path)) {
        watchNameInFolder(path);
    }
}

bool DeviceWatcher::watchNode(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISCHR(status.st_mode) ||
        !openInotify()) {
        return false;
    }
    const int watch =
        inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), IN_DELETE_SELF);
    if (watch < 0) {
        return false;
    }
    m_nodes.insert(watch, path);
    // Back after a loss: its folder's churn need not be followed any more.
    const QFileInfo info(path);
    for (auto folder = m_folders.begin(); folder != m_folders.end(); ++folder) {
        if (folder->dir == info.absolutePath() && folder->filters.remove(nameKey(info)) > 0 &&
            folder->filters.isEmpty()) {
            inotify_rm_watch(m_inotify, folder.key());
            m_folders.erase(folder);
            break;
        }
    }
    return true;
}

void DeviceWatcher::watchNameInFolder(const QString& path) {
    const QFileInfo info(path);
    watchEntries(info.absolutePath(), nameKey(info),
                 [name = info.fileName()](const QString& entry) { return entry == name; });
}

bool DeviceWatcher::openInotify() {
    if (m_inotify < 0) {
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0) {
            return false;
        }
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DeviceWatcher::onReadable);
    }
    return true;
}

void DeviceWatcher::noteChange() {
    // Not restarted by later changes: a steady stream still gets its answer.
    if (!m_burst.isActive()) {
        m_burst.start();
    }
}

void DeviceWatcher::folderGone(const QString&) {}

bool DeviceWatcher::watchEntries(const QString& dir, const QString& key, NameFilter counts) {
    if (!openInotify()) {
        return false;
    }
    const int watch =
        inotify_add_watch(m_inotify, QFile::encodeName(dir).constData(), kEntryEvents | IN_ONLYDIR);
    if (watch < 0) {
        return false;
    }
    Folder& folder = m_folders[watch];
    folder.dir = dir;
    folder.filters.insert(key, std::move(counts));
    return true;
}

void DeviceWatcher::onReadable() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0) {
            return;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Changes were lost: any of them may have been a device.
                noteChange();
                continue;
            }
            if (const auto node = m_nodes.constFind(event->wd); node != m_nodes.cend()) {
                // IN_DELETE_SELF, then IN_IGNORED: the device is gone; watch for its return.
                if ((event->mask & IN_IGNORED) != 0) {
                    const QString path = *node;
                    m_nodes.erase(node);
                    watchNameInFolder(path);
                    noteChange();
                }
                continue;
            }
            const auto found = m_folders.constFind(event->wd);
            if (found == m_folders.cend()) {
                continue;
            }
            // A copy: a filter may watch a folder just made, which changes m_folders.
            const Folder folder = *found;
            if ((event->mask & IN_IGNORED) != 0) {
                m_folders.remove(event->wd);
                folderGone(folder.dir);
                noteChange();
                continue;
            }
            const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
            for (const NameFilter& counts : folder.filters) {
                if (counts(name)) {
                    noteChange();
                    break;
                }
            }
        }
    }
}

std::unique_ptr<DeviceWatcher> watchSerialDevices() {
    if (auto udev = UdevDeviceWatcher::create()) {
        return udev;
    }
    return std::make_unique<DirectoryDeviceWatcher>(QStringLiteral("/dev"));
}

} // namespace torvane
