/*
 * Tests that views under a KitTestRoot follow its text scale and appearance. The root rebuilds its
 * content only when the factor changes, labels recolour as the theme and contrast change, loose
 * widgets use defaults, and every symbol in the table renders.
 */
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include "KitTestRoot.h"

#include <gtest/gtest.h>

using Palette::Color;

// Setting the factor it already has leaves the build count and the content widget unchanged. At
// 1.15, body text is 13 × 1.15 = 14.95, which rounds to 15, and 28 becomes 32.2, which rounds to
// 32.
TEST(TextSizedTest, RebuildsItsContentOnlyForANewTextSize)
{
    KitTestRoot window;
    QWidget* first = window.root.content();
    EXPECT_EQ(window.builds, 1);
    window.scale.setFactor(1.0);
    EXPECT_EQ(window.root.content(), first);
    window.scale.setFactor(1.15);
    EXPECT_EQ(window.builds, 2);
    auto* label = window.add(new KitLabel("Body", Type::Role::body, Color::text));
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(KitStyle::scaled(28, label), 32);
}

TEST(TextSizedTest, LabelsTakeTheNewLookWhenItChanges)
{
    KitTestRoot window;
    auto* label = window.add(new KitLabel("Body", Type::Role::body, Color::text3));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x5F675D));
    window.desktop.setPrefersDark(true); // the theme follows the desktop
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x8E978C));
    // Contrast observation is switched on before the desktop setting flips, so the label hears the
    // change.
    window.appearance.observeContrastChanges();
    window.desktop.setIncreaseContrast(true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xACAE9E));
    EXPECT_EQ(window.root.palette().color(QPalette::Window), QColor(0x151816));
    // An explicit light preference overrides the dark desktop that the theme was following.
    window.appearance.applyTheme(ThemePref::light);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x46483E));
}

TEST(TextSizedTest, ViewsOutsideAnyRootUseTheDefaults)
{
    QWidget loose;
    EXPECT_EQ(KitStyle::textFactor(&loose), 1.0);
    EXPECT_FALSE(KitStyle::look(&loose).dark);
    EXPECT_FALSE(KitStyle::reduceMotion(&loose));
}

TEST(SymbolTest, EveryTableSymbolDrawsAndUnknownNamesDrawNothing)
{
    ASSERT_FALSE(Symbol::all().empty());
    for (const auto& entry : Symbol::all()) {
        // At scale 2.0 a 16-point symbol renders at 32 × 32 pixels. More than 10 pixels with any
        // alpha counts as having drawn something.
        const QImage image = Symbol::image(entry.name, 16, QColor(0x4E650A), Type::Weight::regular, 2.0);
        ASSERT_FALSE(image.isNull()) << entry.name;
        EXPECT_EQ(image.size(), QSize(32, 32));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 10) << entry.name;
    }
    for (const char* name : {"checkmark", "person.2", "chevron.right", "xmark.circle.fill", "arrow.uturn.backward",
                             "chart.line.uptrend.xyaxis", "checkmark.shield", "scope"}) {
        EXPECT_TRUE(Symbol::exists(name)) << name;
    }
    EXPECT_TRUE(Symbol::image("no.such.symbol", 16, Qt::black).isNull());
    // A badge cuts its mark out of the filled shape.
    const QImage badge = Symbol::image("checkmark.circle.fill", 24, QColor(0x4E650A));
    // This pixel sits near the left edge at mid-height, inside the filled disc, so it carries the
    // full fill colour.
    EXPECT_EQ(QColor(badge.pixel(3, 12)).rgb(), QColor(0x4E650A).rgb());
}
