#pragma once

#include <QImage>
#include <QString>
#include <optional>

// Reads a picture file the user chose, within limits: a file of at most
// 64 MB whose image is at most 40 million pixels, decoded with its EXIF
// orientation applied. Anything else, or a file that is not an image,
// gives none. The size is checked from the file's header before any pixel
// is decoded, so a small file claiming a huge image costs nothing.
namespace AvatarImageReader {

inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;

std::optional<QImage> read(const QString& path);
// The same limits for a picture held in memory (one downloaded from the
// account's storage).
std::optional<QImage> decode(const QByteArray& bytes);

} // namespace AvatarImageReader
