/*
 * Shows the logo as a fixed-size widget. When the scheme has movie frames, it owns a
 * LiveMoviePlayer driven by a LogoPlayer and repaints on each frame; otherwise it paints the still
 * wordmark. follow passes the scheme and the motion setting to the player and repaints. Paint fits
 * whichever image it has, centred and keeping its aspect.
 */
#include "visuals/LogoMark.h"

#include "kit/KitStyle.h"
#include "visuals/Brand.h"
#include "visuals/LiveMoviePlayer.h"
#include "visuals/LogoPlayer.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr double kLogoMovieHeight = 1.895954;
constexpr double kLogoMovieAspect = 1.689024;
} // namespace

LogoMark::LogoMark(MainQueue& queue, double wordmarkHeight, double maxDuration, QWidget* parent)
    : QWidget(parent)
    , wordmarkHeight_(wordmarkHeight)
{
    setObjectName("logoMark");
    setAccessibleName(QStringLiteral("Zelkor"));
    if (LiveMoviePlayer::available(dark())) {
        movie_ = std::make_unique<LiveMoviePlayer>(queue);
        movie_->onFrame = [this] { update(); };
        player_ = std::make_unique<LogoPlayer>(*movie_);
        player_->maxDuration = maxDuration;
    }
    const QSize hint = sizeHint();
    // The size is fixed once from the hint here; later scheme changes do not resize the widget.
    setFixedSize(hint);
    follow();
}

LogoMark::~LogoMark()
{
    // Stops and unloads the movie through the LogoPlayer before the members are destroyed.
    if (player_) player_->teardown();
}

bool LogoMark::dark() const { return KitStyle::look(this).dark; }

QSize LogoMark::sizeHint() const
{
    if (player_) {
        const double h = wordmarkHeight_ * kLogoMovieHeight;
        // For example, a wordmark height of 20 gives h ≈ 37.9, so the widget is 64 × 38.
        return {static_cast<int>(std::lround(h * kLogoMovieAspect)), static_cast<int>(std::lround(h))};
    }
    const QImage mark = Brand::wordmark(dark());
    if (mark.isNull()) return {0, 0};
    const QSizeF points = mark.deviceIndependentSize();
    // The width keeps the wordmark's own aspect. A 120 × 30 point image at height 20 gives 80 ×
    // 20.
    return {static_cast<int>(std::lround(points.width() * wordmarkHeight_ / points.height())), static_cast<int>(std::lround(wordmarkHeight_))};
}

void LogoMark::follow()
{
    if (player_) player_->show(dark(), KitStyle::reduceMotion(this));
    update();
}

void LogoMark::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) follow();
}

void LogoMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With a movie, only its frame is used; a null frame draws nothing rather than falling back to
    // the wordmark.
    const QImage picture = movie_ ? movie_->frame() : Brand::wordmark(dark());
    if (picture.isNull()) return;
    // Fitted inside, keeping its aspect, centred.
    QSizeF fitted = picture.deviceIndependentSize();
    fitted.scale(size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), picture);
}
