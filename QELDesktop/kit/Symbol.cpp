/*
 * Turns a symbol name into a tinted image. The name is looked up in the generated table and its
 * SVG is read from resources. That SVG text is then recoloured and re-stroked according to the
 * entry's mode, and rendered into a transparent square at the given pixel ratio.
 */
#include "kit/Symbol.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace Symbol {

namespace {

// Generated from symbols.txt by the build: {"name", Mode::...},
const std::vector<Entry> kTable{
#include "SymbolTable.inc"
};

double strokeWidth(Type::Weight weight)
{
    switch (weight) {
    case Type::Weight::regular: return 1.75;
    case Type::Weight::medium: return 2.0;
    case Type::Weight::semibold: return 2.25;
    case Type::Weight::bold: return 2.5;
    case Type::Weight::heavy: return 2.75;
    }
    return 2.0;
}

// An ink that stands out on `ink`: near-white on dark inks, near-black on
// light ones.
QColor knockout(const QColor& ink)
{
    // Weighted luminance of the raw channels: pure yellow gives 0.93 and gets the near-black,
    // while pure blue gives 0.07 and gets white.
    const double luminance = 0.2126 * ink.redF() + 0.7152 * ink.greenF() + 0.0722 * ink.blueF();
    return luminance > 0.6 ? QColor(0x0B, 0x0C, 0x07) : QColor(0xFF, 0xFF, 0xFF);
}

QByteArray hex(const QColor& c)
{
    return c.name(QColor::HexRgb).toLatin1();
}

// Inserts attributes into the first element after the <svg> tag.
void decorateFirstShape(QByteArray& svg, const QByteArray& attributes)
{
    // Works on raw text: after the root tag's closing '>', the next '<' opens the first element,
    // and the attributes go right after its letters-only name. Any piece not found leaves the SVG
    // unchanged.
    const int root = svg.indexOf("<svg");
    if (root < 0) return;
    const int rootEnd = svg.indexOf('>', root);
    if (rootEnd < 0) return;
    const int shape = svg.indexOf('<', rootEnd + 1);
    if (shape < 0) return;
    int nameEnd = shape + 1;
    while (nameEnd < svg.size() && std::isalpha(static_cast<unsigned char>(svg[nameEnd]))) ++nameEnd;
    svg.insert(nameEnd, " " + attributes);
}

} // namespace

const std::vector<Entry>& all()
{
    return kTable;
}

bool exists(std::string_view name)
{
    for (const auto& entry : kTable) {
        if (entry.name == name) return true;
    }
    return false;
}

QImage image(std::string_view name, int points, const QColor& ink, Type::Weight weight, qreal pixelRatio)
{
    const Entry* entry = nullptr;
    for (const auto& e : kTable) {
        // There is no early exit, so if a name appeared twice the later entry would be used.
        if (e.name == name) entry = &e;
    }
    if (!entry || points <= 0) return {};
    QFile file(QStringLiteral(":/symbols/%1.svg").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();

    const QByteArray inkHex = hex(ink);
    // Only the literal stroke-width="2" is swapped for the weight's width; other widths in the
    // file stay as drawn.
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(strokeWidth(weight)) + "\"");
    switch (entry->mode) {
    case Mode::line:
        svg.replace("currentColor", inkHex);
        break;
    case Mode::fill:
        svg.replace("currentColor", inkHex);
        svg.replace("fill=\"none\"", "fill=\"" + inkHex + "\"");
        break;
    case Mode::head:
        svg.replace("currentColor", inkHex);
        decorateFirstShape(svg, "fill=\"" + inkHex + "\"");
        break;
    case Mode::badge:
        svg.replace("currentColor", hex(knockout(ink)));
        decorateFirstShape(svg, "fill=\"" + inkHex + "\" stroke=\"" + inkHex + "\"");
        break;
    }

    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    // Rounded up, so 17 points at ratio 1.5 is 25.5, giving a 26-pixel square.
    const int pixels = static_cast<int>(std::ceil(points * pixelRatio));
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        // The hex colour carries no alpha, so the ink's transparency is applied here as painter
        // opacity.
        painter.setOpacity(ink.alphaF());
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    out.setDevicePixelRatio(pixelRatio);
    return out;
}

} // namespace Symbol
