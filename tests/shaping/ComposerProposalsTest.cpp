/*
 * Checks the review of shaped proposals from two sides: ComposerProposalsLook, recomputed on each
 * look() call from the shaping model, the review state, the live flag and the witness switch, and
 * ComposerDecisions, which acts on the same model and state through PanelActions. The fixture
 * captures the shaping completion so each test supplies the reply itself, and every action lambda
 * appends to one shared log, which lets tests assert the order of add, record, bind and start.
 * Resetting the state or the model before a stored completion runs covers callbacks that outlive
 * their owners.
 */
#include "shaping/views/ComposerDecisions.h"
#include "shaping/views/ComposerProposalsLook.h"

#include "TestMainQueue.h"
#include "records/WorkspaceFingerprint.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using ReviewLook = ComposerProposalsLook;

// Builds one card as the shaping reply carries it; its single expected app is what the bind
// fingerprint is later compared against.
nlohmann::json reviewCard(const std::string& title, const std::string& least = "A start")
{
    return {{"title", title}, {"definitionOfDone", "Done: " + title}, {"minimumProgress", least}, {"expectedApps", {"Notes"}}};
}

// The review over a shaping model whose one turn brought `cards`; every
// slot of the table records what it was given, in one shared log.
class ReviewTest : public ::testing::Test {
protected:
    // Arguments of one addShaped call, kept with its completion so a test can answer it later.
    struct Add {
        std::vector<ShapedProposal> proposals;
        std::string witness;
        std::optional<bool> awaited;
        ShapingProvenance provenance;
        ShapingMoves::AddCompletion done;
    };

    void SetUp() override
    {
        // Only keeps the completion: send must run before shapeDone is called, and each new send
        // or change request replaces it.
        actions.shapeDump = [this](nlohmann::json, bool, std::optional<AssistantStreamSink>, ShapingMoves::ShapeCompletion done) {
            shapeDone = std::move(done);
        };
        actions.addShaped = [this](const std::vector<ShapedProposal>& proposals, const std::string& witness, std::optional<bool> awaited,
                                const ShapingProvenance& provenance, ShapingMoves::AddCompletion done) {
            log.push_back("add");
            adds.push_back({proposals, witness, awaited, provenance, std::move(done)});
        };
        actions.recordShaping = [this](const ShapingRecord& record) {
            // Logs the outcome's wire name, so a sealed add shows as record started or record
            // added.
            log.push_back("record " + std::string(ShapingRecord::outcomeWire.raw(record.outcome)));
            records.push_back(record);
        };
        actions.bindWorkspaceDraft = [this](const std::string& draftId, const std::vector<WorkspaceLaunchResource>&, const std::vector<std::string>& ids,
                                         const std::map<std::string, std::string>& prints) {
            // Logs how many commitment ids were bound and keeps the draft id and fingerprints for
            // later checks.
            log.push_back("bind " + std::to_string(ids.size()));
            boundDraft = draftId;
            fingerprints = prints;
        };
        actions.startSession = [this](const std::string& id) { log.push_back("start " + id); };
        actions.witnessInvite = [this](const std::string& name, const std::optional<std::string>& title, std::function<void(std::optional<std::string>)> done) {
            // A missing title is logged as a dash.
            log.push_back("invite " + name + " / " + title.value_or("-"));
            invites.push_back(std::move(done));
        };
    }

