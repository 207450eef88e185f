#pragma once

#include <optional>
#include <string>
#include <vector>

// A QR code's modules as a square of dark and light cells, row by row.
namespace QrCode {

struct Matrix {
    int size = 0; // modules per side, no quiet zone
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// The text's UTF-8 bytes at correction level M; nothing for an empty text
// or one too long for any version.
std::optional<Matrix> encode(const std::string& text);

} // namespace QrCode
