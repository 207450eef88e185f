#pragma once

#include "workspace/model/WorkspaceResourceState.h"

#include <QIcon>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

// Application icons by catalogue id, found through the desktop entry's
// icon (a theme name or an absolute image path) and kept for the life of
// the owner. Only found icons are kept: an id that finds none is asked
// again next time, so an application installed later shows up. Ids are
// compared exactly. Main thread.
class WorkspaceIcons {
public:
    // The entry's icon for an installed application; none when there is
    // no such application or it names no icon.
    using IconName = std::function<std::optional<std::string>(const std::string& bundleId)>;

    explicit WorkspaceIcons(IconName iconName) : iconName_(std::move(iconName)) {}

    std::optional<QIcon> lookup(const std::string& bundleId);
    std::size_t cached() const { return cache_.size(); }

private:
    IconName iconName_;
    std::map<std::string, QIcon> cache_;
};

// The 16-point icon at the head of a workspace row: a globe for what opens
// as a site, the application's own icon, or a dashed outline when none can
// be had; faded for a removed member. Read-only; hidden from accessibility.
class WorkspaceRowIcon final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { site, missingApp, appIcon };
    static constexpr int kSide = 16;

    WorkspaceRowIcon(const WorkspaceResourceState& state, WorkspaceIcons& icons, QWidget* parent = nullptr);

    // The first rule that holds: opens in the browser; ready without an
    // app but with an address; a site; no app; the app's icon if found.
    static Shape shape(const WorkspaceResourceState& state, WorkspaceIcons& icons);
    Shape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_;
    std::optional<QIcon> icon_;
    bool removed_;
};
