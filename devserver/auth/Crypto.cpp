/*
 * Wraps OpenSSL for randomness, HMAC-SHA-256 and constant-time comparison, and implements unpadded
 * URL-alphabet base64 by hand. Random digits and strings are built on randomBytes by rejection
 * sampling. The HMAC helpers return raw bytes or lower-case hex. A failure of the random source or
 * of HMAC is thrown as std::runtime_error.
 */
#include "auth/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace Crypto {

std::string randomBytes(size_t count)
{
    std::string out(count, '\0');
    // RAND_bytes takes an int length, hence the cast; a zero count skips the call and returns an
    // empty string.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes available");
    return out;
}

std::string randomFrom(std::string_view alphabet, size_t count)
{
    // Rejection sampling keeps every letter equally likely.
    const unsigned size = static_cast<unsigned>(alphabet.size());
    // limit is the largest multiple of the alphabet size not above 256. For ten digits it is 250,
    // so bytes 250 to 255 are dropped and each digit keeps exactly 25 byte values.
    const unsigned limit = 256 - (256 % size);
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        // Each round draws a batch of count bytes and stops partway once enough letters are kept;
        // rejected bytes make the outer loop draw again.
        for (const char byte : randomBytes(count)) {
            const unsigned value = static_cast<unsigned char>(byte);
            if (value >= limit) continue;
            out += alphabet[value % size];
            if (out.size() == count) break;
        }
    }
    return out;
}

std::string randomDigits(size_t count) { return randomFrom("0123456789", count); }

std::string base64Url(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // Reserves the padded length, an upper bound on the unpadded output.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each full 3-byte group becomes four 6-bit letters; for example the bytes 0x00 0x00 0x01 give
    // "AAAB".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
            | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives two letters and two give three, with no '=' padding, so 4 input
    // bytes encode to 6 letters.
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> fromBase64Url(std::string_view text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    // A length of 4k+1 cannot come from whole bytes, because one letter carries only 6 bits.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = value(c);
        if (v < 0) return std::nullopt;
        // Letters are shifted in and a byte is emitted whenever 8 bits are ready; only the low
        // bits of buffer are ever read.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Leftover bits must be zero, so each text has one decoding.
    if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // HMAC writes at most EVP_MAX_MD_SIZE bytes into digest, and for SHA-256 size comes back as
    // 32.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
            digest, &size))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string hmacSha256Hex(std::string_view key, std::string_view data)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two hex digits, high nibble first, so the result is 64 characters.
    for (const char byte : hmacSha256(key, data)) {
        out += kHex[static_cast<unsigned char>(byte) >> 4];
        out += kHex[static_cast<unsigned char>(byte) & 0x0F];
    }
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // Unequal lengths return at once; only inputs of equal length reach CRYPTO_memcmp.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace Crypto
