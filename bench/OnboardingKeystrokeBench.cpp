// A keystroke in the sign-up's e-mail field goes through the flow's model
// (the readiness of Next, the state the page is brought up to) and the
// page's update; its figure is set against the same keystroke in a bare
// line edit, drawn the same way, in the same run.
#include "FakeOnboardingHost.h"
#include "RatioReporter.h"
#include "TestMainQueue.h"
#include "onboarding/flow/OnboardingFlowModel.h"
#include "onboarding/views/OnboardingFlow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

// One letter typed, then what the event loop does with it (the paint).
void onboardingBenchType(QLineEdit& field)
{
    if (field.text().size() > 60) field.setText(QStringLiteral("ada@"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&field, &release);
    QApplication::processEvents();
}

void BM_OnboardingEmailKeystroke(benchmark::State& state)
{
    TestMainQueue queue;
    FakeOnboardingHost host;
    OnboardingFlowModel::Presets presets;
    presets.startsAt = OnboardingFlowModel::Beat::signup;
    presets.startsAtSignupStep = OnboardingFlowModel::SignupStep::email;
    presets.seededName = "Ada";
    auto model = OnboardingFlowModel::make(host, queue, presets);
    OnboardingFlow flow(model, {});
    flow.resize(1000, 720);
    flow.show();
    QApplication::processEvents();
    QLineEdit* field = nullptr;
    for (auto* candidate : flow.findChildren<QLineEdit*>())
        if (candidate->isVisible()) field = candidate;
    if (!field) return state.SkipWithError("no e-mail field");
    field->setFocus();
    for (auto _ : state) onboardingBenchType(*field);
}
BENCHMARK(BM_OnboardingEmailKeystroke);

void BM_BareLineEditKeystroke(benchmark::State& state)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.resize(1000, 720);
    window.show();
    QApplication::processEvents();
    field->setFocus();
    for (auto _ : state) onboardingBenchType(*field);
}
BENCHMARK(BM_BareLineEditKeystroke);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("a keystroke in the onboarding's e-mail field", "BM_OnboardingEmailKeystroke", "BM_BareLineEditKeystroke");
    benchmark::Shutdown();
    return 0;
}
