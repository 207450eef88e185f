#pragma once

#include <string>
#include <vector>

// Whether the running web browser lets the program read its tabs:
// `granted` carries the host of its active tab (or "your browser").
struct BrowserGrant {
    enum class Kind { granted, askable, denied, noBrowser };
    Kind kind = Kind::noBrowser;
    std::string host;

    bool isGranted() const { return kind == Kind::granted; }
    static BrowserGrant granted(std::string host) { return {Kind::granted, std::move(host)}; }
    static BrowserGrant of(Kind kind) { return {kind, {}}; }
    bool operator==(const BrowserGrant&) const = default;
};

// A browser in use whose tabs cannot be read, and the ones to suggest.
struct BrowserFit {
    std::string browser;
    std::vector<std::string> suggest;
    bool operator==(const BrowserFit&) const = default;
};

// The last answer of the browser probe. The flow reads it when it builds its
// steps instead of probing on the main thread; until a probe has run it
// says no browser, which keeps the permissions beat in the run.
class BrowserGrantCache {
public:
    const BrowserGrant& grant() const { return grant_; }
    void store(BrowserGrant grant) { grant_ = std::move(grant); }

private:
    BrowserGrant grant_;
};
