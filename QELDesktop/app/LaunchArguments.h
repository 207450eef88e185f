#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's launch arguments. A flag is present when any argument equals
// it; an option's value is the argument right after it, and counts only when
// it is not empty and does not begin with "--".
class LaunchArguments {
public:
    LaunchArguments() = default;
    explicit LaunchArguments(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    LaunchArguments(int argc, char** argv);

    bool has(const std::string& flag) const;
    std::optional<std::string> value(const std::string& option) const;

    const std::vector<std::string>& all() const { return arguments_; }

private:
    std::vector<std::string> arguments_; // without the program's own path
};
