#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

// A software-update framework that finds, downloads and installs updates
// by itself, reporting to the AppUpdater it was given. The Live one on
// this platform never starts: the program installs nothing itself, and
// the fallback checker only points at the download page.
class UpdateFramework {
public:
    // The framework's own "nothing to do" error, which is no error here.
    static constexpr const char* kErrorDomain = "ZelkorUpdateErrorDomain";
    static constexpr int kNothingToDo = 1001;

    struct Settings {
        bool automaticChecks = false;
        bool automaticDownloads = false;
        Seconds checkInterval{0};
        std::optional<std::string> feedURL;
    };
    struct Item {
        std::string version;       // the display version
        std::int64_t contentLength = 0;
        bool informationOnly = false;
    };
    struct Error {
        std::string domain;
        int code = 0;
        std::string description;
    };
    enum class Stage { notDownloaded, downloaded, installing };
    enum class Choice { install, dismiss };

    virtual ~UpdateFramework() = default;

    // Starts the updater: nothing when it runs, else why it could not.
    virtual std::optional<std::string> start() = 0;
    virtual Settings settings() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;
    virtual void checkInBackground() = 0;
};

// The framework on a platform that has none: it never starts.
class UnavailableUpdateFramework final : public UpdateFramework {
public:
    std::optional<std::string> start() override { return "not available here"; }
    Settings settings() const override { return {}; }
    bool canCheckForUpdates() const override { return false; }
    bool sessionInProgress() const override { return false; }
    void checkInBackground() override {}
};
