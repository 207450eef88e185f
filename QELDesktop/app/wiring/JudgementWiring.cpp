#include "app/wiring/JudgementWiring.h"

#include "app/AppSeams.h"
#include "judgement/ForegroundClassifier.h"
#include "judgement/PageJudge.h"
#include "judgement/RelevanceShadow.h"
#include "judgement/WordEmbedding.h"
#include "platform/AccessibilityReader.h"
#include "platform/LiveSerialQueue.h"
#include "platform/MainQueue.h"
#include "store/FeatureFlags.h"
#include "workspace/launch/WorkspaceTrace.h"

namespace {

// Without an accessibility reader there is no window text to read; the
// classifier's reads then run, in order, on the main queue.
class JudgementMainThreadReads final : public SerialQueue {
public:
    explicit JudgementMainThreadReads(MainQueue& queue) : queue_(queue) {}
    void async(std::function<void()> work) override { queue_.post(std::move(work)); }

private:
    MainQueue& queue_;
};

// The program-wide trace file, in the product's data folder beside the
// store's; none when nothing is kept on disk.
std::optional<std::filesystem::path> judgementTraceFile(const std::filesystem::path& storeFolder)
{
    if (storeFolder.empty()) return std::nullopt;
    return storeFolder.parent_path() / "Zelkor" / "workspace-trace.log";
}

} // namespace

JudgementWiring::JudgementWiring(AppSeams& seams, const FeatureFlags& flags)
    : trace(std::make_unique<WorkspaceTrace>(seams.clock, judgementTraceFile(seams.storeFolder))),
      mainThreadReads(std::make_unique<JudgementMainThreadReads>(seams.queue)),
      classifier(std::make_shared<ForegroundClassifier>(seams.queue, seams.clock,
          ForegroundClassifier::LocalScore::of(seams.words ? *seams.words : WordEmbedding::unavailableEmbedding()),
          seams.accessibility ? seams.accessibility->queue() : *mainThreadReads)),
      // The judge reads the switches at every use; the flags outlive it.
      pageJudge(std::make_shared<PageJudge>(seams.queue, [&flags] { return flags.pageJudgeLive(); },
          [&flags] { return flags.pageJudgeRescueLive(); },
          [log = trace.get()](const std::string& line) { log->log("judge", "{}", line); })),
      shadowScoring(std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.shadow-score")),
      shadowWriter(std::make_unique<LiveSerialQueue>(RelevanceShadow::queueLabel())),
      shadow(seams.productFolder.empty() ? nullptr : std::make_unique<RelevanceShadow>(*shadowWriter, seams.productFolder))
{
}

JudgementWiring::~JudgementWiring() = default;
