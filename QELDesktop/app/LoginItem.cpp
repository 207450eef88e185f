/*
 * Manages an XDG autostart entry for the running program. available() checks once that the program
 * runs from the install folder and that its path can go in an Exec key. setEnabled writes or
 * removes the entry file. entryText builds the entry, with execArgument quoting its Exec value.
 */
#include "app/LoginItem.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

LoginItem::LoginItem(fs::path autostartFolder, fs::path executable, fs::path installedBinDir)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable)), installedBinDir_(std::move(installedBinDir))
{
}

fs::path LoginItem::entryPath() const { return folder_ / (std::string(AppFolders::kAppId) + ".desktop"); }

bool LoginItem::available() const
{
    // Cached in available_ after the first call; any canonicalisation error is cached as false
    // too.
    if (!available_) available_ = [this] {
        if (folder_.empty() || executable_.empty() || installedBinDir_.empty()) return false;
        std::error_code error;
        const auto running = fs::weakly_canonical(executable_, error);
        if (error) return false;
        const auto installed = fs::weakly_canonical(installedBinDir_, error);
        if (error) return false;
        // Both sides are resolved by weakly_canonical, so /opt/app/bin/../bin/prog still matches
        // an install folder of /opt/app/bin.
        return running.parent_path() == installed && entryText(running).has_value();
    }();
    return *available_;
}

bool LoginItem::enabled() const
{
    std::error_code error;
    return fs::is_regular_file(entryPath(), error);
}

bool LoginItem::setEnabled(bool on)
{
    if (!available()) return false;
    std::string failure;
    if (on) {
        std::error_code error;
        fs::create_directories(folder_, error);
        // The dereference relies on available() having already seen entryText succeed for this
        // same canonical path.
        if (!AtomicFile::write(entryPath(), *entryText(fs::weakly_canonical(executable_, error)))) failure = "could not write " + entryPath().string();
    } else {
        std::error_code error;
        fs::remove(entryPath(), error);
        if (error) failure = error.message();
    }
    if (!failure.empty()) Log::line("Zelkor", std::string("login item ") + (on ? "register" : "unregister") + " failed: " + failure);
    // The answer comes from the file system, not from whether a step failed, so the caller sees
    // the entry's real state.
    return available() && enabled();
}

std::string LoginItem::execArgument(const std::string& argument)
{
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted = argument;
    if (argument.find_first_of(kReserved) != std::string::npos) {
        quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += "\\\\";
        else if (c == '%') out += "%%";
        else out += c;
    }
    return out;
}

std::optional<std::string> LoginItem::entryText(const fs::path& executable)
{
    const std::string path = executable.string();
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zelkor\n"
           "Exec=" + execArgument(path) + "\n"
           "Icon=" + std::string(AppFolders::kAppId) + "\n"
           "X-GNOME-Autostart-enabled=true\n";
}
