/*
 * Tests the visual widgets and image helpers: the growth tree's sway and settle, the seed glyph,
 * the ambient field's ticking, the mark's sizes and alpha, the brand images, the logo player's
 * calls and the logo without a movie. Widget tests go through VisualsViewTest::place, which sets
 * reduced motion on the fake desktop, builds a TextSized root around one view, shows it and runs
 * pending events. Time then moves only through queue.advanceBy, so every animation step is
 * deterministic. The logo player is driven against FakeMoviePlayer, and its recorded call strings
 * are compared as whole lists.
 */
#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "visuals/Brand.h"
#include "visuals/DMarkImage.h"
#include "visuals/GrowthTreeView.h"
#include "visuals/LiveFieldView.h"
#include "visuals/LogoMark.h"
#include "visuals/LogoPlayer.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// A view inside a root of the kit's look, shown, on virtual time.
class VisualsViewTest : public ::testing::Test {
protected:
    // Reduced motion is set before the root is built, so the view sees it from construction.
    // Assigning a new root destroys the previous one and its view, so a second place() in one test
    // replaces the first view. The returned pointer is owned by the page's layout.
    template <typename View, typename... Args>
    View* place(QSize size, bool reduceMotion, Args&&... args)
    {
        desktop.setReduceMotion(reduceMotion);
        View* view = nullptr;
        root = std::make_unique<TextSized>(scale, appearance, [&] {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            view = new View(queue, queue.clock(), std::forward<Args>(args)...);
            column->addWidget(view);
            return page;
        });
        root->resize(size);
        root->show();
        // Processing events lets show and layout finish before the test reads the view's state or
        // grabs pixels.
        QApplication::processEvents();
        return view;
    }

    // Grabs the whole root, page included, so comparisons cover everything drawn inside it.
    QImage shot() { return root->grab().toImage(); }

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeDisplayOptions desktop;
    // Built from desktop, so desktop must be declared above it.
    Appearance appearance{desktop};
    TextScale scale;
    std::unique_ptr<TextSized> root;
};

// Points scale with stage (stage 5 gives 50), and progress is fixed at 0.5, so tests vary only
// stage and vitality.
Growth grownTo(int stage, double vitality = 1)
{
    Growth g;
    g.stage = stage;
    g.progress = 0.5;
    g.vitality = vitality;
    g.points = 10 * stage;
    return g;
}

// A movie of a given length that records what the player asks.
struct FakeMoviePlayer final : MoviePlayer {
    // A 3 s length with the 1.2 used below gives a play rate of 2.5 through LogoPlayer::rateFor.
    std::optional<double> length = 3;
    bool hasMovie = true;
    std::optional<bool> loaded;
    double time = 0;
    std::vector<std::string> calls;

    bool load(bool dark) override
    {
        // With no movie, load fails and records nothing, which the final logo case checks.
        if (!hasMovie) return false;
        loaded = dark;
        time = 0;
        calls.push_back(dark ? "load dark" : "load light");
        return true;
    }
    void unload() override { calls.push_back("unload"); }
    std::optional<double> duration() const override { return length; }
    double currentTime() const override { return time; }
    // Infinity is written as "seek end"; other values keep the first three characters of
    // std::to_string, so 1.5 becomes "1.5".
    void seek(double seconds) override { calls.push_back(std::isinf(seconds) ? "seek end" : "seek " + std::to_string(seconds).substr(0, 3)); }
    // Four characters of std::to_string, so a rate of 2.5 becomes "2.50".
    void play(double rate) override { calls.push_back("play " + std::to_string(rate).substr(0, 4)); }
    void pause() override { calls.push_back("pause"); }
};

} // namespace