    void shapeWith(std::vector<nlohmann::json> cards, std::optional<int> slotsLeft = std::nullopt)
    {
        shape->setText("tidy the garage and call the bank");
        shape->send(actions);
        // One card travels under proposal, several under plan; for example three cards give a plan
        // array of three.
        nlohmann::json reply = cards.size() == 1 ? nlohmann::json{{"proposal", cards[0]}} : nlohmann::json{{"plan", cards}};
        if (slotsLeft) reply["slotsLeft"] = *slotsLeft;
        shapeDone(ShapeTurnResult::parse(reply.dump()), std::nullopt);
    }
    // Builds a fresh look on each call, so flipping live, witnessOn or a state field shows up on
    // the next read.
    ReviewLook look() const { return ReviewLook::of(*shape, *state, live, witnessOn, std::nullopt); }
    std::vector<std::pair<std::string, bool>> buttons() const
    {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& b : look().buttons) out.emplace_back(b.title, b.enabled);
        return out;
    }

    TestMainQueue queue;
    PanelActions actions;
    ShapingMoves::ShapeCompletion shapeDone;
    std::unique_ptr<ShapeConversationModel> shape = std::make_unique<ShapeConversationModel>(queue, queue.clock());
    std::unique_ptr<ComposerProposalsState> state = std::make_unique<ComposerProposalsState>();
    bool live = false;
    bool witnessOn = true;
    // Declared after shape and state so both exist when it is constructed; live is read through
    // the lambda, so later changes to it reach the decisions.
    ComposerDecisions decisions{*shape, *state, actions, [this] { return live; }};
    std::vector<std::string> log;
    std::vector<Add> adds;
    std::vector<ShapingRecord> records;
    std::string boundDraft;
    std::map<std::string, std::string> fingerprints;
    std::vector<std::function<void(std::optional<std::string>)>> invites;
};

TEST_F(ReviewTest, ButtonsByCardsSessionAndFinishLines)
{
    shapeWith({reviewCard("Tidy the garage")});
    using B = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(buttons(), (B{{"Commit and start", true}, {"Add to today", true}, {"Add a witness", true}, {"Start over", true}}));
    live = true;
    EXPECT_EQ(buttons(), (B{{"Add", true}, {"Add a witness", true}, {"Start over", true}})) << "a live session leaves a plain add";
    witnessOn = false;
    EXPECT_EQ(look().buttons[1].title, "Anyone waiting?");

    // Two spaces as At least count as blank: the guard shows and the first add button disables
    // whether live or not.
    shape->setField(shape->proposals()[0].id, ShapedProposal::Field::minimumProgress, "  ");
    EXPECT_TRUE(look().guard);
    EXPECT_FALSE(look().buttons[0].enabled) << "a blank At least blocks every add";
    live = false;
    EXPECT_FALSE(look().buttons[0].enabled);
    EXPECT_FALSE(look().buttons[1].enabled);
    shape->setField(shape->proposals()[0].id, ShapedProposal::Field::minimumProgress, "Clear the bench");
    EXPECT_FALSE(look().guard);
    EXPECT_TRUE(look().buttons[0].enabled);
}

TEST_F(ReviewTest, ThreeCardsCapacityAndTheChangeBudget)
{
    shapeWith({reviewCard("A"), reviewCard("B"), reviewCard("C")});
    // Three cards give an Add 3 button and the watched flag; the change row stays disabled until
    // non-blank text is typed.
    EXPECT_EQ(look().buttons[0].title, "Add 3");
    EXPECT_TRUE(look().watched);
    ASSERT_TRUE(look().change);
    EXPECT_FALSE(look().change->changeEnabled) << "nothing typed yet";
    shape->setText("   ");
    EXPECT_FALSE(look().change->changeEnabled);

    // A second model sent with the same actions takes over shapeDone, so the next reply answers
    // this model's turn.
    ShapeConversationModel tight(queue, queue.clock());
    tight.setText("two things");
    tight.send(actions);
    shapeDone(ShapeTurnResult::parse(nlohmann::json{{"plan", {reviewCard("A"), reviewCard("B")}}, {"slotsLeft", 1}}.dump()), std::nullopt);
    // Two cards against one slot left set the capacity flag and disable the add.
    const auto capped = ReviewLook::of(tight, *state, false, true, std::nullopt);
    EXPECT_TRUE(capped.capacity);
    EXPECT_EQ(capped.buttons[0].title, "Add 2");
    EXPECT_FALSE(capped.buttons[0].enabled) << "more cards than the day has room for";

    // Two change requests spend the whole budget here: afterwards the change row is gone and
    // budgetSpent is set.
    for (int change = 0; change < 2; ++change) {
        shape->setText("shorter");
        shape->requestChange(actions);
        shapeDone(ShapeTurnResult::parse(nlohmann::json{{"plan", {reviewCard("A"), reviewCard("B")}}}.dump()), std::nullopt);
    }
    EXPECT_EQ(shape->changesUsed(), 2);
    EXPECT_FALSE(look().change);
    EXPECT_TRUE(look().budgetSpent);
}

