/*
 * Reads a picture from a file or from bytes, refusing it before decoding when the file size, the
 * byte count or the pixel count reported by the image header exceeds the limits.
 */
#include "kit/AvatarImageReader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace AvatarImageReader {

namespace {

std::optional<QImage> readWithinLimits(QImageReader& reader)
{
    // Applies the orientation stored in the image, so a rotated photo comes out upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A format that cannot report its size before reading is refused here.
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    // Multiplied in 64 bits so very large dimensions cannot overflow int before the comparison.
    if (static_cast<qint64>(size.width()) * size.height() > kMaxPixels) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes) return std::nullopt;
    QImageReader reader(path);
    return readWithinLimits(reader);
}

std::optional<QImage> decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    return readWithinLimits(reader);
}

} // namespace AvatarImageReader