TEST_F(VisualsViewTest, TheTreeSwaysOnlyInABreezeOnScreenWithMotion)
{
    auto* tree = place<GrowthTreeView>(QSize(220, 600), false, GrowthTreeView::Options{});
    tree->setGrowth(grownTo(5), 12);
    // Swaying needs a breeze, a shown root, a tree past stage 0 and motion allowed; each check
    // below removes one of these.
    EXPECT_FALSE(tree->swaying()) << "no breeze";
    tree->setBreeze(true);
    EXPECT_TRUE(tree->swaying());
    const QImage first = shot();
    queue.advanceBy(1s);
    // One virtual second of sway changes the grabbed pixels.
    EXPECT_NE(shot(), first) << "the rings turned";
    root->hide();
    EXPECT_FALSE(tree->swaying()) << "hidden";
    root->show();
    EXPECT_TRUE(tree->swaying());
    tree->setGrowth(grownTo(0), 12);
    EXPECT_FALSE(tree->swaying()) << "a seed has nothing to sway";

    // Same tree with reduced motion set, which alone is enough to stop the sway.
    auto* still = place<GrowthTreeView>(QSize(220, 600), true, GrowthTreeView::Options{});
    still->setGrowth(grownTo(5), 12);
    still->setBreeze(true);
    EXPECT_FALSE(still->swaying()) << "reduced motion";
}

TEST_F(VisualsViewTest, TheTreeSettlesOnARiseOnly)
{
    auto* tree = place<GrowthTreeView>(QSize(220, 600), false, GrowthTreeView::Options{});
    tree->setGrowth(grownTo(3), 12);
    // The first growth set on a tree starts fully settled.
    EXPECT_DOUBLE_EQ(tree->settle(), 1) << "not on first appearance";
    tree->setGrowth(grownTo(4), 12);
    // A rise from stage 3 to 4 restarts settle at 0 and starts its timer.
    EXPECT_DOUBLE_EQ(tree->settle(), 0);
    EXPECT_TRUE(tree->settling());
    queue.advanceBy(0.7s);
    EXPECT_GT(tree->settle(), 0.5);
    EXPECT_LT(tree->settle(), 1);
    // After 1.45 s in total the settle has reached exactly 1 and the timer is gone.
    queue.advanceBy(0.75s);
    EXPECT_DOUBLE_EQ(tree->settle(), 1);
    EXPECT_FALSE(tree->settling()) << "the settle's timer ends with it";
    tree->setGrowth(grownTo(3), 12);
    EXPECT_DOUBLE_EQ(tree->settle(), 1) << "a fall is immediate";

    auto* still = place<GrowthTreeView>(QSize(220, 600), true, GrowthTreeView::Options{});
    still->setGrowth(grownTo(3), 12);
    still->setGrowth(grownTo(4), 12);
    EXPECT_DOUBLE_EQ(still->settle(), 1) << "reduced motion";
    EXPECT_FALSE(still->settling());
}

TEST_F(VisualsViewTest, ASeedIsOnlyTheGlyphAtTheBase)
{
    auto* tree = place<GrowthTreeView>(QSize(200, 300), false, GrowthTreeView::Options{});
    tree->setGrowth(grownTo(0), 12);
    const QImage picture = tree->grab().toImage();
    int inked = 0, inkedNearBase = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 0) {
                ++inked;
                // The base box is within 6 px of x = 182 (0.91 × 200) and in the bottom 14 rows (y
                // ≥ 286); every inked pixel must fall inside it.
                if (std::abs(x - 0.91 * 200) <= 6 && y >= 300 - 14) ++inkedNearBase;
            }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(inked, inkedNearBase);
}