TEST_F(ReviewTest, AddRecordsResetsInvitesBindsThenStarts)
{
    shapeWith({reviewCard("Draft the intro")});
    const auto draft = shape->draftId();
    decisions.openExtras();
    // Spaces around the name are trimmed before the add is sent.
    decisions.setWitnessName("  Sam ");
    decisions.chooseAwaited(true);
    decisions.addShaped(true);
    // Pressed twice; the second press is ignored while the first add is in flight.
    decisions.addShaped(true);
    ASSERT_EQ(adds.size(), 1u) << "one add at a time";
    EXPECT_EQ(adds[0].witness, "Sam");
    EXPECT_EQ(adds[0].awaited, true);
    EXPECT_EQ(adds[0].provenance.sourceText, "tidy the garage and call the bank");
    EXPECT_EQ(adds[0].provenance.shapedBy, "coach");
    EXPECT_TRUE(look().progress);

    // Success runs record, bind and start in that order, clears the cards, resets the record and
    // the state's extras, and leaves an invite pending for the named witness with the card's
    // title.
    adds[0].done(std::nullopt, {"c1"});
    EXPECT_EQ(log, (std::vector<std::string>{"add", "record started", "bind 1", "start c1"}));
    EXPECT_EQ(records[0].commitmentIds, (std::vector<std::string>{"c1"}));
    EXPECT_TRUE(shape->proposals().empty());
    EXPECT_EQ(shape->record(), ShapingRecord{}) << "a fresh record after the seal";
    EXPECT_EQ(boundDraft, draft);
    // The fingerprint comes from the card's expected apps with no websites.
    EXPECT_EQ(fingerprints.at("c1"), WorkspaceFingerprint::of({"Notes"}, {}));
    EXPECT_EQ(state->witnessName, "");
    EXPECT_FALSE(state->awaited);
    EXPECT_FALSE(state->showExtras);
    ASSERT_TRUE(state->pendingInvite);
    EXPECT_EQ(*state->pendingInvite, (ComposerProposalsState::Invite{"Sam", std::string("Draft the intro")}));
}

TEST_F(ReviewTest, ASessionGoneLiveBeforeThePressAddsWithoutStarting)
{
    shapeWith({reviewCard("Draft the intro")});
    // Going live before the press records added instead of started and starts no session.
    live = true;
    decisions.addShaped(true);
    adds[0].done(std::nullopt, {"c1"});
    EXPECT_EQ(log, (std::vector<std::string>{"add", "record added", "bind 1"}));
    EXPECT_FALSE(state->pendingInvite) << "no witness named, nothing to invite";
}

TEST_F(ReviewTest, AFailedAddKeepsTheNameTheAnswerAndTheCards)
{
    shapeWith({reviewCard("A"), reviewCard("B")});
    decisions.openExtras();
    decisions.setWitnessName("Sam");
    decisions.chooseAwaited(false);
    decisions.addShaped(false);
    // A failed add logs nothing after add, shows the error, and keeps the cards, the name, the
    // answer and the open extras.
    adds[0].done(std::string("Couldn\u2019t reach Zelkor. Check your connection and try again."), {});
    EXPECT_EQ(log, (std::vector<std::string>{"add"}));
    EXPECT_EQ(shape->error(), "Couldn\u2019t reach Zelkor. Check your connection and try again.");
    EXPECT_FALSE(shape->adding());
    EXPECT_EQ(shape->proposals().size(), 2u);
    EXPECT_EQ(state->witnessName, "Sam");
    EXPECT_EQ(state->awaited, false);
    EXPECT_TRUE(state->showExtras);
    // A retry is allowed, and its start clears the error.
    decisions.addShaped(false);
    EXPECT_EQ(adds.size(), 2u) << "the add can be tried again";
    EXPECT_FALSE(shape->error()) << "a new try clears the sentence";
}

