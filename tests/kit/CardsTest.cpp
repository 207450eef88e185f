/*
 * Exercises the kit's card and row widgets by placing each in a fresh KitTestRoot window and
 * checking their text, geometry, KitStyle colours and callback counts after simulated clicks, key
 * presses and hovers. `window.add` returns the widget it placed, and its optional second argument
 * is used here as the width offered. `window.settle` runs before any read of child positions that
 * depend on layout. Callbacks are lambdas that capture local counters or vectors by reference, so
 * each check reads how many times, and with what, the widget called back.
 */
#include "kit/Avatar.h"
#include "kit/DisclosureRow.h"
#include "kit/ChipButton.h"
#include "kit/FactLine.h"
#include "kit/InlineHintRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/KitSwitch.h"
#include "kit/Monogram.h"
#include "kit/OptionChip.h"
#include "kit/PanelCard.h"
#include "kit/PillButton.h"
#include "kit/ProfileAskCard.h"
#include "kit/RevealCard.h"
#include "kit/SessionCard.h"
#include "kit/ToggleRow.h"

#include "KitTestRoot.h"

#include <QTest>
#include <gtest/gtest.h>

using Palette::Color;

namespace {
// Sends a QEnterEvent at local point (2, 2) straight to the widget, so its enter handling runs at
// once, as if the pointer had just come in near the top-left corner.
void hoverOver(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &enter);
}
} // namespace

// TEST_F builds a new fixture for each test, so widgets and scale or motion settings never carry
// from one test to the next.
class CardsTest : public ::testing::Test {
protected:
    KitTestRoot window;
};

TEST_F(CardsTest, SessionCardIsDarkInsideWhateverTheWindow)
{
    auto* card = window.add(new SessionCard);
    auto* inside = new KitLabel("Write the brief", Type::Role::body, Color::text);
    card->body()->addWidget(inside);
    auto* outside = window.add(new KitLabel("Outside", Type::Role::body, Color::text));
    // The look is resolved from where the label sits: under the card's body it is dark, and beside
    // the card in the same window it is not.
    EXPECT_TRUE(KitStyle::look(inside).dark);
    EXPECT_FALSE(KitStyle::look(outside).dark);
    EXPECT_EQ(KitStyle::color(Color::text, inside), QColor(0xEDEFE8));
    // The palette is checked only after restyle, so this covers the colour the label actually
    // applies, not just what KitStyle resolves.
    inside->restyle();
    EXPECT_EQ(inside->palette().color(QPalette::WindowText), QColor(0xEDEFE8));
    EXPECT_EQ(card->width(), 480); // fills the width offered
}

