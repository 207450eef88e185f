#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The program's folders. `store` (".../QELDesktop") holds the per-account
// files, `product` (".../Zelkor") the logs; both under the XDG data home.
// `config` holds the typed user defaults. Folders are created on demand with
// mode 0700, never in a shared temporary folder.
struct AppFolders {
    std::filesystem::path dataHome;
    std::filesystem::path configHome;

    std::filesystem::path store() const { return dataHome / "QELDesktop"; }
    std::filesystem::path product() const { return dataHome / "Zelkor"; }
    std::filesystem::path config() const { return configHome / kAppId; }

    // The reverse-DNS name this program uses for its settings folder, bus
    // name, desktop entry and keyring schema.
    static constexpr const char* kAppId = "com.halvek.qel.desktop";

    // Resolves XDG_DATA_HOME and XDG_CONFIG_HOME (absolute paths only, as
    // the XDG rules say) with HOME as the fallback. Nothing when no home can
    // be found.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static std::optional<AppFolders> fromEnvironment(const Environment& env);
    static std::optional<AppFolders> fromProcessEnvironment();

    // Creates `folder` (and missing parents) and makes it user-only.
    // Answers false when it cannot be made or is not a folder.
    static bool ensurePrivateFolder(const std::filesystem::path& folder);
};