TEST_F(ReviewTest, LateCompletionsAfterTheStateOrModelAreGone)
{
    shapeWith({reviewCard("A")});
    decisions.setWitnessName("Sam");
    decisions.addShaped(false);
    // With the state gone, the model's record and bind still run.
    state.reset();
    adds[0].done(std::nullopt, {"c1"});
    EXPECT_EQ(log, (std::vector<std::string>{"add", "record added", "bind 1"})) << "the model's part still runs";

    auto secondState = std::make_unique<ComposerProposalsState>();
    // A second decisions object over the same model; its state outlives it, but the model is reset
    // before the add is answered.
    ComposerDecisions again(*shape, *secondState, actions, [] { return false; });
    shapeWith({reviewCard("B")});
    again.addShaped(false);
    shape.reset();
    adds.back().done(std::nullopt, {"c2"});
    // The four entries are the three from the first add plus this add; no record or bind follows.
    EXPECT_EQ(log.size(), 4u) << "nothing runs for a model that is gone";
}

TEST_F(ReviewTest, StartOverAndTheExtraRows)
{
    shapeWith({reviewCard("A")});
    decisions.openExtras();
    auto rows = look();
    ASSERT_TRUE(rows.witness);
    EXPECT_EQ(rows.witness->stake, ReviewLook::kStakeEmpty);
    EXPECT_FALSE(rows.witness->notInvited);
    // A name of spaces keeps the stake empty; a real name marks it named and not yet invited.
    decisions.setWitnessName("   ");
    EXPECT_EQ(look().witness->stake, ReviewLook::kStakeEmpty) << "spaces name nobody";
    decisions.setWitnessName("Sam");
    EXPECT_EQ(look().witness->stake, ReviewLook::kStakeNamed);
    EXPECT_TRUE(look().witness->notInvited);
    witnessOn = false;
    EXPECT_FALSE(look().witness) << "no witness row with the switch off";
    EXPECT_TRUE(look().awaited);

    // Choosing the current value again clears it: true sets true, true again gives none, true sets
    // true, false sets false.
    const std::pair<bool, std::optional<bool>> clicks[] = {{true, true}, {true, std::nullopt}, {true, true}, {false, false}};
    for (const auto& [value, after] : clicks) {
        decisions.chooseAwaited(value);
        EXPECT_EQ(state->awaited, after);
    }

    // Start over records start_over with no commitment ids, keeps the typed text and the name, and
    // closes the extras.
    decisions.startOver();
    EXPECT_EQ(log, (std::vector<std::string>{"record start_over"}));
    EXPECT_TRUE(records[0].commitmentIds.empty());
    EXPECT_EQ(shape->text(), "tidy the garage and call the bank");
    EXPECT_FALSE(state->showExtras);
    EXPECT_EQ(state->witnessName, "Sam") << "start over keeps the name";
}

TEST_F(ReviewTest, InviteSendsOnceKeepsTheSheetOnFailureAndLaterClears)
{
    state->pendingInvite = ComposerProposalsState::Invite{"Sam", std::string("Draft the intro")};
    decisions.sendInvite();
    decisions.sendInvite();
    EXPECT_EQ(log, (std::vector<std::string>{"invite Sam / Draft the intro"})) << "one invitation at a time";
    ASSERT_TRUE(look().invite);
    EXPECT_TRUE(look().invite->working);

    // A returned sentence keeps the sheet open and shows as its error, with working off.
    invites[0](std::string("Link copied. Paste it into your messages."));
    ASSERT_TRUE(look().invite) << "the copied line keeps the sheet";
    EXPECT_EQ(look().invite->error, "Link copied. Paste it into your messages.");
    EXPECT_FALSE(look().invite->working);
    EXPECT_EQ(look().invite->heading, "Sam is on this one");

    // The new attempt clears the sentence; a none answer closes the sheet.
    decisions.sendInvite();
    EXPECT_FALSE(state->inviteError) << "a new attempt clears the sentence";
    invites[1](std::nullopt);
    EXPECT_FALSE(state->pendingInvite) << "the picker opened: the sheet closes";

    state->pendingInvite = ComposerProposalsState::Invite{"Ana", std::nullopt};
    state->inviteError = "Could not get the link. Check your connection and try again.";
    // later drops both the pending invite and its error.
    decisions.later();
    EXPECT_FALSE(state->pendingInvite);
    EXPECT_FALSE(state->inviteError);

    state->pendingInvite = ComposerProposalsState::Invite{"Ana", std::nullopt};
    decisions.sendInvite();
    // The state is destroyed before the invitation answers.
    state.reset();
    invites.back()(std::nullopt); // the state is gone: nothing to write
}

} // namespace
