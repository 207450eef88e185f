#pragma once

#include <filesystem>
#include <string>

// The key that signs access tokens (and, through derived keys, storage
// links, pairing-code and witness digests). Taken from the setting when one
// is given; otherwise made once from the cryptographic source and kept in
// the data folder with mode 0600. Never printed.
namespace SigningSecret {

// Throws std::runtime_error when the stored file cannot be read or written.
std::string load(const std::string& fromSetting, const std::filesystem::path& dataDir);

// A key for one purpose ("storage", "pairing", ...), derived so that no two
// purposes share a key.
std::string derive(const std::string& secret, const std::string& purpose);

} // namespace SigningSecret