TEST_F(CardsTest, RevealCardAndItsBoundedPill)
{
    int dismissed = 0;
    // The lambda counts dismissals; the card's own behaviour after a click is checked separately
    // at the end.
    auto* card = window.add(new RevealCard("Your first session", Color::accentInk, "It is in History.", [&] { ++dismissed; }));
    EXPECT_EQ(card->findChild<KitLabel*>("line")->text(), "It is in History.");
    EXPECT_EQ(card->findChild<KitLabel*>("eyebrow")->text(), "Your first session");
    EXPECT_EQ(card->gotIt()->text(), "Got it");
    // 150 and 14 are the pill's width bound and the leading inset expected at this default width.
    EXPECT_EQ(card->gotIt()->width(), 150); // its whole bound when the card has room
    EXPECT_EQ(card->gotIt()->x(), 14);      // at the leading edge
    EXPECT_EQ(card->gotIt()->style(), PillButton::Style::ghost);
    QTest::mouseClick(card->gotIt(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(card->isVisible()); // the caller removes it
}

TEST_F(CardsTest, ProfileAskCardAnswersWithTheChipsText)
{
    std::vector<std::string> answers;
    int skipped = 0;
    // The answer callback receives the chip's text, so the vector records exactly what the user
    // picked.
    auto* card = window.add(new ProfileAskCard("When do you do your best work?", {"Early morning", "Evening"},
                                               [&](const std::string& a) { answers.push_back(a); }, [&] { ++skipped; }));
    auto chips = card->findChildren<OptionChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[1]->text(), "Evening");
    EXPECT_EQ(chips[1]->width(), chips[0]->width()); // full-width column
    QTest::mouseClick(chips[1], Qt::LeftButton);
    EXPECT_EQ(answers, std::vector<std::string>{"Evening"});
    EXPECT_EQ(card->skipButton()->width(), 120);
    QTest::mouseClick(card->skipButton(), Qt::LeftButton);
    EXPECT_EQ(skipped, 1);

    // An empty option list builds no chips and the card still constructs.
    auto* bare = window.add(new ProfileAskCard("Anything?", {}, [](const std::string&) {}, [] {}));
    EXPECT_TRUE(bare->findChildren<OptionChip*>().isEmpty());
}

TEST_F(CardsTest, OptionChipsLightUpOnHoverAndDimWhenDisabled)
{
    int taps = 0, cues = 0;
    // The arguments are the text, a disabled flag, the tap callback and a cue callback; this chip
    // is enabled.
    auto* chip = window.add(new OptionChip("Afternoon", false, [&] { ++taps; }, [&] { ++cues; }));
    EXPECT_EQ(chip->fill(), KitStyle::color(Color::card2, chip));
    hoverOver(chip);
    EXPECT_EQ(chip->fill(), KitStyle::color(Color::accentSoft, chip));
    EXPECT_EQ(chip->outline(), KitStyle::color(Color::accent, chip));
    QTest::mouseClick(chip, Qt::LeftButton);
    // One click fires both the cue and the tap once each.
    EXPECT_EQ(cues, 1);
    EXPECT_EQ(taps, 1);
    // A disabled chip keeps its resting fill on hover and ignores clicks, so `taps` stays at 1.
    auto* off = window.add(new OptionChip("Evening", true, [&] { ++taps; }));
    hoverOver(off);
    EXPECT_EQ(off->fill(), KitStyle::color(Color::card2, off));
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // A 404-character label in 200 pixels must stop at three lines of the 12-point medium font
    // plus 16 pixels, rather than growing taller with the text.
    auto* longest = window.add(new OptionChip(QString(400, 'w') + " end", false, [] {}), 200);
    EXPECT_LE(longest->height(), 3 * QFontMetrics(KitStyle::systemFont(12, Type::Weight::medium, longest)).lineSpacing() + 16);
}

TEST_F(CardsTest, FactLineKeepsItsLabelAndWrapsOrCutsItsValue)
{
    const QString longValue = "Open last quarter's brief, copy its structure, and replace every heading with one line.";
    // At 240 wide the value wraps to more than two lines.
    auto* wrapped = window.add(new FactLine("First move", longValue), 240);
    EXPECT_GT(wrapped->valueLines().size(), 2);
    // The joined lines equal a leading part of the value, so wrapping keeps the characters in
    // order and drops none of them, spaces included.
    EXPECT_EQ(wrapped->valueLines().join(""), longValue.left(wrapped->valueLines().join("").size()));
    // The extra arguments are a null pointer, a 76-pixel minimum label column, a colour, and a
    // limit of two value lines.
    auto* cut = window.add(new FactLine("First move", longValue, nullptr, 76, Color::text2, 2), 240);
    ASSERT_EQ(cut->valueLines().size(), 2);
    // The cut value ends its last kept line with an ellipsis character, and the card is shorter
    // than the wrapped one.
    EXPECT_TRUE(cut->valueLines().last().endsWith(QChar(0x2026)));
    EXPECT_LT(cut->height(), wrapped->height());
    // A label wider than its column is kept whole, not cut.
    auto* wide = window.add(new FactLine("A label wider than the column", "x"), 480);
    EXPECT_EQ(wide->label(), "A label wider than the column");
    EXPECT_EQ(wide->valueLines(), QStringList{"x"});
}

TEST_F(CardsTest, StackedFactLinesKeepOneValueColumnAtTheLargestTextSize)
{
    // A 1.3 text scale must widen the shared value column at least as much as the scaled 76-pixel
    // minimum.
    window.scale.setFactor(1.3);
    auto* done = window.add(new FactLine("Done when", "x"));
    auto* first = window.add(new FactLine("First move", "y"));
    EXPECT_EQ(done->valueLeft(), first->valueLeft());
    EXPECT_GE(done->valueLeft(), KitStyle::scaled(76, done)); // the minimum column grows with the text

    // Adding a line whose label is wider than the current column moves the column for it and for
    // the lines added before it, so the value column stays the same across all of them.
    auto* wide = window.add(new FactLine("A label wider than the column", "z"));
    const QFontMetrics labelFont(KitStyle::systemFont(13, Type::Weight::medium, wide));
    EXPECT_GT(wide->valueLeft(), labelFont.horizontalAdvance("A label wider than the column"));
    EXPECT_EQ(done->valueLeft(), wide->valueLeft());
    EXPECT_EQ(first->valueLeft(), wide->valueLeft());
}

TEST_F(CardsTest, DisclosureRowShowsItsSummaryOnlyWhileClosed)
{
    int toggles = 0;
    // The arguments are the title, an optional summary, the open state and a toggle callback.
    auto* row = window.add(new DisclosureRow("Workspace", QString("Figma, Notes"), false, [&] { ++toggles; }));
    EXPECT_TRUE(row->showsSummary());
    EXPECT_EQ(row->accessibleName(), "Workspace");
    EXPECT_EQ(row->accessibleDescription(), "Collapsed");
    EXPECT_GE(row->height(), 28);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    // A click only reports the toggle; the row's own open state changes only through setOpen.
    EXPECT_FALSE(row->open()); // the caller owns `open`
    // With reduce motion on, setOpen sets the turn straight to its end value and no animation
    // runs.
    window.desktop.setReduceMotion(true);
    row->setOpen(true);
    EXPECT_FALSE(row->showsSummary());
    EXPECT_DOUBLE_EQ(row->turn(), 1.0); // at once with reduce motion
    EXPECT_EQ(row->accessibleDescription(), "Expanded");

    window.desktop.setReduceMotion(false);
    row->setOpen(false);
    // With motion back on, the turn starts above zero, and the test waits up to 2000 ms for it to
    // settle at 0.
    EXPECT_GT(row->turn(), 0.0); // turning back over 0.14 s
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->turn() == 0.0; }, 2000));

    // An empty summary string counts as no summary, even while the row is closed.
    auto* empty = window.add(new DisclosureRow("Details", QString(""), false, [] {}));
    EXPECT_FALSE(empty->showsSummary());
    hoverOver(empty);
    // On the light window the hover fill is the card2 colour, but on a SessionCard plate it
    // becomes onSessionInk at 0.08 under a dark look.
    EXPECT_EQ(empty->hoverFill(), KitStyle::color(Color::card2, empty));
    auto* plate = window.add(new SessionCard);
    auto* onPlate = new DisclosureRow("Details", std::nullopt, false, [] {});
    plate->body()->addWidget(onPlate);
    hoverOver(onPlate);
    EXPECT_EQ(onPlate->hoverFill(), KitStyle::color(Color::onSessionInk, Palette::Look{true, false}, 0.08));
}

