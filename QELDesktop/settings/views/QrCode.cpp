/*
 * Wraps libqrencode to turn a text's raw bytes into a Matrix of dark flags, row by row. The
 * unique_ptr frees the library's code on every return path.
 */
#include "settings/views/QrCode.h"

#include <qrencode.h>

#include <memory>

namespace QrCode {

std::optional<Matrix> encode(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    // Eight-bit data: the bytes as given, so text beyond ASCII stays UTF-8.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;
    Matrix matrix;
    matrix.size = code->width;
    matrix.dark.reserve(static_cast<std::size_t>(code->width * code->width));
    // Only bit 0 of each libqrencode byte marks a dark module; the other bits hold the library's
    // own flags. Index i becomes at(i % width, i / width).
    for (int i = 0; i < code->width * code->width; ++i) matrix.dark.push_back((code->data[i] & 1) != 0);
    return matrix;
}

} // namespace QrCode
