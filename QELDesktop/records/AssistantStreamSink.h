#pragma once

#include <functional>
#include <string>
#include <vector>

// What the coach card hears while a turn streams, on the main queue. Each
// say is the whole text to show so far.
struct AssistantStreamSink {
    std::function<void(const std::string&)> say;
    std::function<void(const std::string&)> thinking;
    std::function<void(const std::string&)> ask;
    std::function<void(const std::vector<std::string>&)> options;
};
