#include "platform/LiveDesktopEntriesWatch.h"

#include "platform/Log.h"

LiveDesktopEntriesWatch::LiveDesktopEntriesWatch(std::vector<std::filesystem::path> folders, std::function<void(DesktopEntries)> changed)
    : folders_(std::move(folders))
    , changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { reload(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    watchFolders();
}

void LiveDesktopEntriesWatch::watchFolders()
{
    // A folder made later (the first entry a user installs) shows up as a
    // change of its parent.
    QStringList paths;
    for (const auto& folder : folders_) {
        std::error_code ec;
        const auto watched = std::filesystem::is_directory(folder, ec) ? folder : folder.parent_path();
        if (std::filesystem::is_directory(watched, ec)) paths << QString::fromStdString(watched.string());
    }
    const auto current = watcher_.directories();
    for (const auto& path : paths) {
        if (!current.contains(path)) watcher_.addPath(path);
    }
}

void LiveDesktopEntriesWatch::reload()
{
    watchFolders();
    auto entries = DesktopEntries::load(folders_);
    Log::line("zelkor", "desktop entries read again: " + std::to_string(entries.all().size()));
    if (changed_) changed_(std::move(entries));
}
