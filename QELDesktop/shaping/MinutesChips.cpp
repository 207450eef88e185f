/*
 * Builds the session-length row. chips() turns the Fields into an ordered list of Chip
 * descriptions, and the constructor makes each one either a KitLabel (for the label and unit) or a
 * MinutesChip button (for the rest). Clicks on length and no-limit chips call onPick with that
 * chip's value, which is empty for no limit; the prediction chip takes no clicks. The row reads
 * fields_ only when it is built and when a chip is clicked, so a new selection needs a new row.
 */
#include "shaping/MinutesChips.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kMinutesSpacing = 4;
constexpr double kMinutesRadius = 4;
constexpr int kMinutesPadX = 6;
constexpr int kMinutesPadY = 2;

// A length chip, or the filled prediction (which takes no clicks).
class MinutesChip final : public QAbstractButton {
public:
    MinutesChip(const MinutesChips::Chip& chip, QWidget* parent)
        : QAbstractButton(parent)
        , chip_(chip)
    {
        setText(QString::fromStdString(chip.text));
        setAccessibleName(text());
        if (!chip.help.empty()) setToolTip(QString::fromStdString(chip.help));
        const bool prediction = chip.kind == MinutesChips::Chip::Kind::prediction;
        setFocusPolicy(prediction ? Qt::NoFocus : Qt::StrongFocus);
        setCursor(prediction ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (prediction) {
            // Mouse events pass through the prediction chip, so it cannot be pressed. Its spoken
            // name replaces the plain number; chips() gives every prediction chip a value.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAccessibleName(QStringLiteral("Zelkor predicts %1 minutes, from your own sessions").arg(*chip.value));
        }
        setCheckable(false);
        setProperty("on", chip.on);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(chipFont());
        return {metrics.horizontalAdvance(text()) + 2 * kMinutesPadX + 1, metrics.height() + 2 * kMinutesPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel stroke on whole pixels instead of clipping half of
        // it at the widget's edge.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = KitStyle::continuousRect(bounds, kMinutesRadius);
        // The prediction chip is always filled, like a chip that is on, and chipFont gives both
        // the stronger weight.
        const bool filled = chip_.on || chip_.kind == MinutesChips::Chip::Kind::prediction;
        if (filled) {
            painter.fillPath(shape, KitStyle::color(Palette::Color::primary, this));
        } else {
            painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::hair, this), 1.0));
        }
        painter.setFont(chipFont());
        painter.setPen(KitStyle::color(filled ? Palette::Color::onLime : Palette::Color::text3, this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QFont chipFont() const
    {
        const bool strong = chip_.on || chip_.kind == MinutesChips::Chip::Kind::prediction;
        QFont font = chip_.kind == MinutesChips::Chip::Kind::prediction
            ? KitStyle::systemFont(11, Type::Weight::semibold, this)
            : KitStyle::font(Type::Role::label, this, strong ? Type::Weight::semibold : Type::Weight::regular);
        return font;
    }

    MinutesChips::Chip chip_;
};

} // namespace

std::vector<MinutesChips::Chip> MinutesChips::chips(const Fields& fields)
{
    using Kind = Chip::Kind;
    std::vector<Chip> out;
    if (fields.showsLabel) out.push_back({Kind::label, std::nullopt, "How long", false, {}});
    // The prediction chip appears only for a measured length that is set. Its text and help both
    // carry that value: 37 gives the chip "37" and help about 37 minutes.
    if (fields.measured && fields.selected) {
        out.push_back({Kind::prediction, fields.selected, std::to_string(*fields.selected), false,
            "Your sessions on this kind of work run about " + std::to_string(*fields.selected) + " minutes"});
    }
    for (const auto value : kAllowed) {
        // A measured length lights no allowed chip. For example, selected 45 and not measured
        // turns on the 45 chip, while a measured 37 fills only the prediction.
        const bool on = !fields.measured && fields.selected == value;
        out.push_back({Kind::length, value, std::to_string(value), on, "Run this in a " + std::to_string(value) + " minute session"});
    }
    out.push_back({Kind::unit, std::nullopt, "min", false, {}});
    if (fields.offersNoLimit)
        out.push_back({Kind::noLimit, std::nullopt, "No limit", !fields.measured && !fields.selected, std::string(Copy::noLimitChipHelp)});
    return out;
}

MinutesChips::MinutesChips(Fields fields, QWidget* parent)
    : QWidget(parent)
    , fields_(std::move(fields))
{
    setObjectName("minutesChips");
    setAccessibleName(QStringLiteral("Session length in minutes"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kMinutesSpacing);
    for (const auto& chip : chips(fields_)) {
        switch (chip.kind) {
        case Chip::Kind::label:
        case Chip::Kind::unit: {
            auto* label = new KitLabel(QString::fromStdString(chip.text), Type::Role::label, Palette::Color::text3, this);
            label->setBaseSize(12, Type::Weight::regular);
            row->addWidget(label);
            break;
        }
        // No limit gets an extra 4-pixel gap and is then built exactly like a length chip.
        case Chip::Kind::noLimit: row->addSpacing(4); [[fallthrough]];
        case Chip::Kind::prediction:
        case Chip::Kind::length: {
            auto* button = new MinutesChip(chip, this);
            if (chip.kind != Chip::Kind::prediction) {
                // Each button captures its own chip's value, but fields_.onPick is looked up at
                // click time; an empty onPick makes the click do nothing.
                connect(button, &QAbstractButton::clicked, this, [this, value = chip.value] {
                    if (fields_.onPick) fields_.onPick(value);
                });
            }
            row->addWidget(button);
            break;
        }
        }
    }
}
