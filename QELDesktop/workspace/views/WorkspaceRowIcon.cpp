/*
 * Finds application icons through the supplied name lookup with a cache, chooses each row's icon
 * shape and paints it. shape tests the readiness, the address, the subject kind and the bundle id
 * in turn, and only then asks the icon cache. The constructor reuses the cache to fetch the icon
 * itself. paintEvent draws the found icon, or else a globe or a dashed symbol sized by the text
 * factor, faded for a removed member.
 */
#include "workspace/views/WorkspaceRowIcon.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"
#include "kit/TextSized.h"

#include <QPainter>
#include <cmath>
#include <filesystem>

std::optional<QIcon> WorkspaceIcons::lookup(const std::string& bundleId)
{
    // A cached id returns at once, without asking iconName_.
    if (const auto found = cache_.find(bundleId); found != cache_.end()) return found->second;
    const auto name = iconName_ ? iconName_(bundleId) : std::nullopt;
    // An empty name counts the same as no name.
    if (!name || name->empty()) return std::nullopt;
    const QString text = QString::fromStdString(*name);
    // An absolute path is loaded as a file, and anything else is looked up as a theme icon name.
    const QIcon icon = std::filesystem::path(*name).is_absolute() ? QIcon(text) : QIcon::fromTheme(text);
    // An icon that gives no 16-pixel pixmap counts as not found and is not cached, so the next
    // lookup tries again.
    if (icon.isNull() || icon.pixmap(WorkspaceRowIcon::kSide).isNull()) return std::nullopt;
    cache_.emplace(bundleId, icon);
    return icon;
}

WorkspaceRowIcon::Shape WorkspaceRowIcon::shape(const WorkspaceResourceState& state, WorkspaceIcons& icons)
{
    const auto& resource = state.resource;
    if (state.readiness == WorkspaceReadiness::browser) return Shape::site;
    // A ready member with no bundle id but with a launch address opens as a site.
    if (state.readiness == WorkspaceReadiness::ready && !resource.bundleId && state.launchURL()) return Shape::site;
    if (resource.subject.kind == WorkspaceSubject::Kind::website) return Shape::site;
    if (!resource.bundleId) return Shape::missingApp;
    return icons.lookup(*resource.bundleId) ? Shape::appIcon : Shape::missingApp;
}

WorkspaceRowIcon::WorkspaceRowIcon(const WorkspaceResourceState& state, WorkspaceIcons& icons, QWidget* parent)
    : QWidget(parent)
    , shape_(shape(state, icons))
    , removed_(state.readiness == WorkspaceReadiness::removed)
{
    setObjectName(QStringLiteral("workspaceRowIcon"));
    setFixedSize(kSide, kSide);
    // This second lookup hits the cache entry that shape just filled.
    if (shape_ == Shape::appIcon) icon_ = icons.lookup(*state.resource.bundleId);
}

void WorkspaceRowIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(removed_ ? 0.4 : 1.0);
    if (shape_ == Shape::appIcon && icon_) {
        icon_->paint(&painter, rect(), Qt::AlignCenter);
        return;
    }
    const auto* sized = TextSized::of(this);
    // The symbol is 13 points times the text factor, rounded; a factor of 1.5 gives 19.5, which
    // rounds to 20.
    const int points = static_cast<int>(std::lround(13 * (sized ? sized->factor() : 1.0)));
    const bool site = shape_ == Shape::site;
    const QImage image = Symbol::image(site ? "globe" : "app.dashed", points,
        KitStyle::color(site ? Palette::Color::text3 : Palette::Color::text4, this), Type::Weight::regular, devicePixelRatioF());
    if (image.isNull()) return;
    // Dividing by the image's pixel ratio gives its logical size, which is then centred in the
    // square.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}
