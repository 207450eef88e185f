#pragma once

#include "app/UpdateCheck.h"
#include "platform/Clock.h"
#include "platform/WeakGuard.h"

#include <functional>
#include <optional>
#include <string>

class HttpTransport;
class LaunchArguments;
class UserDefaults;

// Tells the user that a newer build exists, by reading the backend's
// public update manifest and comparing its version with the running one.
// It downloads and installs nothing: the update row only opens the
// download page. Main thread; a late answer after destruction is dropped.
class UpdateChecker {
public:
    static constexpr Seconds kTimeout{15.0};
    static constexpr const char* kManifestPath = "/storage/v1/object/public/downloads/latest.json";
    static constexpr const char* kPretendDefaultsKey = "ZelkorPretendVersion";

    UpdateChecker(HttpTransport& http, const Clock& clock, const std::string& baseURL, std::string currentVersion);

    // The version to compare with: `given`; else the pretend version, read
    // as every hidden option is (`--pretend-version`, else the user
    // defaults); else the build's own; else empty.
    static std::string chooseVersion(const std::optional<std::string>& given, const LaunchArguments& arguments, const UserDefaults& defaults,
                                     const std::string& buildVersion);

    // One manifest check, without credentials; the answer arrives later
    // through `available` and `onChange`. With no version nothing is sent.
    void check();

    const std::optional<LatestBuild>& available() const { return available_; }
    std::optional<WallTime> lastCheck() const { return lastCheck_; }
    const std::string& currentVersion() const { return currentVersion_; }
    const std::string& manifestURL() const { return manifestURL_; }

    // Called each time `available` changes.
    std::function<void()> onChange;

private:
    void received(const LatestBuild& build);

    HttpTransport& http_;
    const Clock& clock_;
    const std::string manifestURL_;
    const std::string currentVersion_;
    std::optional<LatestBuild> available_;
    std::optional<WallTime> lastCheck_;
    LifetimeToken lifetime_; // last
};
