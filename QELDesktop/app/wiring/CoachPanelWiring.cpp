/*
 * Builds the floating coach panel over the coach unit's assistant model and links it to the clock
 * flip. Then wire gives the finish road, away pauses, overtime and reminders shared hooks. These
 * ask whether the panel is open, show it without taking the keyboard, hide it, and pass
 * announcements to the assistant. makePanel needs the coach unit's assistant to exist already.
 * wire's panel-facing hooks look up coach.panel each time they run and do nothing while it is
 * missing.
 */
#include "app/wiring/CoachPanelWiring.h"

#include "app/AppSeams.h"
#include "app/DailyLoopServices.h"
#include "app/LiveCoachPanelWindows.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/FlipWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/SessionWiring.h"
#include "coach/AssistantModel.h"
#include "coach/FloatingAssistantPanel.h"
#include "coach_panel/ListeningPanel.h"
#include "session/AwayPauses.h"
#include "session/FinishRoad.h"
#include "session/Overtime.h"
#include "store/FeatureFlags.h"
#include "today/CoachSessionCard.h"
#include "workspace/views/WorkspaceSection.h"

CoachPanelWiring::CoachPanelWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : seams_(seams),
      flags_(flags),
      parts_(parts)
{
}

CoachPanelWiring::~CoachPanelWiring()
{
    // The controller holds the windows this unit makes.
    parts_.coach.panel.reset();
}

void CoachPanelWiring::makePanel()
{
    AssistantModel* model = parts_.coach.assistant.get(); // the coach unit's, made before this one
    // The parts factory reads the text scale and the progressive-shaping flag when it is called,
    // not when makePanel runs.
    auto parts = [this, model] {
        AssistantCardView::Parts p;
        p.hasPanel = true;
        auto& panel = parts_.panelModel; // outlives the units
        p.sessionLive = [&panel] { return panel.status().session.active.has_value(); };
        // Each call makes a new session slot, whose clock and witness flag are read live through
        // these lambdas.
        p.bar.sessionSlot = [this, &panel]() -> QWidget* {
            return new CoachSessionSlot(panel, {.now = [&clock = seams_.clock] { return clock.now(); },
                                                   .witnessOn = [&flags = flags_] { return flags.witness(); }});
        };
        p.textScale = parts_.kit.textScale.factor();
        p.bar.progressive = flags_.progressiveShaping();
        p.bar.queue = &seams_.queue;
        p.bar.clock = &seams_.clock;
        p.bar.workspace = [this, model](const ShapedProposal& proposal) {
            WorkspaceSection::Fields f;
            f.proposal = proposal;
            // Edits in the workspace section reach the model under the proposal's own id. The
            // returned updater lets a changed proposal refresh that same section.
            f.onWorkspace = [model, id = proposal.id](const std::vector<std::string>& apps, const std::vector<std::string>& sites) {
                model->setWorkspace(id, apps, sites);
            };
            f.source = model->sourceText();
            f.observed = model->state().observedTools;
            auto* section = new WorkspaceSection(std::move(f), seams_.clock);
            return ProposalCard::WorkspaceBlock{section, [section](const ShapedProposal& changed) { section->setProposal(changed); }};
        };
        p.intervention.listening = [](double level, bool blind, std::function<void()> stop) -> QWidget* {
            return new ListeningPanel(level, blind, std::move(stop));
        };
        return p;
    };
    windows_ = std::make_unique<LiveCoachPanelWindows>(*model, parts_.kit.textScale, seams_.display, std::move(parts));
    auto panel = std::make_unique<FloatingAssistantPanel>(*model, *windows_, seams_.screens, seams_.queue);
    // The card opens under the clock's shelf when it shows, and the clock
    // keeps its hover and moments off the card's frame.
    panel->anchorProvider = guard_([this] { return CoachAnchor{parts_.flip.coachAnchorScreen(), parts_.flip.coachAnchorShelfWidth()}; });
    panel->onCardFrame = guard_([this](std::optional<ScreenRect> frame) { parts_.flip.coachCardFrame(frame); });
    // A raw pointer is kept for card-frame lookups, while ownership moves to the coach unit, whose
    // panel the destructor clears.
    panel_ = panel.get();
    parts_.coach.panel = std::move(panel);
}

void CoachPanelWiring::wire()
{
    auto& coach = parts_.coach;
    auto& sessions = parts_.sessions;
    // open and uninvited are shared by the finish road, away pauses, overtime and reminders.
    // uninvited additionally needs the assistant's uninvited ask.
    const auto open = guard_([&coach] { return coach.panel && coach.panel->isOpen(); });
    const auto uninvited = guard_([&coach] { return coach.panel && coach.panel->isOpen() && coach.assistant->isUninvitedAsk(); });

    auto& f = sessions.finishRoad->hooks;
    f.coachPanelOpen = open;
    f.hideCoachPanel = guard_([&coach] {
        if (coach.panel) coach.panel->hide();
    });
    f.coachCard = guard_([this]() -> std::optional<FinishPlace::Card> {
        // The card's screen is the one that holds its centre. For example, a centre at (1500,
        // 400), with screens spanning x 0 to 1440 and 1440 to 2880, picks the second screen. If no
        // screen holds the centre, the pointer's screen is used, and with neither there is no
        // card.
        const auto frame = panel_ ? panel_->cardFrame() : std::nullopt;
        if (!frame) return std::nullopt;
        for (const auto& screen : seams_.screens.screens()) {
            if (screen.frame.contains({frame->midX(), frame->midY()})) return FinishPlace::Card{*frame, screen.visibleFrame};
        }
        const auto screen = seams_.screens.pointerScreen();
        if (!screen) return std::nullopt;
        return FinishPlace::Card{*frame, screen->visibleFrame};
    });
    // The away-return card, "Still there?" and the over-plan card are raised
    // by the program, so the card opens without taking the keyboard.
    const auto showUnasked = guard_([&coach] {
        if (coach.panel) coach.panel->showUninvited();
    });
    auto& a = sessions.away->hooks;
    a.uninvitedAsk = uninvited;
    a.coachPanelOpen = open;
    a.showCoachPanel = showUnasked;
    // Away pauses hide the panel with the same hook as the finish road.
    a.hideCoachPanel = f.hideCoachPanel;
    a.stillThereShowing = guard_([&coach] { return coach.assistant->stillThere(); });
    a.announceAway = guard_([&coach](const Away::Return& ret, double ran) { coach.assistant->announceAway(ret, ran, std::nullopt); });
    a.announceStillThere = guard_([&coach] { coach.assistant->announceStillThere(); });
    auto& o = sessions.overtime->hooks;
    o.uninvitedAsk = uninvited;
    o.coachPanelOpen = open;
    o.showCoachPanel = showUnasked;
    o.announceOver = guard_([&coach](const std::string& over, const std::string& work) { coach.assistant->announceOver(over, work); });

    auto& r = parts_.commitments.dailyLoop.reminders->hooks;
    r.coachPanelOpen = open;
    r.announce = guard_([&coach](const Scheduler::Due& due) {
        // A due reminder is dropped when there is no panel. Otherwise the panel shows unasked
        // before the assistant announces the reminder.
        if (!coach.panel) return;
        coach.panel->showUninvited();
        coach.assistant->announce(due);
    });
}
