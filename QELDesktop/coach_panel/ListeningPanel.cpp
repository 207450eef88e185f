/*
 * Builds the listening panel as one padded column. The column holds either a Waveform driven by
 * setLevel() or, in blind mode, a fixed-height centred line, with a custom stop capsule centred
 * below it. The panel paints its own rounded background in the live colour. The capsule paints a
 * pill in the live ink and draws its symbol and label in the live colour, so each uses the other's
 * colours. In blind mode no waveform exists, and setLevel() does nothing.
 */
#include "coach_panel/ListeningPanel.h"

#include "coach_panel/Waveform.h"
#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kListeningRadius = 10;

// The stop capsule: the stop symbol and "Tap to stop" on the live ink.
class ListeningStopCapsule final : public QAbstractButton {
public:
    // Tooltip and accessible name come from the shared copy strings; the visible label is drawn in
    // paintEvent.
    explicit ListeningStopCapsule(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("stopCapsule"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString::fromUtf8(Copy::assistantStopHelp.data(), static_cast<int>(Copy::assistantStopHelp.size())));
        setAccessibleName(QString::fromUtf8(Copy::voiceListening.data(), static_cast<int>(Copy::voiceListening.size())));
    }
    QSize sizeHint() const override
    {
        const QFont f = KitStyle::font(KitStyle::scaled(12, this), Type::Weight::bold);
        const int text = QFontMetrics(f).horizontalAdvance(QStringLiteral("Tap to stop"));
        // Width follows the drawing: a 24 inset on the left, the scaled symbol, a 6 gap, the label
        // and 24 on the right; height is the font's line plus 8 above and 8 below.
        return {24 + KitStyle::scaled(12, this) + 6 + text + 24, QFontMetrics(f).height() + 16};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(Palette::Color::liveInk, this));
        // A radius of half the height gives fully round ends at any size.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QColor ink = KitStyle::color(Palette::Color::live, this);
        const int points = KitStyle::scaled(12, this);
        const QImage symbol = Symbol::image("stop.fill", points, ink, Type::Weight::regular, devicePixelRatioF());
        // The image is rendered at the device pixel ratio, so its raw width is divided back to
        // logical pixels before layout.
        const double side = symbol.width() / symbol.devicePixelRatio();
        painter.drawImage(QRectF(24, (height() - side) / 2, side, side), symbol);
        painter.setPen(ink);
        painter.setFont(KitStyle::font(points, Type::Weight::bold));
        // The text box starts after the symbol and its 6 gap; left alignment keeps the label there
        // even though the box runs past the right edge.
        painter.drawText(QRectF(24 + side + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tap to stop"));
    }
};

} // namespace

ListeningPanel::ListeningPanel(double level, bool blind, std::function<void()> stop, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listeningPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    if (blind) {
        auto* line = new KitLabel(QString::fromUtf8(kBlindLine), Type::Role::body, Palette::Color::liveInk, this);
        line->setBaseSize(12, Type::Weight::regular);
        line->setInk(Palette::Color::liveInk, 0.72);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->setFixedHeight(34);
        column->addWidget(line);
    } else {
        waveform_ = new Waveform(level, this);
        column->addWidget(waveform_);
    }
    auto* capsule = new ListeningStopCapsule(this);
    // The stop function moves into the slot; a null one makes a click do nothing.
    connect(capsule, &QAbstractButton::clicked, this, [stop = std::move(stop)] {
        if (stop) stop();
    });
    column->addWidget(capsule, 0, Qt::AlignHCenter);
}

void ListeningPanel::setLevel(double level)
{
    if (waveform_) waveform_->setLevel(level);
}

void ListeningPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitStyle::color(Palette::Color::live, this));
    // Radius 10 rounds the panel's corners; the children draw over this background.
    painter.drawPath(KitStyle::continuousRect(QRectF(rect()), kListeningRadius));
}
