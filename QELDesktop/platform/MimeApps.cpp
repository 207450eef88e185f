/*
 * Finds the desktop's default application for a content type. files() lists the candidate
 * mimeapps.list paths from the XDG environment, defaultsIn() reads one file's ids, and
 * defaultFor() walks the files in order and returns the first id the caller's check accepts.
 */
#include "platform/MimeApps.h"

#include "platform/AtomicFile.h"
#include "platform/KeyFile.h"
#include "platform/Utf8Text.h"

#include <sstream>

namespace {

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream parts(text);
    while (std::getline(parts, item, separator)) {
        // Empty pieces are dropped, so "a::b" or a trailing separator adds nothing.
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

} // namespace

namespace MimeApps {

std::vector<std::filesystem::path> files(const AppFolders::Environment& env)
{
    std::vector<std::string> desktops;
    // For example, XDG_CURRENT_DESKTOP="A:B" makes each folder yield a-mimeapps.list, then
    // b-mimeapps.list, then mimeapps.list.
    for (const auto& desktop : splitAt(env("XDG_CURRENT_DESKTOP").value_or(""), ':'))
        desktops.push_back(Utf8Text::lowercased(desktop));
    std::vector<std::filesystem::path> folders;
    const auto home = AppFolders::fromEnvironment(env);
    if (home) folders.push_back(home->configHome);
    // The /etc/xdg default applies only when the variable is unset; when it is set but empty, it
    // lists no folder. XDG_DATA_DIRS below falls back in both cases.
    for (const auto& dir : splitAt(env("XDG_CONFIG_DIRS").value_or("/etc/xdg"), ':')) folders.emplace_back(dir);
    if (home) folders.push_back(home->dataHome / "applications");
    auto dataDirs = env("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    for (const auto& dir : splitAt(dataDirs, ':')) folders.push_back(std::filesystem::path(dir) / "applications");

    std::vector<std::filesystem::path> out;
    for (const auto& folder : folders) {
        // Relative entries are skipped.
        if (!folder.is_absolute()) continue;
        for (const auto& desktop : desktops) out.push_back(folder / (desktop + "-mimeapps.list"));
        out.push_back(folder / "mimeapps.list");
    }
    return out;
}

std::vector<std::string> defaultsIn(std::string_view text, std::string_view mimeType)
{
    std::vector<std::string> out;
    KeyFile::forEachKey(text, "Default Applications", [&](std::string_view key, std::string_view value) {
        if (key != mimeType) return;
        for (auto& id : splitAt(std::string(value), ';')) {
            // Ids are returned without their ".desktop" suffix, which is 8 characters long.
            if (id.ends_with(".desktop")) id.resize(id.size() - 8);
            out.push_back(std::move(id));
        }
    });
    return out;
}

std::optional<std::string> defaultFor(std::string_view mimeType, const std::vector<std::filesystem::path>& files,
    const std::function<bool(const std::string&)>& installed)
{
    for (const auto& file : files) {
        const auto text = AtomicFile::read(file);
        // Missing or unreadable files are skipped.
        if (!text) continue;
        for (const auto& id : defaultsIn(*text, mimeType)) {
            if (installed(id)) return id;
        }
    }
    return std::nullopt;
}

} // namespace MimeApps
