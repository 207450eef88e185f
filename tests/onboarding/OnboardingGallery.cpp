// The onboarding flow at every step of its two conversations, the fresh
// account's screen and the claim screen, drawn into PNG files in each look
// for review.

#include "FakeOnboardingHost.h"
#include "GalleryPicture.h"
#include "TestMainQueue.h"
#include "onboarding/flow/OnboardingFlowModel.h"
#include "onboarding/views/OnboardingFlow.h"

#include <QApplication>

// Draws every sheet in every look. Returns 0 when all pictures were written, 1 if any failed, and
// 2 when no output folder is found.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    using Beat = OnboardingFlowModel::Beat;
    using Presets = OnboardingFlowModel::Presets;
    // A named starting state: presets for the model's factory, plus an optional step run after
    // settling for states the presets cannot reach, such as typed text or a verify call.
    struct Sheet {
        const char* name;
        Presets presets;
        std::function<void(OnboardingFlowModel&)> then;
    };
    // Each name is the picture's file name. "signup-code-error" is also matched by name in the
    // loop, so renaming it loses the error message.
    const Sheet sheets[] = {
        {"claim", {}, [](OnboardingFlowModel& m) { m.setFirstLine("Ship the pricing page draft"); }},
        {"question-standin", {.startsAt = Beat::slipped}, [](OnboardingFlowModel& m) { m.setFirstLine("Ship the pricing page draft"); }},
        {"signup-name", {.startsAt = Beat::signup}, {}},
        {"signup-email", {.startsAt = Beat::signup, .startsAtSignupStep = OnboardingFlowModel::SignupStep::email, .seededName = "Ada"}, {}},
        {"signup-code", {.startsAt = Beat::signup, .startsAtSignupStep = OnboardingFlowModel::SignupStep::code, .seededName = "Ada", .seededEmail = "ada@example.com"},
            [](OnboardingFlowModel& m) { m.setCode("1234"); }},
        {"signup-code-error", {.startsAt = Beat::signup, .startsAtSignupStep = OnboardingFlowModel::SignupStep::code, .seededName = "Ada", .seededEmail = "ada@example.com"},
            [](OnboardingFlowModel& m) { m.setCode("12345678"); m.verify(); }},
        {"returning-email", {.startsAt = Beat::returning, .seededEmail = "ada@example.com"}, {}},
        {"returning-code", {.startsAt = Beat::returning, .startsAtReturnStep = OnboardingFlowModel::ReturnStep::code, .seededEmail = "ada@example.com"},
            [](OnboardingFlowModel& m) { m.setCode("87654321"); }},
        {"returning-pair", {.startsAt = Beat::returning, .startsAtReturnStep = OnboardingFlowModel::ReturnStep::pair},
            [](OnboardingFlowModel& m) { m.setPairCode("abc-123"); }},
        {"returning-fresh", {.startsOnFreshAccount = true, .startsAt = Beat::returning}, {}},
    };
    int failed = 0;
    for (const auto& look : kGalleryLooks) {
        for (const auto& sheet : sheets) {
            // A fresh queue and host for every picture, so no state carries from one sheet or look
            // to the next.
            TestMainQueue queue;
            FakeOnboardingHost host;
            // The look's scale reaches the model only through the host, so it is set before
            // make().
            host.scale = look.factor;
            // A check that never answers, so the error sheet is made by hand below.
            auto model = OnboardingFlowModel::make(host, queue, sheet.presets);
            // The model settles and the queue drains before the sheet's step, so the step acts on
            // the preset state and not on pending work.
            model->settle(1000);
            queue.runUntilIdle();
            // Work the step queues is not drained before drawing.
            if (sheet.then) sheet.then(*model);
            // Matched by name, so it runs once per look, after that sheet's step has called
            // verify().
            if (std::string(sheet.name) == "signup-code-error") host.answerError("That code didn\u2019t work. Check it and try again.");
            // The factory builds a new OnboardingFlow over the shared model, drawn at 1000×720
            // under the sheet's name in the output folder.
            const bool ok = galleryPicture(*folder, look, QString::fromLatin1(sheet.name), QSize(1000, 720),
                [&] { return new OnboardingFlow(model, {}); });
            failed += ok ? 0 : 1;
        }
    }
    return failed == 0 ? 0 : 1;
}
