#pragma once

#include "platform/AppFolders.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The desktop's chosen applications per content type, from the
// mimeapps.list files. Pure apart from reading those files; any thread.
namespace MimeApps {

// The files in the order they count: for the config home, each config
// dir, the data home's and each data dir's applications folder, the
// current desktops' "<desktop>-mimeapps.list" before "mimeapps.list".
std::vector<std::filesystem::path> files(const AppFolders::Environment& env);

// The desktop ids listed for `mimeType` under [Default Applications] in
// one file's text, in order.
std::vector<std::string> defaultsIn(std::string_view text, std::string_view mimeType);

// The first listed id that `installed` accepts, the files taken in order.
std::optional<std::string> defaultFor(std::string_view mimeType, const std::vector<std::filesystem::path>& files,
    const std::function<bool(const std::string&)>& installed);

} // namespace MimeApps
