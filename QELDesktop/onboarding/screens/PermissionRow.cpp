/*
 * Builds one permission row from its model. First comes a clickable card with icon, title, blurb
 * and state word, then an optional note. When the state says the row is stuck, a warning line
 * follows, with a button to open settings if a handler was given. The state comes from
 * PermissionRows::rowState once, in the constructor. The card keeps its own copy for painting, and
 * clicks reach the caller only when the state allows them.
 */
#include "onboarding/screens/PermissionRow.h"

#include "kit/Copy.h"
#include "kit/Hovering.h"
#include "kit/IconTile.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The card itself: the whole rectangle takes clicks, the fill lightens
// while hovered only when a click would do something.
class PermissionRowCard final : public Hovering<QAbstractButton> {
public:
    PermissionRowCard(const PermissionRowModel& row, const PermissionRowState& state, QWidget* parent)
        : Hovering<QAbstractButton>(parent), state_(state)
    {
        setAccessibleName(QString::fromStdString(state.accessibleName));
        // A row that cannot be acted on takes no keyboard focus, so tabbing skips it.
        setFocusPolicy(state.actionable ? Qt::StrongFocus : Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(12);
        // The icon is aligned to the top, so a blurb that wraps grows downward without moving the
        // icon.
        line->addWidget(new IconTile(state.symbol, 34, Type::Step::section, this), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout();
        text->setSpacing(4);
        text->addWidget(new KitLabel(QString::fromStdString(row.title), Type::Role::headline, Palette::Color::text, this));
        auto* blurb = new KitLabel(QString::fromStdString(row.blurb), Type::Role::callout, Palette::Color::text2, this);
        blurb->setBaseSize(12, Type::Weight::regular);
        blurb->setWordWrap(true);
        text->addWidget(blurb);
        // Stretch 1 gives the text all the spare width and pushes the state word to the right
        // edge.
        line->addLayout(text, 1);
        line->addSpacing(8);
        auto* word = new KitLabel(QString::fromStdString(state.word), Type::Role::label, state.wordColor, this);
        word->setBaseSize(11, Type::Weight::semibold);
        word->setContentsMargins(0, 2, 0, 0);
        // The state word is aligned to the top and dropped 2 points, so it lines up with the title
        // rather than the middle of the card.
        line->addWidget(word, 0, Qt::AlignTop);
    }

    // Sizes come from the inner layout, so the wrapped blurb decides the card's height at a given
    // width.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The lighter hover fill appears only on rows that can be acted on, so a hover never
        // suggests a click that would do nothing.
        const auto fill = hovering() && state_.actionable ? Palette::Color::card2 : Palette::Color::card;
        // The surface is inset by half a point, so its border is drawn inside the widget's
        // rectangle.
        KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, KitStyle::color(fill, this),
            KitStyle::color(state_.border, this));
        if (showsFocusRing()) KitStyle::paintFocusRing(painter, KitStyle::continuousRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10), KitStyle::color(Palette::Color::accent, this));
    }

private:
    // The card keeps its own copy, so paintEvent can read the fill and border colours after the
    // constructor's state is gone.
    PermissionRowState state_;
};

// The stuck line's quiet text button.
class PermissionRowSettingsButton final : public Hovering<QAbstractButton> {
public:
    PermissionRowSettingsButton(const QString& title, QWidget* parent) : Hovering<QAbstractButton>(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The text is measured in the same scaled 11-point semibold font that paintEvent uses,
        // plus 2 points on each side to match the text inset.
        const QFontMetrics metrics(KitStyle::font(KitStyle::scaled(11, this), Type::Weight::semibold));
        return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(KitStyle::font(KitStyle::scaled(11, this), Type::Weight::semibold));
        painter.setPen(KitStyle::color(Palette::Color::accentInk, this));
        painter.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

PermissionRow::PermissionRow(PermissionRowModel row, std::function<void()> tap, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), row_(std::move(row))
{
    // The state is computed once from the model and shared by everything built below.
    const auto state = PermissionRows::rowState(row_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    card_ = new PermissionRowCard(row_, state, this);
    // Whether the row is actionable is captured by value, so a click on a row that cannot be acted
    // on, or with no tap handler, does nothing.
    connect(card_, &QAbstractButton::clicked, this, [actionable = state.actionable, tap = std::move(tap)] {
        if (actionable && tap) tap();
    });
    column->addWidget(card_);
    // The note is optional. When it is present it sits under the card, indented 4 points like the
    // stuck line.
    if (row_.note) {
        auto* note = new KitLabel(QString::fromStdString(*row_.note), Type::Role::callout, Palette::Color::text2, this);
        note->setBaseSize(12, Type::Weight::regular);
        note->setWordWrap(true);
        note->setContentsMargins(4, 0, 0, 0);
        column->addWidget(note);
    }
    if (state.stuckLine) {
        auto* line = new QHBoxLayout();
        line->setContentsMargins(4, 0, 0, 0);
        line->setSpacing(8);
        // The copy strings are converted with their explicit size, so no terminating null is read.
        auto* held = new KitLabel(QString::fromUtf8(Copy::permissionStuck.data(), qsizetype(Copy::permissionStuck.size())), Type::Role::callout,
            Palette::Color::overInk, this);
        held->setBaseSize(12, Type::Weight::regular);
        held->setWordWrap(true);
        // Stretch 1 lets the warning wrap, while the button keeps its natural size at the right.
        line->addWidget(held, 1);
        // Without an open-settings handler, the stuck line shows only its text.
        if (openSettings) {
            settings_ = new PermissionRowSettingsButton(
                QString::fromUtf8(Copy::permissionOpenSettings.data(), qsizetype(Copy::permissionOpenSettings.size())), this);
            // This connection is made only when openSettings is non-empty, so the call needs no
            // check.
            connect(settings_, &QAbstractButton::clicked, this, [open = std::move(openSettings)] { open(); });
            line->addWidget(settings_, 0, Qt::AlignVCenter);
        }
        column->addLayout(line);
    }
}
