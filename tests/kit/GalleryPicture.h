#pragma once

// Drawing one view into a PNG file for the review galleries, in one of the
// looks they all show.

#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include "FakeDisplayOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>

struct GalleryLook {
    const char* name;
    bool dark;
    bool contrast;
    double factor;
};

// Light, dark, both with increased contrast, and light at the largest text.
inline constexpr std::array<GalleryLook, 5> kGalleryLooks{{{"light", false, false, 1.0}, {"dark", true, false, 1.0},
    {"light-contrast", false, true, 1.0}, {"dark-contrast", true, true, 1.0}, {"light-largest", false, false, 1.3}}};

// The output folder named on the command line, made when missing; none
// (after saying why) without one.
inline std::optional<QString> galleryFolder(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return std::nullopt;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(folder));
        return std::nullopt;
    }
    std::printf("writing to %s\n", qPrintable(folder));
    return folder;
}

inline void gallerySettle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One picture, `<name>-<look>.png` in `folder`: `build` makes the view
// inside a root of the look, `after` moves it into the state to show once
// it is on screen. A `size` of height 0 is as tall as the view wants at
// that width.
inline bool galleryPicture(const QString& folder, const GalleryLook& look, const QString& name, QSize size,
    const std::function<QWidget*()>& build, const std::function<void(QWidget*)>& after = {})
{
    FakeDisplayOptions desktop;
    desktop.setPrefersDark(look.dark);
    desktop.setIncreaseContrast(look.contrast);
    Appearance appearance(desktop);
    TextScale scale;
    scale.setFactor(look.factor);
    QWidget* view = nullptr;
    TextSized root(scale, appearance, [&] {
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, look.dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf4));
        page->setPalette(p);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        view = build();
        column->addWidget(view);
        return page;
    });
    const bool fit = size.height() == 0;
    root.resize(size.width(), fit ? 200 : size.height());
    root.show();
    gallerySettle(30);
    if (after) after(view);
    gallerySettle(fit ? 30 : 60);
    if (fit) {
        const int height = root.hasHeightForWidth() ? root.heightForWidth(size.width()) : root.sizeHint().height();
        root.resize(size.width(), std::max(120, height));
        gallerySettle(60);
    }
    const QString file = QDir(folder).filePath(name + "-" + QString::fromLatin1(look.name) + ".png");
    const bool ok = root.grab().save(file);
    if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return ok;
}
