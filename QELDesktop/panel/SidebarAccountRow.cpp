/*
 * A clickable sidebar row with an avatar, a one-line label and a chevron at the right; a click
 * runs the stored action. From the left, the layout is padding, avatar, gap, label, gap, minimum
 * space, chevron, padding. lineLeft and lineRight bound the label span for painting, eliding and
 * size hints. The avatar is a child widget created by setAccount and kept centered on each paint.
 * The label and chevron are drawn in paintEvent.
 */
#include "panel/SidebarAccountRow.h"

#include "kit/Avatar.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace {
constexpr int kAccountPadX = 16;
constexpr int kAccountPadY = 8;
constexpr int kAccountGap = 8;
constexpr int kAccountMinSpace = 4;
} // namespace

SidebarAccountRow::SidebarAccountRow(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , action_(std::move(action))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty action turns the click into a no-op.
        if (action_) action_();
    });
}

void SidebarAccountRow::setAccount(const QString& line, const QString& monogram, std::optional<QImage> picture)
{
    setText(line);
    setAccessibleName(line);
    // A new avatar is built on the first call or when the monogram changes. Otherwise only its
    // picture is replaced.
    if (!avatar_ || monogram != monogram_) {
        // The monogram is fixed at construction: a new one needs a new avatar.
        delete avatar_;
        monogram_ = monogram;
        avatar_ = new Avatar(std::nullopt, monogram_, kAvatarSize, this);
        // Without this, clicks on the avatar would not reach the button.
        avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar_->show();
    }
    avatar_->setImage(std::move(picture));
    // Vertical centering: a 40-pixel row with a 24-pixel avatar puts it at y 8.
    avatar_->move(kAccountPadX, (height() - avatar_->height()) / 2);
    update();
}

bool SidebarAccountRow::showsPicture() const { return avatar_ && avatar_->showsImage(); }

int SidebarAccountRow::lineLeft() const { return kAccountPadX + static_cast<int>(kAvatarSize) + kAccountGap; }

int SidebarAccountRow::lineRight() const
{
    const int chevron = KitStyle::scaled(11, this);
    // Example: width 300 with an 11-pixel chevron gives 300−16−11−8−4 = 261.
    return width() - kAccountPadX - chevron - kAccountGap - kAccountMinSpace;
}

QString SidebarAccountRow::shownLine() const
{
    const QFontMetrics metrics(KitStyle::font(Type::Role::callout, this, Type::Weight::semibold));
    // The middle of the label is elided, keeping its start and end. The clamp stops a very narrow
    // row from asking for a negative width.
    return metrics.elidedText(text(), Qt::ElideMiddle, std::max(0, lineRight() - lineLeft()));
}

QSize SidebarAccountRow::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::font(Type::Role::callout, this, Type::Weight::semibold));
    // The height is the taller of avatar and text line, plus 8 pixels above and below.
    const int height = std::max(static_cast<int>(kAvatarSize), metrics.height()) + 2 * kAccountPadY;
    return {lineLeft() + metrics.horizontalAdvance(text()) + kAccountGap + kAccountMinSpace + KitStyle::scaled(11, this) + kAccountPadX, height};
}

// Leaves at least 40 pixels for the label and ignores the chevron.
QSize SidebarAccountRow::minimumSizeHint() const { return {lineLeft() + kAccountPadX + 40, sizeHint().height()}; }

void SidebarAccountRow::paintEvent(QPaintEvent*)
{
    // Repositioning here keeps the avatar centered after resizes, which setAccount alone does not
    // cover.
    if (avatar_) avatar_->move(kAccountPadX, (height() - avatar_->height()) / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pressing dims the label and chevron to 60%. The avatar is a separate widget and is not
    // dimmed.
    if (isDown()) painter.setOpacity(0.6);
    painter.setFont(KitStyle::font(Type::Role::callout, this, Type::Weight::semibold));
    painter.setPen(KitStyle::color(Palette::Color::text, this));
    painter.drawText(QRect(lineLeft(), 0, std::max(0, lineRight() - lineLeft()), height()), Qt::AlignVCenter | Qt::AlignLeft, shownLine());
    const int chevron = KitStyle::scaled(11, this);
    const QImage image = Symbol::image("chevron.right", chevron, KitStyle::color(Palette::Color::text4, this), Type::Weight::heavy, devicePixelRatioF());
    // A missing symbol image is skipped, and the row draws without a chevron.
    if (!image.isNull()) painter.drawImage(QRectF(width() - kAccountPadX - chevron, (height() - chevron) / 2.0, chevron, chevron), image);
}
