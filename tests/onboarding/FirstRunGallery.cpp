// The first-run blocks in every look, drawn into PNG files for review: the
// first-commitment layout in two columns (mid-reveal and revealed) and
// stacked (with its glossary, one and two proposals), the composer glow's
// ring and its arc mid-run, icon tiles, the Permissions window's content
// (all set, limited, stuck, without X11), the shaping stopwatch, choice
// cards (plain, hovered, chosen, a three-line title) and the carry strip.

#include "GalleryPicture.h"
#include "TestMainQueue.h"
#include "kit/IconTile.h"
#include "kit/PillButton.h"
#include "onboarding/screens/CarryStrip.h"
#include "onboarding/screens/ChoiceCard.h"
#include "onboarding/screens/ComposerGlow.h"
#include "onboarding/screens/FirstCommitLayout.h"
#include "onboarding/screens/PermissionsModel.h"
#include "onboarding/screens/ShapingStopwatch.h"
#include "onboarding/views/PermissionsView.h"
#include "shaping/ProposalCard.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Four rows, each with a full-length meaning.
const std::vector<FirstCommitLayout::Row> kGalleryRows{
    {"Done when", "Your finish line. No deciding later whether it counted."},
    {"At least", "The floor, for the day that goes sideways."},
    {"First move", "The move you make without thinking about it. Nothing left to decide, you just start."},
    {"How long", "What one sitting of this looks like, not a deadline."},
};
const QString kGalleryHint = QStringLiteral("Click any line to change it. The rest stays.");

// Only the outcome statement varies between gallery cards. The card starts expanded and
// progressive, and its edit and minutes callbacks do nothing.
ProposalCard* galleryCard(const char* outcome)
{
    ProposalCard::Fields fields;
    fields.proposal = ShapedProposal(nlohmann::json{{"outcomeStatement", outcome},
        {"definitionOfDone", "The draft is in the shared folder with every price filled in"},
        {"minimumProgress", "The three plan names and their prices"}, {"firstAction", "Open last quarter's pricing sheet"},
        {"plannedMinutes", 50}});
    fields.onEdit = [](ProposalCard::Field, const std::string&) {};
    fields.onMinutes = [](std::optional<int>) {};
    fields.startsExpanded = true;
    fields.progressive = true;
    return new ProposalCard(std::move(fields));
}

QWidget* galleryActions()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The trailing stretch keeps the single primary pill at the left.
    line->addWidget(new PillButton("Add", PillButton::Style::primary, [] {}));
    line->addStretch(1);
    return row;
}

// The Permissions window's states, as fixed checks.
struct GalleryPermissions {
    const char* name;
    bool trusted;
    BrowserGrant grant;
    std::optional<BrowserFit> fit;
    bool notifs;
    bool askedNotifications;
};

// The four states: all granted; no grant with a browser fit that lists alternatives; a denied
// grant with notifications off after being asked; and no accessibility trust with an askable
// grant.
const GalleryPermissions kGalleryPermissionStates[] = {
    {"permissions-all-set", true, BrowserGrant::granted("docs.example.com"), std::nullopt, true, false},
    {"permissions-limited", true, {}, BrowserFit{"Firefox", {"Safari", "Chrome"}}, true, false},
    {"permissions-stuck", true, BrowserGrant::of(BrowserGrant::Kind::denied), BrowserFit{"Firefox", {"Safari", "Chrome"}}, false, true},
    {"permissions-wayland", false, BrowserGrant::of(BrowserGrant::Kind::askable), std::nullopt, false, false},
};

const PermissionsView::Actions kGalleryPermissionActions{
    .askAccessibility = {}, .openSettings = [](const std::string&) {}, .settingsOpens = [](const std::string&) { return true; }};

} // namespace

