#pragma once

#include <cstddef>
#include <functional>
#include <string>

// An installed or running application as the workspace pickers, the
// resolver and the readiness test see it; one entry per bundle id.
struct CatalogApp {
    std::string bundleId;
    std::string name; // as shown to the user
    bool isRunning = false; // from the list of running applications

    bool operator==(const CatalogApp&) const = default;

    struct Hash {
        std::size_t operator()(const CatalogApp& app) const
        {
            const std::hash<std::string> text;
            return (text(app.bundleId) * 31 + text(app.name)) * 2 + (app.isRunning ? 1 : 0);
        }
    };
};
