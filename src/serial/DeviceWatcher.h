// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace torvane {

// Tells when serial devices appear or disappear, so that whoever shows or resolves them
// looks again only then instead of scanning on a timer. Only entries that may be serial
// devices count: programs making and dropping pseudo-terminals, or anything else in /dev,
// cost a look at a name and no more. A burst of changes (an adapter plugged in brings its
// node, its links and their folders) is said once, kBurstMs after its first change.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kBurstMs = 50;

    explicit DeviceWatcher(QObject* parent = nullptr);
    ~DeviceWatcher() override;

    // Also reports the named device or link coming and going: a TORVANE_COMn link outside
    // /dev, or a device udev says nothing of (a pseudo-terminal). Only that name is looked
    // at, not the rest of its folder; for a link, also the name it leads to now. A device
    // node that is there is watched itself, so the other pseudo-terminals of its folder do
    // not even wake the watcher; once it goes, its folder is watched for its return.
    virtual void watchName(const QString& path);

Q_SIGNALS:
    void devicesChanged();

protected:
    // A change was seen; devicesChanged follows once for the burst.
    void noteChange();
    // Entries of `dir` made, removed or renamed whose name `counts` accepts call
    // noteChange, and so does the folder itself going. False when the folder is not there.
    using NameFilter = std::function<bool(const QString& name)>;
    bool watchEntries(const QString& dir, const QString& key, NameFilter counts);
    // A watched folder was removed; it may come again.
    virtual void folderGone(const QString& dir);

private:
    void watchOneName(const QString& path);
    bool openInotify();
    bool watchNode(const QString& path);
    void watchNameInFolder(const QString& path);
    void onReadable();

    struct Folder {
        QString dir;
        QHash<QString, NameFilter> filters; // by key, so a filter is set once
    };
    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    QHash<int, Folder> m_folders; // by watch descriptor
    QHash<int, QString> m_nodes;  // devices watched themselves, by watch descriptor
    QTimer m_burst;
};

// The udev monitor while the udev daemon runs, otherwise a watch of /dev (containers).
std::unique_ptr<DeviceWatcher> watchSerialDevices();

} // namespace torvane