TEST_F(CardsTest, ToggleRowReportsFlipsButNotValuesSetByTheCaller)
{
    std::vector<bool> reported;
    // The arguments are the title, a detail line, a third optional string, the starting state and
    // a change callback.
    auto* row = window.add(new ToggleRow("Sounds", QString("Chimes at the end."), std::string("bell"), false,
                                         [&](bool on) { reported.push_back(on); }));
    EXPECT_EQ(row->findChild<KitLabel*>("title")->text(), "Sounds");
    EXPECT_EQ(row->findChild<KitLabel*>("detail")->text(), "Chimes at the end.");
    // Only flips made by the user are reported: a click reports true, setOn(false) reports
    // nothing, and Space then flips the row back on and reports true again.
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_TRUE(row->isOn());
    row->setOn(false);
    EXPECT_EQ(reported, std::vector<bool>{true});
    QTest::keyClick(row->toggle(), Qt::Key_Space);
    EXPECT_EQ(reported, (std::vector<bool>{true, true}));
    // Without a detail no "detail" label is created, and a null callback is accepted.
    auto* bare = window.add(new ToggleRow("Sounds", std::nullopt, std::nullopt, true, nullptr));
    EXPECT_EQ(bare->findChild<KitLabel*>("detail"), nullptr);
    EXPECT_TRUE(bare->isOn());
}

