#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The 44-byte header of a canonical PCM WAV file, written and checked. No
// Qt: the local backend compiles it too.
struct WavHeader {
    static constexpr std::size_t kSize = 44;

    std::uint32_t sampleRate = 16000;
    std::uint16_t channels = 1;
    std::uint16_t bitsPerSample = 16;
    std::uint32_t dataBytes = 0;

    std::string bytes() const;
    // The RIFF and data sizes for `dataBytes` of samples, at their offsets.
    static constexpr std::size_t kRiffSizeOffset = 4;
    static constexpr std::size_t kDataSizeOffset = 40;
    static std::string littleEndian32(std::uint32_t value);

    // A whole file: a RIFF/WAVE with a PCM "fmt " chunk and a "data" chunk
    // whose sizes agree with the file's length (chunks before "data" other
    // than "fmt " are skipped). None for anything else.
    static std::optional<WavHeader> parse(std::string_view file, std::size_t* dataOffset = nullptr);
};
