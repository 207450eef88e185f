#pragma once

#include <memory>

struct AppSeams;
class FeatureFlags;
class ForegroundClassifier;
class PageJudge;
class RelevanceShadow;
class SerialQueue;
class WorkspaceTrace;

// Relevance judgement: the program-wide trace log, the foreground
// classifier and the page judge, and the shadow score with its log. The
// remote judges they ask through are set by the drift unit, which owns
// them. Main thread; the classifier reads window text on the accessibility
// reader's queue, or in order on the main queue without one.
class JudgementWiring {
public:
    JudgementWiring(AppSeams& seams, const FeatureFlags& flags);
    ~JudgementWiring();
    JudgementWiring(const JudgementWiring&) = delete;
    JudgementWiring& operator=(const JudgementWiring&) = delete;

    // In dependency order: destruction runs in reverse.
    const std::unique_ptr<WorkspaceTrace> trace;
    const std::unique_ptr<SerialQueue> mainThreadReads; // where excerpts are read without an accessibility reader
    const std::shared_ptr<ForegroundClassifier> classifier;
    const std::shared_ptr<PageJudge> pageJudge;
    // The shadow score runs on its own queue and logs on another; no log
    // when nothing is kept on disk.
    const std::unique_ptr<SerialQueue> shadowScoring;
    const std::unique_ptr<SerialQueue> shadowWriter;
    const std::unique_ptr<RelevanceShadow> shadow;
};
