#pragma once

#include "functions/BrainCall.h"

#include <optional>
#include <string>
#include <vector>

class Brain;
class CommitmentStore;
class SessionStore;
class WordEmbedding;

// classify_foreground without a model: fixed rules that claim no more than
// they know. The foreground form is relevant (0.85) when its application or
// host matches a workspace name or the live commitment's expected apps or
// sites, distracting (0.85) when the program's own catalogue names it; the
// page form is relevant (0.8) when its query, search or title shares a term
// with the commitment's words, else distracting (0.8) for feeds and home
// pages. Otherwise the word vectors may call it relevant (never
// distracting) from a score of 0.7; the rest is uncertain (0.3).
//
// The request body, and above all its excerpt, serves this one answer: it
// is neither stored nor logged.
class ForegroundRules {
public:
    static constexpr double kMatchConfidence = 0.85;
    static constexpr double kPageConfidence = 0.8;
    static constexpr double kVectorsFrom = 0.7;
    static constexpr double kUnsure = 0.3;

    // What the rules know of the live commitment.
    struct Work {
        std::string label;
        std::vector<std::string> terms;
        std::vector<std::string> expected; // expected apps and sites
    };

    struct Verdict {
        std::string verdict;
        double confidence = 0;
        bool operator==(const Verdict&) const = default;
    };

    ForegroundRules(SessionStore& sessions, CommitmentStore& commitments, const WordEmbedding& words)
        : sessions_(sessions), commitments_(commitments), words_(words)
    {
    }

    void registerWith(Brain& brain);
    BrainReply classify(const BrainCall& call);

    static Verdict judge(const Json& body, const Work& work, const WordEmbedding& words);

private:
    Work workOf(const std::string& userId);

    SessionStore& sessions_;
    CommitmentStore& commitments_;
    const WordEmbedding& words_;
};
