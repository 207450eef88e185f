/*
 * Keeps the kit's text scale and appearance in step with the session store: launch applies the
 * stored choices, and each setter stores first, then applies.
 */
#include "app/wiring/KitWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/DemoWiring.h"
#include "store/SessionStore.h"

// textScale and appearance are declared before demo, so both already exist when demo is handed
// them.
KitWiring::KitWiring(AppSeams& seams, SessionStore& store)
    : appearance(seams.display), demo(std::make_unique<DemoWiring>(seams, textScale, appearance)), store_(store)
{
}

KitWiring::~KitWiring() = default;

double KitWiring::textFactor(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return 1.0;
    case TextSizePref::larger: return 1.15;
    case TextSizePref::largest: return 1.3;
    }
    // A value outside the three cases gets the standard factor.
    return 1.0;
}

void KitWiring::applyTextSize() { textScale.setFactor(textFactor(store_.textSize())); }

void KitWiring::applyTheme()
{
    appearance.applyTheme(store_.theme());
    appearance.observeContrastChanges();
}

void KitWiring::setTheme(ThemePref theme)
{
    store_.setTheme(theme);
    appearance.applyTheme(theme);
}

void KitWiring::setTextSize(TextSizePref size)
{
    store_.setTextSize(size);
    textScale.setFactor(textFactor(size));
}
