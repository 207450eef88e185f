/*
 * Resolves the program's data and config homes from an environment lookup and creates private
 * folders under them.
 */
#include "platform/AppFolders.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An unset, empty or relative value counts as absent and so falls through to the HOME fallback.
std::optional<fs::path> absoluteSetting(const AppFolders::Environment& env, const char* name)
{
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    fs::path path(*value);
    if (!path.is_absolute()) return std::nullopt; // relative values are invalid and ignored
    return path;
}

} // namespace

std::optional<AppFolders> AppFolders::fromEnvironment(const Environment& env)
{
    auto home = absoluteSetting(env, "HOME");
    auto data = absoluteSetting(env, "XDG_DATA_HOME");
    auto config = absoluteSetting(env, "XDG_CONFIG_HOME");
    // Each home falls back on its own: with XDG_DATA_HOME unset and HOME "/home/u", data becomes
    // "/home/u/.local/share" while an absolute XDG_CONFIG_HOME is kept.
    if (!data && home) data = *home / ".local" / "share";
    if (!config && home) config = *home / ".config";
    if (!data || !config) return std::nullopt;
    return AppFolders{*data, *config};
}

std::optional<AppFolders> AppFolders::fromProcessEnvironment()
{
    return fromEnvironment([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

bool AppFolders::ensurePrivateFolder(const fs::path& folder)
{
    std::error_code ec;
    // Creation errors are ignored; whether a folder now exists decides, so an existing one is
    // accepted. Only `folder` itself is set to 0700.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return !ec;
}