TEST_F(VisualsViewTest, TheFieldTicksOnlyWhileAnimated)
{
    auto* field = place<LiveFieldView>(QSize(780, 422), false, LiveBg::forState("active", false));
    EXPECT_TRUE(field->ticking());
    const QImage first = shot();
    queue.advanceBy(0.1s);
    // A tenth of a virtual second is enough to move the field's sprites.
    EXPECT_NE(shot(), first) << "the sprites moved";
    field->setBg(LiveBg::forState("stuck", false));
    EXPECT_TRUE(field->ticking()) << "a retarget keeps the ticker";
    field->setOccluded(true);
    EXPECT_FALSE(field->ticking());
    const QImage wash = shot();
    queue.advanceBy(0.1s);
    EXPECT_EQ(shot(), wash) << "the wash stands still";
    field->setOccluded(false);
    EXPECT_TRUE(field->ticking());
    // The field's own clock is back at 0 after occlusion ends.
    EXPECT_DOUBLE_EQ(field->clock()->t(), 0) << "a field shown again starts afresh";
    field->setBg(LiveBg::forState("completed", false));
    EXPECT_FALSE(field->ticking()) << "still";
    root->hide();
    // While the root is hidden, retargeting to an animated state does not start the ticker.
    field->setBg(LiveBg::forState("active", false));
    EXPECT_FALSE(field->ticking()) << "hidden";

    // Reduced motion keeps an active field from ticking at all.
    auto* reduced = place<LiveFieldView>(QSize(780, 422), true, LiveBg::forState("active", false));
    EXPECT_FALSE(reduced->ticking());
}

TEST(VisualsMarkTest, MarkSizesCacheAndAlpha)
{
    using S = DMark::State;
    EXPECT_EQ(DMark::size(S::off), QSizeF(17, 18));
    EXPECT_EQ(DMark::size(S::active), QSizeF(23.6, 18));
    EXPECT_EQ(DMark::size(S::fault), QSizeF(21.6, 18));
    EXPECT_EQ(DMark::size(S::drifting), QSizeF(18, 18));
    EXPECT_EQ(DMark::image(S::active).cacheKey(), DMark::image(S::active).cacheKey()) << "the same image twice";
    EXPECT_NE(DMark::image(S::active).cacheKey(), DMark::image(S::fault).cacheKey());

    const QImage active = DMark::image(S::active, 10);
    // At scale 10 this samples x = (17 + 2.4 + 2.1) × 10 = 215, y = 90, which must be fully
    // opaque.
    EXPECT_EQ(qAlpha(active.pixel(static_cast<int>((17 + 2.4 + 2.1) * 10), 90)), 255) << "the dot's centre";
    EXPECT_EQ(qAlpha(active.pixel(2, 2)), 0) << "a corner of the art is clear";
    const QImage drifting = DMark::image(S::drifting, 10);
    // At scale 10, pixel (10, 90) must be opaque and (1, 1) clear.
    EXPECT_EQ(qAlpha(drifting.pixel(10, 90)), 255) << "the square's edge";
    EXPECT_EQ(qAlpha(drifting.pixel(1, 1)), 0) << "the rounded corner";
    const QImage off = DMark::image(S::off, 10);
    const QImage ready = DMark::image(S::ready, 10);
    // Scans both images for their highest alpha: ready reaches 255, off peaks near 140 (0.55 × 255
    // ≈ 140.25), within 2.
    int offMax = 0, readyMax = 0;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) {
            offMax = std::max(offMax, qAlpha(off.pixel(x, y)));
            readyMax = std::max(readyMax, qAlpha(ready.pixel(x, y)));
        }
    EXPECT_EQ(readyMax, 255);
    EXPECT_NEAR(offMax, 0.55 * 255, 2) << "off is the art at 0.55";
}

TEST(VisualsBrandTest, LockupAndWordmarkForBothLooks)
{
    for (const bool dark : {true, false}) {
        const QImage lockup = Brand::lockup(dark);
        const QImage wordmark = Brand::wordmark(dark);
        ASSERT_FALSE(lockup.isNull());
        ASSERT_FALSE(wordmark.isNull());
        EXPECT_GT(lockup.deviceIndependentSize().width(), wordmark.deviceIndependentSize().width()) << "the ring comes first";
        EXPECT_EQ(wordmark.deviceIndependentSize().height(), 24);
        EXPECT_EQ(Brand::wordmark(dark).cacheKey(), wordmark.cacheKey()) << "kept";
    }
    // Returns the colour of the first fully opaque pixel in row order, or an invalid QColor if no
    // pixel is opaque.
    const auto inkOf = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) return QColor(image.pixel(x, y));
        return QColor();
    };
    EXPECT_GT(inkOf(Brand::wordmark(true)).lightness(), 200) << "white for dark";
    EXPECT_LT(inkOf(Brand::wordmark(false)).lightness(), 60) << "ink for light";
}

