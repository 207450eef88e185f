#pragma once

#include "platform/DesktopEntries.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <vector>

// Watches the application folders for desktop entries added, changed or
// removed while the program runs, and hands over all of them read afresh,
// once per burst of changes (an installer writes several files). A folder
// that does not exist yet is watched from its parent. Main thread; nothing
// is reported after destruction.
class LiveDesktopEntriesWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 500;

    LiveDesktopEntriesWatch(std::vector<std::filesystem::path> folders, std::function<void(DesktopEntries)> changed);

private:
    void watchFolders();
    void reload();

    std::vector<std::filesystem::path> folders_;
    std::function<void(DesktopEntries)> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_; // a member: it dies with the watch, so its work may use `this`
};
