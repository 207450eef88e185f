#include "platform/WavHeader.h"

namespace {

std::uint32_t wavRead32(std::string_view s, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) | static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

std::uint16_t wavRead16(std::string_view s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

void wavPut16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

} // namespace

std::string WavHeader::littleEndian32(std::uint32_t value)
{
    std::string out;
    wavPut16(out, static_cast<std::uint16_t>(value & 0xffff));
    wavPut16(out, static_cast<std::uint16_t>(value >> 16));
    return out;
}

std::string WavHeader::bytes() const
{
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    std::string out = "RIFF" + littleEndian32(36 + dataBytes) + "WAVEfmt " + littleEndian32(16);
    wavPut16(out, 1); // PCM
    wavPut16(out, channels);
    out += littleEndian32(sampleRate) + littleEndian32(sampleRate * blockAlign);
    wavPut16(out, blockAlign);
    wavPut16(out, bitsPerSample);
    out += "data" + littleEndian32(dataBytes);
    return out;
}

std::optional<WavHeader> WavHeader::parse(std::string_view file, std::size_t* dataOffset)
{
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") return std::nullopt;
    if (wavRead32(file, 4) != file.size() - 8) return std::nullopt;
    std::optional<WavHeader> format;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const auto id = file.substr(at, 4);
        const std::uint32_t size = wavRead32(file, at + 4);
        const std::size_t body = at + 8;
        if (size > file.size() - body) return std::nullopt;
        if (id == "fmt ") {
            if (size < 16 || wavRead16(file, body) != 1) return std::nullopt; // PCM only
            WavHeader h;
            h.channels = wavRead16(file, body + 2);
            h.sampleRate = wavRead32(file, body + 4);
            h.bitsPerSample = wavRead16(file, body + 14);
            if (wavRead16(file, body + 12) != h.channels * h.bitsPerSample / 8) return std::nullopt;
            format = h;
        } else if (id == "data") {
            if (!format || body + size != file.size()) return std::nullopt;
            format->dataBytes = size;
            if (dataOffset) *dataOffset = body;
            return format;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}
