/*
 * Fetches the update manifest once per check call and keeps a build only when it is newer than the
 * running version. check stamps lastCheck_ first and sends an uncached request. The guarded reply
 * passes through UpdateCheck::parse into received, which calls onChange only on a real change.
 */
#include "app/UpdateChecker.h"

#include "app/LaunchArguments.h"
#include "platform/HiddenLaunch.h"
#include "platform/HttpTransport.h"
#include "platform/UserDefaults.h"

UpdateChecker::UpdateChecker(HttpTransport& http, const Clock& clock, const std::string& baseURL, std::string currentVersion)
    : http_(http), clock_(clock), manifestURL_(baseURL + kManifestPath), currentVersion_(std::move(currentVersion))
{
}

std::string UpdateChecker::chooseVersion(const std::optional<std::string>& given, const LaunchArguments& arguments, const UserDefaults& defaults,
                                         const std::string& buildVersion)
{
    // The precedence: an explicit version, then the hidden pretend version from the arguments or
    // defaults, then the build's own.
    if (given) return *given;
    if (auto pretend = HiddenLaunch::value("--pretend-version", kPretendDefaultsKey, arguments.all(), defaults)) return *pretend;
    return buildVersion;
}

void UpdateChecker::check()
{
    lastCheck_ = clock_.now();
    // With no version nothing is sent, but lastCheck_ is already updated.
    if (currentVersion_.empty()) return;
    HttpRequest request;
    request.url = manifestURL_;
    request.timeout = kTimeout;
    request.headers = {{"Cache-Control", "no-cache"}};
    // A manifest is a few bytes; nothing larger is read.
    request.maxBodyBytes = 64 * 1024;
    http_.send(std::move(request), lifetime_.guard([this](HttpResult result) {
        // Only a body that parses counts; the status and errors do not.
        if (!result) return;
        if (auto build = UpdateCheck::parse(result->body)) received(*build);
    }));
}

void UpdateChecker::received(const LatestBuild& build)
{
    // Equal or older versions are ignored, and nothing here ever clears available_.
    if (UpdateCheck::compare(build.version, currentVersion_) != UpdateCheck::Order::descending) return;
    // The same build arriving again does not call onChange again.
    if (available_ == build) return;
    available_ = build;
    if (onChange) onChange();
}
