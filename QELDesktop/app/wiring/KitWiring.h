#pragma once

#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"

#include <memory>

struct AppSeams;
class DemoWiring;
class SessionStore;

// The design kit's text scale and appearance, which every window drawn
// with the kit reads, and the two settings that change them. Nothing is
// applied before launch. Main thread.
class KitWiring {
public:
    KitWiring(AppSeams& seams, SessionStore& store);
    ~KitWiring();
    KitWiring(const KitWiring&) = delete;
    KitWiring& operator=(const KitWiring&) = delete;

    static double textFactor(TextSizePref size);

    // The stored size and theme, applied at launch; the appearance then
    // follows the desktop's contrast.
    void applyTextSize();
    void applyTheme();
    // Each is stored first, then applied.
    void setTheme(ThemePref theme);
    void setTextSize(TextSizePref size);

    TextScale textScale;
    Appearance appearance;
    // The developer windows that follow the text size: the loop demo.
    std::unique_ptr<DemoWiring> demo;

private:
    SessionStore& store_;
};
