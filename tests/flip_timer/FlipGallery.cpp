// The progress rings and the status dot for review, in every gallery look:
// the session ring running and over, the moved ring bare and with its
// caption, and the dot still and live. Rings are drawn grown in.
#include "../kit/GalleryPicture.h"
#include "flip_timer/MovedRing.h"
#include "flip_timer/SessionRing.h"
#include "flip_timer/StatusDot.h"
#include "kit/KitStyle.h"

#include <QApplication>
#include <QHBoxLayout>

namespace {

QWidget* flipGalleryRow(std::initializer_list<QWidget*> views)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(20);
    for (auto* view : views) layout->addWidget(view, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

SessionView::Active flipGallerySession()
{
    SessionView::Active s;
    s.plannedMinutes = 25;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        ok &= galleryPicture(*folder, look, "session-ring", QSize(240, 0), [] {
            return flipGalleryRow({new SessionRing(flipGallerySession(), 0.62, false), new SessionRing(flipGallerySession(), 0.0, false),
                                   new SessionRing(flipGallerySession(), 1.0, true)});
        }, [](QWidget*) { gallerySettle(800); });
        ok &= galleryPicture(*folder, look, "moved-ring", QSize(360, 0), [] {
            return flipGalleryRow({new MovedRing(0.666, 4, 6, true), new MovedRing(0.4, 2, 5, false)});
        }, [](QWidget*) { gallerySettle(800); });
        ok &= galleryPicture(*folder, look, "status-dot", QSize(160, 0), [] {
            return flipGalleryRow({new StatusDot(KitStyle::color(Palette::Color::text3, Palette::Look{}), false),
                                   new StatusDot(KitStyle::color(Palette::Color::live, Palette::Look{}), true)});
        }, [](QWidget*) { gallerySettle(400); });
    }
    return ok ? 0 : 1;
}
