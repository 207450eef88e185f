#pragma once

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"

#include <chrono>
#include <string>

class Authenticator;
class Database;

// Objects under /storage/v1/object/, kept in the database: the private
// `avatars` bucket, where each user owns the folder named by their id
// (uploads of JPEG pictures, and signed links that expire), and the public,
// read-only `downloads` bucket with the update manifest. No bucket can be
// listed. A user's folder holds at most kMaxObjectsPerUser objects of
// kMaxBytesPerUser in all; an upload past either is refused (413), while
// replacing an object counts only its new size.
class StorageHandler {
public:
    static constexpr size_t kMaxAvatarBytes = 5 * 1024 * 1024;
    static constexpr std::int64_t kMaxObjectsPerUser = 4;
    static constexpr std::int64_t kMaxBytesPerUser = 2 * std::int64_t(kMaxAvatarBytes);
    static constexpr std::chrono::seconds kMaxLinkLifetime{3600};

    StorageHandler(Database& db, const Clock& clock, const Authenticator& auth, std::string linkKey);

    // `subPath` is what follows /storage/v1/object/.
    ApiResponse handle(const std::string& subPath, const ApiRequest& request);

    // Puts an object into the public bucket (the manifest at first start).
    void putPublic(const std::string& path, const std::string& contentType, const std::string& bytes);
    bool hasPublic(const std::string& path);

private:
    ApiResponse upload(const std::string& path, const ApiRequest& request);
    ApiResponse sign(const std::string& path, const ApiRequest& request);
    ApiResponse readSigned(const std::string& path, const ApiRequest& request);
    ApiResponse readPublic(const std::string& path);
    std::string linkToken(const std::string& objectKey, std::int64_t expiresAtSeconds) const;

    Database& db_;
    const Clock& clock_;
    const Authenticator& auth_;
    std::string linkKey_;
};