// Exits with 2 without an output folder, with 1 if any picture failed, and with 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    int failed = 0;
    for (const auto& look : kGalleryLooks) {
        // Each call adds one to failed when galleryPicture reports failure. The optional `after`
        // hook is passed along with the name, size and builder.
        const auto picture = [&](const char* name, QSize size, const std::function<QWidget*()>& build,
                                 const std::function<void(QWidget*)>& after = {}) {
            failed += galleryPicture(*folder, look, QString::fromLatin1(name), size, build, after) ? 0 : 1;
        };
        // 1000 × factor, for example 1150 at 1.15, stays above the 872 × factor two-column
        // threshold at every look.
        const int wide = static_cast<int>(std::lround(1000 * look.factor));
        // 0.9 s stops the reveal partway; 2.5 s lets it run further.
        for (const auto& [name, reveal] : {std::pair{"commit-two-columns-mid-reveal", 0.9s}, std::pair{"commit-two-columns", 2.5s}}) {
            // Each picture gets its own queue, so its reveal starts from zero.
            TestMainQueue queue;
            picture(name, QSize(wide, 0), [&] {
                auto* layout = new FirstCommitLayout({kGalleryRows, kGalleryHint, 1}, galleryCard("Ship the pricing page draft"), galleryActions(), queue);
                layout->setActive(true);
                return layout;
            }, [&, reveal](QWidget*) {
                queue.advanceBy(reveal);
                gallerySettle(400);
            });
        }
        {
            TestMainQueue queue;
            // 760 × factor stays below the two-column threshold, so this layout stacks and shows
            // its glossary.
            picture("commit-stacked-glossary", QSize(static_cast<int>(std::lround(760 * look.factor)), 0), [&] {
                auto* layout = new FirstCommitLayout({kGalleryRows, kGalleryHint, 1}, galleryCard("Ship the pricing page draft"), galleryActions(), queue);
                layout->setActive(true);
                return layout;
            }, [](QWidget*) { gallerySettle(400); });
        }
        {
            TestMainQueue queue;
            picture("commit-two-proposals", QSize(wide, 0), [&] {
                auto* cards = new QWidget;
                auto* column = new QVBoxLayout(cards);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(10);
                column->addWidget(galleryCard("Ship the pricing page draft"));
                column->addWidget(galleryCard("Answer the three partner e-mails"));
                // Passing a card count of 2 forces the stacked arrangement.
                auto* layout = new FirstCommitLayout({kGalleryRows, kGalleryHint, 2}, cards, galleryActions(), queue);
                layout->setActive(true);
                return layout;
            }, [](QWidget*) { gallerySettle(400); });
        }
        // The longer wait shows the glow's ring, and 450 ms catches its arc mid-run.
        for (const auto& [name, wait] : {std::pair{"glow-ring", 1600}, std::pair{"glow-mid-sweep", 450}}) {
            picture(name, QSize(520, 90), [] {
                auto* holder = new QWidget;
                holder->setFixedHeight(90);
                auto* field = new QLineEdit(holder);
                field->setPlaceholderText("What\u2019s the one thing you want done today?");
                field->setGeometry(24, 28, 470, 34);
                // The glow is not kept in a variable; the hook later finds it with findChild under
                // the holder.
                new ComposerGlow(field);
                return holder;
            }, [wait](QWidget* holder) {
                // The glow is switched on only in the hook, so the wait times the animation from
                // its start.
                holder->findChild<ComposerGlow*>()->setOn(true);
                gallerySettle(wait);
            });
        }
        picture("icon-tiles", QSize(360, 80), [] {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(16, 16, 16, 16);
            line->setSpacing(12);
            // Three tile sizes, each paired with its own type step.
            line->addWidget(new IconTile("checkmark", 30, Type::Step::body));
            line->addWidget(new IconTile("calendar", 36, Type::Step::section));
            line->addWidget(new IconTile("bolt.fill", 44, Type::Step::card));
            line->addStretch(1);
            return row;
        });
        for (const auto& state : kGalleryPermissionStates) {
            TestMainQueue queue;
            // Each state gets its own queue and model, whose closures return that state's fixed
            // checks.
            PermissionsModel model(queue, {.axTrusted = [&] { return state.trusted; }, .browser = [&] { return state.grant; },
                                              .fit = [&] { return state.fit; }, .notificationsAuthorized = [&] { return state.notifs; }});
            model.refresh();
            // Only the stuck state asks for notifications, after the refresh.
            if (state.askedNotifications) model.askNotifications();
            picture(state.name, QSize(static_cast<int>(std::lround(400 * look.factor)), 0), [&] { return new PermissionsView(model, kGalleryPermissionActions); });
        }
        {
            TestMainQueue queue;
            picture("stopwatch", QSize(360, 0), [&] {
                return new ShapingStopwatch(42, {"Cutting it down to one thing", "Finding the finish line"}, 1.9, queue);
            });
        }
        picture("choice-cards", QSize(static_cast<int>(std::lround(380 * look.factor)), 0), [] {
            auto* column = new QWidget;
            auto* cards = new QVBoxLayout(column);
            cards->setContentsMargins(16, 16, 16, 16);
            cards->setSpacing(10);
            cards->addWidget(new ChoiceCard({"Mornings", "Before the day gets loud", "bolt.fill"}, false, [] {}));
            cards->addWidget(new ChoiceCard({"Afternoons", "After lunch, when it is quiet", "sun.max"}, false, [] {}));
            // The third card is drawn as the chosen one.
            cards->addWidget(new ChoiceCard({"Evenings", "Once everyone else has logged off", "bell"}, true, [] {}));
            // The long title makes this card's title run to three lines.
            cards->addWidget(new ChoiceCard({"Whenever a gap opens up between meetings and the rest of the day's calls", "Any time the calendar is clear for long enough",
                                                "calendar"},
                false, [] {}));
            return column;
        }, [](QWidget* column) {
            // The second card gets an enter event so it draws its hover state; the 50 ms settle
            // lets it repaint.
            auto* hovered = column->findChildren<ChoiceCard*>().at(1);
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(hovered, &enter);
            gallerySettle(50);
        });
        picture("carry-strip", QSize(static_cast<int>(std::lround(520 * look.factor)), 0), [] {
            auto* column = new QWidget;
            auto* strips = new QVBoxLayout(column);
            strips->setContentsMargins(16, 16, 16, 16);
            strips->setSpacing(10);
            // The strips cover a title with surrounding spaces, a long title repeated three times,
            // and an empty string.
            strips->addWidget(new CarryStrip("  Ship the pricing page draft  "));
            strips->addWidget(new CarryStrip(QString("Finish the quarterly report and send it to everyone who asked for it last week ").repeated(3)));
            strips->addWidget(new CarryStrip(""));
            return column;
        });
    }
    return failed == 0 ? 0 : 1;
}