TEST(VisualsLogoTest, RatesAndSchemes)
{
    // 3 s against a 1.2 maximum gives 3 / 1.2 = 2.5; a 1 s movie already fits and plays at 1, as
    // do missing, infinite and zero inputs.
    EXPECT_DOUBLE_EQ(LogoPlayer::rateFor(3, 1.2), 2.5);
    EXPECT_DOUBLE_EQ(LogoPlayer::rateFor(1, 1.2), 1);
    EXPECT_DOUBLE_EQ(LogoPlayer::rateFor(3, 0), 1) << "maxDuration 0 plays at its own speed";
    EXPECT_DOUBLE_EQ(LogoPlayer::rateFor(std::nullopt, 1.2), 1);
    EXPECT_DOUBLE_EQ(LogoPlayer::rateFor(std::numeric_limits<double>::infinity(), 1.2), 1);

    // Each case shows the dark scheme with its reduced-motion flag, runs the optional follow-up,
    // then compares the full list of movie calls.
    struct Case {
        const char* name;
        bool reduceMotion;
        std::function<void(LogoPlayer&, FakeMoviePlayer&)> then;
        std::vector<std::string> calls;
    };
    for (const Case& c : {
             Case{"plays at once", false, {}, {"load dark", "play 2.50"}},
             Case{"reduced motion rests on the last frame", true, {}, {"load dark", "seek end"}},
             Case{"the same scheme again does nothing", false, [](LogoPlayer& p, FakeMoviePlayer&) { p.show(true, false); }, {"load dark", "play 2.50"}},
             Case{"a switch mid-play goes on from the moment", false,
                 [](LogoPlayer& p, FakeMoviePlayer& m) {
                     // The movie is 1.5 s in when the light scheme is asked for, so the new movie
                     // seeks to 1.5 and plays on at 2.50.
                     m.time = 1.5;
                     p.show(false, false);
                 },
                 {"load dark", "play 2.50", "load light", "seek 1.5", "play 2.50"}},
             Case{"a switch after the end shows the other last frame", false,
                 [](LogoPlayer& p, FakeMoviePlayer& m) {
                     // Once the movie has ended, switching scheme only seeks the light movie to
                     // its end without playing.
                     m.onEnded();
                     p.show(false, false);
                 },
                 {"load dark", "play 2.50", "load light", "seek end"}},
             Case{"torn down", false, [](LogoPlayer& p, FakeMoviePlayer&) { p.teardown(); }, {"load dark", "play 2.50", "pause", "unload"}},
         }) {
        SCOPED_TRACE(c.name);
        FakeMoviePlayer movie;
        LogoPlayer player(movie);
        player.show(true, c.reduceMotion);
        if (c.then) c.then(player, movie);
        EXPECT_EQ(movie.calls, c.calls);
    }
    // Without a movie, showing loads nothing, leaves loadedDark false and makes no calls.
    FakeMoviePlayer none;
    none.hasMovie = false;
    LogoPlayer player(none);
    player.show(true, false);
    EXPECT_FALSE(player.loadedDark());
    EXPECT_TRUE(none.calls.empty());
}

TEST_F(VisualsViewTest, WithoutAMovieTheLogoIsTheWordmarkAtItsHeight)
{
    LogoMark mark(queue, 32, 1.2);
    EXPECT_FALSE(mark.playsMovie());
    EXPECT_EQ(mark.height(), 32);
    // The width keeps the wordmark's 92:24 shape at height 32: lround(92 × 32 / 24) =
    // lround(122.67) = 123.
    EXPECT_EQ(mark.width(), static_cast<int>(std::lround(92.0 * 32 / 24)));
    EXPECT_EQ(mark.accessibleName(), "Zelkor");
}
