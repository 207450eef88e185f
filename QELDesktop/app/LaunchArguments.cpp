#include "app/LaunchArguments.h"

#include <algorithm>

LaunchArguments::LaunchArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

bool LaunchArguments::has(const std::string& flag) const
{
    return std::find(arguments_.begin(), arguments_.end(), flag) != arguments_.end();
}

std::optional<std::string> LaunchArguments::value(const std::string& option) const
{
    auto it = std::find(arguments_.begin(), arguments_.end(), option);
    if (it == arguments_.end() || ++it == arguments_.end()) return std::nullopt;
    if (it->empty() || it->starts_with("--")) return std::nullopt;
    return *it;
}
