/*
 * Makes the small widgets the session plate and its cards share. The label helpers create
 * KitLabels that show text as plain text and allow no text interaction. The hairline and symbol
 * widgets paint themselves from the palette at the current scale. cardHead stacks a hairline, a
 * semibold title and an optional body into a given column. PlateTextButton wraps its text to its
 * width and places a small symbol after the last line, reporting its height for a width so layouts
 * give it enough lines.
 */
#include "today/PlateParts.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One pixel tall and stretching sideways, filled with the on-session hairline colour.
class PlateHair final : public QWidget {
public:
    explicit PlateHair(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitStyle::color(Palette::Color::onSessionHair, this)); }
};

class PlateSymbol final : public QWidget {
public:
    PlateSymbol(const char* name, double points, Palette::Color ink, QWidget* parent) : QWidget(parent), name_(name), points_(points), ink_(ink)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Square at the scaled point size. The paint uses the same side and centres the image in
    // whatever size the widget is given.
    QSize sizeHint() const override
    {
        const int side = KitStyle::scaled(points_, this);
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int side = KitStyle::scaled(points_, this);
        // The image is rendered at the device pixel ratio so it stays sharp on high-density
        // screens.
        const QImage image = Symbol::image(name_, side, KitStyle::color(ink_, this), Type::Weight::regular, devicePixelRatioF());
        painter.drawImage(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), image);
    }

private:
    const char* name_;
    double points_;
    Palette::Color ink_;
};

} // namespace

namespace PlateParts {

KitLabel* label(const std::string& text, Type::Role role, Palette::Color ink, QWidget* parent, bool wrap)
{
    auto* made = new KitLabel(QString::fromStdString(text), role, ink, parent);
    // Plain text format shows any markup in the text literally instead of interpreting it.
    made->setTextFormat(Qt::PlainText);
    made->setTextInteractionFlags(Qt::NoTextInteraction);
    made->setWordWrap(wrap);
    return made;
}

KitLabel* sized(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap)
{
    auto* made = label(text, Type::Role::body, ink, parent, wrap);
    // sized keeps label's plain-text rules with the body role and only sets the base size and
    // weight.
    made->setBaseSize(points, weight);
    return made;
}

QWidget* hair(QWidget* parent) { return new PlateHair(parent); }

QWidget* symbol(const char* name, double points, Palette::Color ink, QWidget* parent) { return new PlateSymbol(name, points, ink, parent); }

void cardHead(QVBoxLayout* column, const std::string& title, double titlePoints, const std::optional<std::string>& body, QWidget* parent)
{
    // Two px of space above and below the hairline, then the title without wrapping.
    column->addSpacing(2);
    column->addWidget(hair(parent));
    column->addSpacing(2);
    auto* head = sized(title, titlePoints, Type::Weight::semibold, Palette::Color::text, parent, false);
    head->setObjectName("plateCardTitle");
    column->addWidget(head);
    if (body) column->addWidget(label(*body, Type::Role::body, Palette::Color::text2, parent));
}

} // namespace PlateParts

PlateTextButton::PlateTextButton(const QString& text, const char* symbol, std::function<void()> tap, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A null tap is allowed; the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

QFont PlateTextButton::textFont() const { return KitStyle::font(Type::Role::body, this); }
int PlateTextButton::symbolPoints() const { return KitStyle::scaled(12, this); }

QSize PlateTextButton::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // The width is the unwrapped text plus a 6 px gap and the symbol; the height is one line.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 6 + symbolPoints(), static_cast<int>(std::ceil(metrics.height())));
}

int PlateTextButton::heightForWidth(int width) const
{
    const QFontMetricsF metrics(textFont());
    // The wrap width leaves room for the gap and the symbol, never below 1 px. Empty text still
    // counts as one line, so the height is at least one line's height.
    const auto lines = KitStyle::wrap(text(), textFont(), std::max(1, width - 6 - symbolPoints()));
    return static_cast<int>(std::ceil(metrics.height() * std::max<qsizetype>(1, lines.size())));
}

void PlateTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(KitStyle::color(Palette::Color::text2, this));
    const auto lines = KitStyle::wrap(text(), font, std::max(1, width() - 6 - symbolPoints()));
    double y = 0;
    double lastWidth = 0;
    for (const auto& line : lines) {
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        lastWidth = metrics.horizontalAdvance(line);
        y += metrics.height();
    }
    const int side = symbolPoints();
    const QImage image = Symbol::image(symbol_, side, KitStyle::color(Palette::Color::text4, this), Type::Weight::regular, devicePixelRatioF());
    // The symbol is centred vertically on the last line drawn and sits 6 px after its text. With
    // no lines, y is 0, so it centres on the first line's slot at x 6.
    const double top = std::max(0.0, y - metrics.height()) + (metrics.height() - side) / 2;
    painter.drawImage(QRectF(lastWidth + 6, top, side, side), image);
}
