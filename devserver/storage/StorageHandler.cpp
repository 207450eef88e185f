/*
 * Serves storage requests from the storage_objects table. handle() routes by path prefix and
 * method to public reads, signed-link reads, link signing and avatar uploads, and answers anything
 * else with 400. Uploads and signing need a signed-in caller whose id is the first folder of the
 * path. A signed link instead carries an HMAC over its object key and expiry: linkToken() makes it
 * with linkKey_, and readSigned() recomputes and checks it, with no caller check. putPublic and
 * hasPublic fill and probe the public bucket directly, without a request.
 */
#include "storage/StorageHandler.h"

#include "Ids.h"
#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Authenticator.h"
#include "auth/Crypto.h"
#include "db/Database.h"
#include "http/ApiError.h"
#include "rest/QueryString.h"

namespace {

constexpr const char* kAvatars = "avatars";
constexpr const char* kDownloads = "downloads";

// "<uid>/avatar.jpg": plain segments only, no "..", no empty step.
bool isSafePath(const std::string& path)
{
    // Paths may be up to 512 chars. Take "u1/a.jpg" (size 8): the first slash is at 2, giving
    // segment "u1" and start 3. find then returns npos, so end is 8, the segment is "a.jpg", and
    // start 9 ends the loop.
    if (path.empty() || path.size() > 512 || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (const char c : segment) {
            // Bytes below 0x20 and backslashes are refused; other bytes, including non-ASCII ones,
            // pass.
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
        }
        start = end + 1;
    }
    return true;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

ApiError notFound() { return ApiError::storage(404, "not_found", "Object not found"); }

} // namespace

StorageHandler::StorageHandler(Database& db, const Clock& clock, const Authenticator& auth, std::string linkKey)
    : db_(db), clock_(clock), auth_(auth), linkKey_(std::move(linkKey))
{
}

ApiResponse StorageHandler::handle(const std::string& subPath, const ApiRequest& request)
{
    // Each branch strips its prefix, so the private methods get a path inside the bucket. For
    // example, "avatars/u1/a.jpg" hands upload "u1/a.jpg".
    const std::string avatars = std::string(kAvatars) + "/";
    const std::string signedAvatars = "sign/" + avatars;
    const std::string publicDownloads = std::string("public/") + kDownloads + "/";
    if (startsWith(subPath, publicDownloads) && request.method == "GET") return readPublic(subPath.substr(publicDownloads.size()));
    if (startsWith(subPath, signedAvatars) && request.method == "GET") return readSigned(subPath.substr(signedAvatars.size()), request);
    if (startsWith(subPath, signedAvatars) && request.method == "POST") return sign(subPath.substr(signedAvatars.size()), request);
    if (startsWith(subPath, avatars) && (request.method == "POST" || request.method == "PUT")) return upload(subPath.substr(avatars.size()), request);
    throw ApiError::storage(400, "invalid_request", "Unsupported storage request");
}

ApiResponse StorageHandler::upload(const std::string& path, const ApiRequest& request)
{
    const Caller caller = auth_.requireUser(request, Authenticator::Style::storage);
    // The caller's id must be the first folder: "u1/a.jpg" is allowed for user u1 and refused for
    // user u2.
    if (!isSafePath(path) || !startsWith(path, caller.userId + "/")) throw ApiError::storage(403, "unauthorized", "new row violates row-level security policy");
    // Size is checked before content. The first three bytes must be FF D8 FF, the start of a JPEG;
    // request headers play no part, and the row is always stored as image/jpeg.
    if (request.body.size() > kMaxAvatarBytes) throw ApiError::storage(413, "payload_too_large", "The object exceeded the maximum allowed size");
    if (request.body.size() < 3 || static_cast<unsigned char>(request.body[0]) != 0xFF || static_cast<unsigned char>(request.body[1]) != 0xD8
        || static_cast<unsigned char>(request.body[2]) != 0xFF)
        throw ApiError::storage(400, "invalid_mime_type", "Only JPEG pictures are accepted");
    // Replacing an object needs the x-upsert header to be exactly "true"; with it absent or any
    // other value, an existing object gives 409.
    const bool upsert = request.header("x-upsert") == std::optional<std::string>("true");
    const std::int64_t now = WireTime::ms(clock_.now());

    // The existence check, the quota count and the write share one transaction, and every refusal
    // below throws before commit().
    Database::Transaction transaction(db_);
    {
        auto existing = db_.prepare("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ?");
        existing.bindAll({kAvatars, path});
        if (existing.step() && !upsert) throw ApiError::storage(409, "Duplicate", "The resource already exists");
    }
    {
        // What the folder holds besides the object this upload replaces.
        auto held = db_.prepare("SELECT count(*), coalesce(sum(length(bytes)), 0) FROM storage_objects WHERE bucket = ? AND owner = ? AND path != ?");
        held.bindAll({kAvatars, caller.userId, path});
        held.step();
        // With 3 other objects holding 6 MiB, a 5 MiB upload fails on bytes (11 MiB against 10),
        // though the count of 4 fits. Replacing one of 4 objects excludes its own path, so only
        // its new size counts.
        if (held.integer(0) + 1 > kMaxObjectsPerUser || held.integer(1) + std::int64_t(request.body.size()) > kMaxBytesPerUser)
            throw ApiError::storage(413, "quota_exceeded", "The folder holds as much as it may: replace or remove an object first");
    }
    // On conflict only bytes and updated_at change; owner and content_type keep their first
    // values.
    auto statement = db_.prepare("INSERT INTO storage_objects (bucket, path, owner, content_type, bytes, updated_at) VALUES (?, ?, ?, 'image/jpeg', ?, ?) "
                                 "ON CONFLICT (bucket, path) DO UPDATE SET bytes = excluded.bytes, updated_at = excluded.updated_at");
    statement.bind(1, std::string(kAvatars)).bind(2, path).bind(3, caller.userId).bind(4, DbBlob{request.body}).bind(5, now);
    statement.run();
    transaction.commit();
    // Id is freshly made on each call and is not stored with the object.
    return ApiResponse::json(200, Json{{"Key", std::string(kAvatars) + "/" + path}, {"Id", Ids::make()}});
}

std::string StorageHandler::linkToken(const std::string& objectKey, std::int64_t expiresAtSeconds) const
{
    // Token layout is base64url(JSON of url and exp), a dot, then base64url(HMAC-SHA256 of that
    // base64 text under linkKey_). readSigned splits at the first dot and recomputes the HMAC over
    // the same text.
    const std::string payload = Crypto::base64Url(Json{{"url", objectKey}, {"exp", expiresAtSeconds}}.dump());
    return payload + "." + Crypto::base64Url(Crypto::hmacSha256(linkKey_, payload));
}

ApiResponse StorageHandler::sign(const std::string& path, const ApiRequest& request)
{
    const Caller caller = auth_.requireUser(request, Authenticator::Style::storage);
    if (!isSafePath(path) || !startsWith(path, caller.userId + "/")) throw ApiError::storage(403, "unauthorized", "Not allowed to sign this object");
    const Json body = JsonRead::parseOutside(request.body);
    const auto expiresIn = JsonRead::integer(body, "expiresIn");
    // expiresIn must be a positive integer of seconds; a missing value or one of 0 or less is a
    // 400.
    if (!expiresIn || *expiresIn <= 0) throw ApiError::storage(400, "invalid_request", "expiresIn must be a positive number of seconds");
    {
        auto existing = db_.prepare("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ?");
        existing.bindAll({kAvatars, path});
        if (!existing.step()) throw notFound();
    }
    // Expiry in whole seconds: at 10,500 ms with expiresIn 7200, the result is 10 + 3600 = 3610,
    // because the lifetime is capped.
    const std::int64_t expiresAt = WireTime::ms(clock_.now()) / 1000 + std::min<std::int64_t>(*expiresIn, kMaxLinkLifetime.count());
    const std::string key = std::string(kAvatars) + "/" + path;
    // The link points back at the sign route, which handle() sends to readSigned on GET.
    return ApiResponse::json(200, Json{{"signedURL", "/object/sign/" + key + "?token=" + linkToken(key, expiresAt)}});
}

ApiResponse StorageHandler::readSigned(const std::string& path, const ApiRequest& request)
{
    const std::string key = std::string(kAvatars) + "/" + path;
    const std::string token = QueryString::value(request.rawQuery, "token").value_or("");
    const auto dot = token.find('.');
    const std::string payload = dot == std::string::npos ? std::string() : token.substr(0, dot);
    // A token with no dot, or with a signature that does not decode, is refused with the same
    // error as a mismatched signature.
    const auto signature = dot == std::string::npos ? std::nullopt : Crypto::fromBase64Url(token.substr(dot + 1));
    if (!signature || !Crypto::constantTimeEquals(*signature, Crypto::hmacSha256(linkKey_, payload)))
        throw ApiError::storage(400, "InvalidJWT", "The signature of the link is not valid");
    const auto decoded = Crypto::fromBase64Url(payload);
    const Json claims = decoded ? JsonRead::parseOutside(*decoded) : Json();
    const auto exp = JsonRead::integer(claims, "exp");
    // A valid signature only shows the server issued the token; the url claim must also name this
    // exact object, so a link to one picture cannot open another.
    if (JsonRead::string(claims, "url") != key || !exp) throw ApiError::storage(400, "InvalidJWT", "The link names another object");
    // exp is in seconds and is compared in ms: exp 3610 stops working at 3,610,000 ms.
    if (*exp * 1000 <= WireTime::ms(clock_.now())) throw ApiError::storage(400, "InvalidJWT", "The link has expired");
    auto object = db_.prepare("SELECT content_type, bytes FROM storage_objects WHERE bucket = ? AND path = ?");
    object.bindAll({kAvatars, path});
    // A correctly signed, unexpired link to an object that no longer exists gives 404.
    if (!object.step()) throw notFound();
    return ApiResponse::bytes(200, object.text(0), object.text(1));
}

ApiResponse StorageHandler::readPublic(const std::string& path)
{
    auto object = db_.prepare("SELECT content_type, bytes FROM storage_objects WHERE bucket = ? AND path = ?");
    object.bindAll({kDownloads, path});
    if (!object.step()) throw notFound();
    return ApiResponse::bytes(200, object.text(0), object.text(1));
}

void StorageHandler::putPublic(const std::string& path, const std::string& contentType, const std::string& bytes)
{
    // Public objects have a NULL owner, so they never count toward a user's quota. Replacing one
    // also rewrites its content type.
    auto statement = db_.prepare("INSERT INTO storage_objects (bucket, path, owner, content_type, bytes, updated_at) VALUES (?, ?, NULL, ?, ?, ?) "
                                 "ON CONFLICT (bucket, path) DO UPDATE SET content_type = excluded.content_type, bytes = excluded.bytes, "
                                 "updated_at = excluded.updated_at");
    statement.bind(1, std::string(kDownloads)).bind(2, path).bind(3, contentType).bind(4, DbBlob{bytes}).bind(5, WireTime::ms(clock_.now()));
    statement.run();
}

bool StorageHandler::hasPublic(const std::string& path)
{
    auto object = db_.prepare("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ?");
    object.bindAll({kDownloads, path});
    return object.step();
}
