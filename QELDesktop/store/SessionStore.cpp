#include "store/SessionStore.h"

#include "platform/AppFolders.h"
#include "platform/Log.h"
#include "platform/Uuid.h"
#include "store/SessionStoreCoding.h"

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
