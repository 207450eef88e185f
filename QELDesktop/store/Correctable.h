#pragma once

#include <string>

// The foreground the drift monitor caught that the user may correct now
// ("not for this work"); handed back through the actions table.
struct Correctable {
    std::string subject; // the caught subject's key
    std::string label;   // the page's host, else the application's name

    bool operator==(const Correctable&) const = default;
};
