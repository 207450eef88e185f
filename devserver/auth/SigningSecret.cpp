/*
 * Resolves the token-signing secret. A non-empty setting wins. Otherwise a stored file in the data
 * folder is reused, and only when no file exists is a new secret made from 48 random bytes and
 * written atomically.
 */
#include "auth/SigningSecret.h"

#include "auth/Crypto.h"
#include "platform/AtomicFile.h"

#include <stdexcept>
#include <sys/stat.h>

namespace SigningSecret {

namespace {

constexpr size_t kSecretBytes = 48;
constexpr const char* kFileName = "jwt-secret";

} // namespace

std::string load(const std::string& fromSetting, const std::filesystem::path& dataDir)
{
    if (!fromSetting.empty()) return fromSetting;
    const auto file = dataDir / kFileName;
    if (auto stored = AtomicFile::read(file)) {
        if (stored->size() < 32) throw std::runtime_error("the stored signing secret is too short: remove " + file.string());
        ::chmod(file.c_str(), 0600); // an older copy may have been left readable
        return *stored;
    }
    if (std::filesystem::exists(file)) throw std::runtime_error("cannot read " + file.string());
    // 48 bytes encode to 64 base64url letters, which passes the 32-character minimum on later
    // loads.
    const std::string secret = Crypto::base64Url(Crypto::randomBytes(kSecretBytes));
    if (!AtomicFile::write(file, secret)) throw std::runtime_error("cannot write " + file.string());
    return secret;
}

// Each purpose's key is the HMAC, under the secret, of a fixed prefix followed by the purpose: 32
// raw bytes.
std::string derive(const std::string& secret, const std::string& purpose) { return Crypto::hmacSha256(secret, "zelkor-devserver:" + purpose); }

} // namespace SigningSecret
