/*
 * Tests avatar preparation with a synthetic picture: a blue image whose middle third of columns is
 * red, so the tests can tell whether a crop kept the centre. AvatarEncode::squareCrop takes the
 * centre square scaled to 512 pixels per side, or that size times a factor. AvatarEncode::jpeg
 * encodes that square. AvatarImageReader::read is checked on a valid PNG, on a non-image, on a
 * missing file, and on a PNG whose header claims huge dimensions, which it must refuse.
 */
#include "kit/AvatarEncode.h"
#include "kit/AvatarImageReader.h"

#include "TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// For a width of 1200, columns 400 to 799 are red and the rest blue.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // A red band in the middle third of the width: the part a crop keeps.
    for (int y = 0; y < h; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only on odd values, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TEST(AvatarEncodeTest, CropsTheCentreSquareTo512)
{
    // Wide, tall and small square inputs all come out 512 by 512; the 100 by 100 picture is scaled
    // up.
    for (auto size : {QSize(1200, 800), QSize(800, 1200), QSize(100, 100)}) {
        const auto crop = AvatarEncode::squareCrop(picture(size.width(), size.height()));
        ASSERT_TRUE(crop) << size.width() << "x" << size.height();
        EXPECT_EQ(crop->size(), QSize(512, 512));
    }
    const auto wide = AvatarEncode::squareCrop(picture(1200, 800));
    // From 1200 by 800 the crop keeps columns 200 to 999. Crop pixel 256 maps back to about column
    // 600, which is red; pixel 2 maps back to about column 203, which is blue.
    EXPECT_EQ(QColor(wide->pixel(256, 256)), QColor(Qt::red)); // the middle stays the middle
    EXPECT_EQ(QColor(wide->pixel(2, 256)), QColor(Qt::blue));
    EXPECT_EQ(AvatarEncode::squareCrop(picture(1200, 800), 2.0)->size(), QSize(1024, 1024));
    EXPECT_FALSE(AvatarEncode::squareCrop(QImage()));
    // A null image gives no crop and no JPEG.
    EXPECT_FALSE(AvatarEncode::jpeg(QImage()));
}

TEST(AvatarEncodeTest, JpegIsAlwaysTheSameSquare)
{
    for (auto size : {QSize(1200, 800), QSize(30, 90)}) {
        const auto bytes = AvatarEncode::jpeg(picture(size.width(), size.height()));
        ASSERT_TRUE(bytes);
        // QBuffer needs a non-const pointer; the reader only reads through it.
        QBuffer buffer(const_cast<QByteArray*>(&*bytes));
        QImageReader reader(&buffer, "jpeg");
        // Reading the size does not decode pixels, so this checks only the encoded dimensions.
        EXPECT_EQ(reader.size(), QSize(512, 512));
    }
}

TEST(AvatarImageReaderTest, ReadsPicturesWithinTheLimitsOnly)
{
    TempFolder folder;
    const QString good = QString::fromStdString((folder.path() / "good.png").string());
    ASSERT_TRUE(picture(40, 30).save(good));
    const auto read = AvatarImageReader::read(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(40, 30));

    const QString text = QString::fromStdString((folder.path() / "notes.png").string());
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture at all");
    notes.close();
    EXPECT_FALSE(AvatarImageReader::read(text));
    EXPECT_FALSE(AvatarImageReader::read(QString::fromStdString((folder.path() / "missing.png").string())));

    // A tiny file whose header claims 100000 by 100000 pixels is refused
    // before any pixel is decoded.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture(4, 4).save(&buffer, "png");
    }
    const QByteArray huge = QByteArray::fromHex("000186A0000186A0");
    // IHDR data starts at offset 16, after the 8-byte signature, the 4-byte length and the 4-byte
    // type. Its first eight bytes are the big-endian width and height, replaced here.
    png.replace(16, 8, huge);
    // 17 bytes: the 4-byte chunk type plus the 13 data bytes. The CRC follows big-endian at
    // offsets 29 to 32.
    const std::uint32_t crc = crc32(png.mid(12, 17)); // chunk type and data of IHDR
    png[29] = static_cast<char>(crc >> 24);
    png[30] = static_cast<char>(crc >> 16);
    png[31] = static_cast<char>(crc >> 8);
    png[32] = static_cast<char>(crc);
    const QString bomb = QString::fromStdString((folder.path() / "bomb.png").string());
    QFile out(bomb);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png);
    out.close();
    // The header still parses with the claimed size, so the refusal below comes from the size
    // limit, not from a corrupt file.
    EXPECT_EQ(QImageReader(bomb).size(), QSize(100000, 100000));
    EXPECT_FALSE(AvatarImageReader::read(bomb));
}
