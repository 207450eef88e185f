#pragma once

#include "platform/RunningApps.h"

#include <map>

// Running applications set by the test. activate() brings one to the front
// and tells the observers, as the desktop would.
class FakeRunningApps final : public RunningApps {
public:
    bool available() const override { return available_; }
    std::optional<AppInstance> frontmost() const override { return front_; }
    std::vector<AppInstance> all() const override { return apps_; }
    std::optional<AppInstance> app(std::int32_t pid) const override
    {
        for (const auto& a : apps_) {
            if (a.pid == pid) return a;
        }
        return std::nullopt;
    }
    std::optional<std::string> windowTitle(std::int32_t pid) const override
    {
        auto it = titles_.find(pid);
        if (it == titles_.end()) return std::nullopt;
        return it->second;
    }

    void setAvailable(bool available) { available_ = available; }
    // Adds (or replaces, by pid) a running application.
    void add(AppInstance app)
    {
        quit(app.pid);
        apps_.push_back(std::move(app));
    }
    void quit(std::int32_t pid)
    {
        std::erase_if(apps_, [pid](const AppInstance& a) { return a.pid == pid; });
    }
    void setTitle(std::int32_t pid, std::optional<std::string> title)
    {
        if (title) titles_[pid] = *title;
        else titles_.erase(pid);
    }
    // Puts `app` in front without telling anyone (the state at launch).
    void setFrontmost(std::optional<AppInstance> app) { front_ = std::move(app); }
    void activate(const AppInstance& app)
    {
        add(app);
        front_ = app;
        notifyActivated(front_);
    }
    // Nothing in front: no active window, or the desktop.
    void deactivate()
    {
        front_.reset();
        notifyActivated(front_);
    }
    void changeWindow() { notifyWindowChanged(); }

private:
    bool available_ = true;
    std::vector<AppInstance> apps_;
    std::map<std::int32_t, std::string> titles_;
    std::optional<AppInstance> front_;
};
