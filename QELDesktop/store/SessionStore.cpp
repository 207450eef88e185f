#include "store/SessionStore.h"

#include "platform/AppFolders.h"
#include "platform/Log.h"
#include "platform/Uuid.h"
#include "store/SessionStoreCoding.h"

#include <cmath>

namespace {

// The only form this program gives an identity. Anything else (an empty
// id above all) would make the upload keys of different devices collide,
// so it is replaced rather than used.
bool isDeviceId(const std::string& id)
{
    if (id.size() != 12 || id.compare(0, 4, "mac-") != 0) return false;
    for (size_t i = 4; i < id.size(); ++i) {
        const char c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

} // namespace

SessionStore::SessionStore(std::string sessionAccount, std::filesystem::path directory, Keychain& keychain, const Clock& clock)
    : dir_(std::move(directory))
    , sessionAccount_(std::move(sessionAccount))
    , keychain_(keychain)
    , clock_(clock)
{
    if (dir_.empty()) {
        Log::line("store", "no data folder: local records are not kept");
        return;
    }
    AppFolders::ensurePrivateFolder(dir_); // a failure shows later as defaults and lost writes
}

std::filesystem::path SessionStore::file(const char* name) const
{
    return dir_ / name;
}

void SessionStore::erase(const char* name)
{
    if (!dir_.empty()) RecordFile::remove(file(name));
}

const std::string& SessionStore::deviceId()
{
    if (deviceId_) return *deviceId_;
    if (auto device = load<Device>("device.json"); device && isDeviceId(device->id)) {
        deviceId_ = device->id;
        return *deviceId_;
    }
    deviceId_ = "mac-" + Uuid::random().substr(0, 8);
    save("device.json", Device{*deviceId_}); // unwritable: the identity holds for this process only
    return *deviceId_;
}

// ---- Signed-in session

namespace {

// Compact JSON with sorted keys; nothing when the session cannot be encoded
// (a time that is not finite, text that is not UTF-8).
std::optional<std::string> encode(const AuthSession& session)
{
    if (!std::isfinite(session.expiresAt)) return std::nullopt;
    try {
        return nlohmann::json(session).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

bool operator==(const SessionStore::SessionLoad& a, const SessionStore::SessionLoad& b)
{
    using Kind = SessionStore::SessionLoad::Kind;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Kind::signedOut: return true;
    case Kind::unavailable: return a.status == b.status;
    case Kind::signedIn: return a.session && b.session && encode(*a.session) == encode(*b.session);
    }
    return false;
}

SessionStore::SessionLoad SessionStore::classify(const Keychain::Read& read)
{
    switch (read.kind) {
    case Keychain::Read::Kind::notFound: return SessionLoad::signedOut();
    case Keychain::Read::Kind::error: return SessionLoad::unavailable(read.status);
    case Keychain::Read::Kind::data: break;
    }
    auto session = RecordFile::decode<AuthSession, nlohmann::json>(read.bytes);
    if (!session) return SessionLoad::unavailable(Keychain::kDecode); // kept as it is, not taken for signed out
    return SessionLoad::signedIn(std::move(*session));
}

namespace {

// Present while a signed-out session's keychain item may still exist.
constexpr const char* kRemovalPending = "session-removal-pending";

} // namespace

SessionStore::SessionLoad SessionStore::loadSessionState()
{
    if (!dir_.empty() && std::filesystem::exists(file(kRemovalPending))) {
        clearSession(); // the user signed out: whatever the keychain still holds is no session
        return SessionLoad::signedOut();
    }
    auto state = classify(keychain_.load(sessionAccount_));
    if (state.kind != SessionLoad::Kind::signedOut || dir_.empty()) return state;

    // An older version kept the session in this plain file, tokens in the
    // clear. It is read this once and removed whatever happens next.
    const auto legacyFile = file("session.json");
    const auto text = AtomicFile::read(legacyFile);
    if (!text) return state;
    RecordFile::remove(legacyFile);
    auto legacy = RecordFile::decode<AuthSession, nlohmann::json>(*text);
    if (!legacy) {
        Log::line("store", "removed an old session.json that held no session");
        return state;
    }
    if (!saveSession(*legacy)) Log::line("store", "the session from the old session.json could not be stored in the keychain");
    return SessionLoad::signedIn(std::move(*legacy));
}

bool SessionStore::saveSession(const AuthSession& session)
{
    auto data = encode(session);
    if (!data) return false;
    if (!keychain_.write(*data, sessionAccount_, keychain_.chosenStore())) return false;
    erase(kRemovalPending); // the item now holds this session, not the old one
    return true;
}

void SessionStore::clearSession()
{
    if (keychain_.deleteItem(sessionAccount_)) {
        erase(kRemovalPending);
    } else {
        Log::line("store", "the signed-in session could not be removed from the keychain; trying again at the next load");
        if (!dir_.empty() && !AtomicFile::write(file(kRemovalPending), "")) Log::line("store", "cannot note the pending removal");
    }
    erase("session.json");
}