TEST_F(CardsTest, AvatarShowsThePictureOrTheMonogram)
{
    // The arguments are an optional image, the initials and the diameter, which also sets the
    // widget's square size.
    auto* initials = window.add(new Avatar(std::nullopt, "AK", 32));
    auto* monogram = initials->findChild<Monogram*>();
    ASSERT_NE(monogram, nullptr);
    EXPECT_TRUE(monogram->isVisible());
    EXPECT_EQ(monogram->text(), "AK");
    EXPECT_EQ(initials->size(), QSize(32, 32));
    // The picture is deliberately not square (60 × 40); the centre pixel must show it and a corner
    // must stay transparent.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto* photo = window.add(new Avatar(picture, "AK", 32));
    EXPECT_TRUE(photo->showsImage());
    EXPECT_FALSE(photo->findChild<Monogram*>()->isVisible());
    QImage drawn(photo->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so any pixel the avatar does not paint
    // stays transparent in the check.
    photo->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(drawn.pixel(16, 16)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0); // clipped to the circle
}

TEST_F(CardsTest, PanelCardPadsItsContent)
{
    // Passing true makes the card translucent, and its content sits 14 pixels in from the top and
    // the leading edge.
    auto* card = window.add(new PanelCard(true));
    auto* label = new KitLabel("Inside", Type::Role::body, Color::text);
    card->body()->addWidget(label);
    window.settle();
    EXPECT_TRUE(card->translucent());
    EXPECT_EQ(label->x(), 14);
    EXPECT_EQ(label->y(), 14);
}

TEST_F(CardsTest, InlineHintRowShowsItsSentenceAsPlainTextAndGotItCalls)
{
    int got = 0;
    // The sentence holds markup and an ampersand; in plain-text format these show as written
    // rather than being parsed.
    auto* hint = window.add(new InlineHintRow(QStringLiteral("<b>Tom & Jerry</b> open here"), [&got] { ++got; }));
    auto* text = hint->findChild<KitLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text->wordWrap());
    auto* chip = hint->findChild<ChipButton*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Got it"));
    // The Got it chip is not the quiet style, and a click calls the callback once.
    EXPECT_FALSE(chip->quiet());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(got, 1);
}

TEST_F(CardsTest, TheCardOutlineLiesOverContentThatReachesTheEdgeAndTakesNoClicks)
{
    // A red child covering the whole card must still be covered by the outline at the top and
    // leading edges while showing in the middle.
    auto* card = window.add(new PanelCard);
    card->body()->addWidget(new KitLabel("Inside", Type::Role::body, Color::text));
    window.settle();
    // Content laid over the whole card, as a full-bleed header would be.
    auto* bleed = new QWidget(card);
    bleed->setAutoFillBackground(true);
    QPalette red = bleed->palette();
    red.setColor(QPalette::Window, Qt::red);
    bleed->setPalette(red);
    bleed->setGeometry(card->rect());
    bleed->show();
    window.settle();
    const QImage picture = card->grab().toImage();
    const int middle = card->width() / 2;
    EXPECT_NE(picture.pixelColor(middle, 0), QColor(Qt::red)) << "the top edge shows the outline";
    EXPECT_NE(picture.pixelColor(0, card->height() / 2), QColor(Qt::red)) << "the leading edge too";
    EXPECT_EQ(picture.pixelColor(middle, card->height() / 2), QColor(Qt::red));
    // childAt still finds the red child at the top edge, so whatever draws the outline does not
    // take the point.
    EXPECT_EQ(card->childAt(middle, 0), bleed) << "a click on the outline reaches the content";
}
