#include "kit/AvatarImageReader.h"

#include <QFileInfo>
#include <QImageReader>

namespace AvatarImageReader {

std::optional<QImage> read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes) return std::nullopt;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (static_cast<qint64>(size.width()) * size.height() > kMaxPixels) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace AvatarImageReader
