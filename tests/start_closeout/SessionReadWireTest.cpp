/*
 * Tests SessionReadWire in both directions. body builds the JSON request from a session id, a
 * MomentumInput, an optional recap line and two optional candidates. allowOffer and reply read the
 * server's answer, tolerating missing, wrongly typed or out-of-range fields. AllowOffer::ask
 * phrases its question according to the offer's reason.
 */
#include "start_closeout/SessionReadWire.h"

#include <gtest/gtest.h>

#include <limits>

using nlohmann::json;

namespace {

// Sets only the figures the judged/neutral test varies.
MomentumInput readWireInput(std::optional<double> judged, std::optional<double> neutral, double activeMs)
{
    MomentumInput in;
    in.activeMs = activeMs;
    in.judgedMs = judged;
    in.neutralMs = neutral;
    return in;
}

} // namespace

// With nothing optional set, momentum is null and all eight input keys are present, with null for
// each unset one. The recap line and both candidates are left out entirely.
TEST(SessionReadWireTest, BodyWithNothingOptionalKeepsTheEightKeysAndLeavesTheOuterKeysOut)
{
    MomentumInput in;
    in.activeMs = 1200;
    in.driftCount = 2;
    in.fastRecoveries = 1;
    in.concluded = true;
    const json body = SessionReadWire::body("s1", in, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(body, json::parse(R"({"sessionId":"s1","momentum":null,"momentumInput":{"onContextPct":null,"activeMs":1200.0,
        "plannedMinutes":null,"driftCount":2,"fastRecoveries":1,"medianRecoverySec":null,"overrideUsed":false,"concluded":true}})"));
}

TEST(SessionReadWireTest, BodyWithEverythingCarriesTheScoreLineAndCandidates)
{
    MomentumInput in;
    in.onContextPct = 0.8;
    in.activeMs = 40 * 60000.0;
    in.plannedMinutes = 50;
    in.driftCount = 2;
    in.fastRecoveries = 1;
    in.medianRecoverySec = 45;
    in.concluded = true;
    in.judgedMs = 1000;
    in.neutralMs = 500;
    // The body works out a momentum score from these inputs, which comes to 81 here. Each
    // candidate becomes an object with subject and minutes.
    const json body = SessionReadWire::body("s1", in, std::string("Mostly in Notes."), SessionReadWire::Candidate{"Slack", 7}, SessionReadWire::Candidate{"Figma", 12});
    EXPECT_EQ(body["momentum"], 81);
    EXPECT_EQ(body["momentumInput"]["plannedMinutes"], 50);
    EXPECT_EQ(body["momentumInput"]["judgedMs"], 1000);
    EXPECT_EQ(body["recapLine"], "Mostly in Notes.");
    EXPECT_EQ(body["offCandidate"], json::parse(R"({"subject":"Slack","minutes":7})"));
    EXPECT_EQ(body["judgedCandidate"], json::parse(R"({"subject":"Figma","minutes":12})"));
}

TEST(SessionReadWireTest, JudgedAndNeutralTimesGoTogetherOnlyWhenSound)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        MomentumInput in;
        std::optional<std::pair<std::int64_t, std::int64_t>> sent;
    };
    for (const Case& c : {
             // Judged and neutral times are sent only as a pair. Both must be present, finite and
             // non-negative, and together fit within the active time. 1500.7 + 2000.2 fits in 4000
             // but not in 3000. Both are floored to integers.
             Case{"floored within 4000 active", readWireInput(1500.7, 2000.2, 4000), std::pair<std::int64_t, std::int64_t>{1500, 2000}},
             Case{"over 3000 active", readWireInput(1500.7, 2000.2, 3000), std::nullopt},
             Case{"infinite judged", readWireInput(inf, 10, 4000), std::nullopt},
             Case{"negative neutral", readWireInput(10, -1, 4000), std::nullopt},
             Case{"judged alone", readWireInput(10, std::nullopt, 4000), std::nullopt},
             Case{"neutral alone", readWireInput(std::nullopt, 10, 4000), std::nullopt},
         }) {
        // Only the momentumInput object is inspected.
        const json figures = SessionReadWire::body("s", c.in, std::nullopt, std::nullopt, std::nullopt)["momentumInput"];
        EXPECT_EQ(figures.contains("judgedMs"), c.sent.has_value()) << c.name;
        EXPECT_EQ(figures.contains("neutralMs"), c.sent.has_value()) << c.name;
        if (c.sent) {
            // The type is checked as well as the value, so a float 1500.0 would fail.
            EXPECT_TRUE(figures["judgedMs"].is_number_integer()) << c.name;
            EXPECT_EQ(figures["judgedMs"], c.sent->first) << c.name;
            EXPECT_EQ(figures["neutralMs"], c.sent->second) << c.name;
        }
    }
}

TEST(SessionReadWireTest, ParsesTheOfferAndItsNumbers)
{
    struct Case {
        const char* name;
        const char* reply;
        std::optional<AllowOffer> offer;
    };
    for (const Case& c : {
             // Minutes round half up. Missing, negative and text minutes become 0, and huge
             // values, including large integers, clamp to 100000. reason defaults to "override"
             // and unknown reasons are kept. An empty subject, an empty work type or a non-object
             // offer gives no offer.
             Case{"half minutes round up", R"({"allowOffer":{"subject":"Figma","workType":"design","reason":"judged","minutes":12.5}})",
                 AllowOffer{"Figma", "design", "judged", 13}},
             Case{"missing minutes", R"({"allowOffer":{"subject":"Figma","workType":"design","reason":"observed"}})", AllowOffer{"Figma", "design", "observed", 0}},
             Case{"negative minutes", R"({"allowOffer":{"subject":"Figma","workType":"design","reason":"judged","minutes":-4}})",
                 AllowOffer{"Figma", "design", "judged", 0}},
             Case{"huge minutes clamp", R"({"allowOffer":{"subject":"Figma","workType":"design","reason":"judged","minutes":1e300}})",
                 AllowOffer{"Figma", "design", "judged", 100000}},
             Case{"huge integer clamps", R"({"allowOffer":{"subject":"Figma","workType":"design","minutes":18446744073709551615}})",
                 AllowOffer{"Figma", "design", "override", 100000}},
             Case{"integer read as integer", R"({"allowOffer":{"subject":"Figma","workType":"design","minutes":9007199254740993}})",
                 AllowOffer{"Figma", "design", "override", 100000}},
             Case{"text minutes", R"({"allowOffer":{"subject":"Figma","workType":"design","minutes":"12"}})", AllowOffer{"Figma", "design", "override", 0}},
             Case{"default reason", R"({"allowOffer":{"subject":"Figma","workType":"design","minutes":3}})", AllowOffer{"Figma", "design", "override", 3}},
             Case{"other reason kept", R"({"allowOffer":{"subject":"Figma","workType":"design","reason":"other"}})", AllowOffer{"Figma", "design", "other", 0}},
             Case{"empty subject", R"({"allowOffer":{"subject":"","workType":"design"}})", std::nullopt},
             Case{"empty work type", R"({"allowOffer":{"subject":"Figma","workType":""}})", std::nullopt},
             Case{"offer not an object", R"({"allowOffer":"Figma"})", std::nullopt},
             Case{"no offer", R"({"observation":"Good run"})", std::nullopt},
         }) {
        EXPECT_EQ(SessionReadWire::allowOffer(json::parse(c.reply)), c.offer) << c.name;
    }
    // No reply at all means no offer.
    EXPECT_EQ(SessionReadWire::allowOffer(std::nullopt), std::nullopt);
}

TEST(SessionReadWireTest, ReplyTakesOnlyStringsAndNothingWithoutAnObject)
{
    // Only string values are taken; a number or null leaves the field empty. A non-object reply or
    // a missing reply gives a default SessionReadReply.
    EXPECT_EQ(SessionReadWire::reply(json::parse(R"({"observation":"Good run","dumpRoom":"2 items could still fit."})")),
        (SessionReadReply{"Good run", "2 items could still fit.", std::nullopt}));
    EXPECT_EQ(SessionReadWire::reply(json::parse(R"({"observation":5,"dumpRoom":null})")), SessionReadReply{});
    EXPECT_EQ(SessionReadWire::reply(json::parse("[1]")), SessionReadReply{});
    EXPECT_EQ(SessionReadWire::reply(std::nullopt), SessionReadReply{});
}

TEST(SessionReadWireTest, TheQuestionFollowsTheReason)
{
    struct Case {
        AllowOffer offer;
        const char* ask;
    };
    for (const Case& c : {
             // judged wording drops the duration when minutes are 0. Work types are reworded
             // ("code" as coding, "communication" as email and calls). The override wording quotes
             // no minutes.
             Case{{"Figma", "design", "judged", 0}, "Figma was read as part of this work. Should it count as design work?"},
             Case{{"Figma", "design", "judged", 25}, "Figma was read as part of this work for 25 min. Should it count as design work?"},
             Case{{"Figma", "code", "observed", 12}, "This ran in Figma for 12 min. Should that count as coding work?"},
             Case{{"Slack", "communication", "override", 3}, "You needed Slack twice. Should Zelkor leave it open for email and calls work?"},
         }) {
        EXPECT_EQ(c.offer.ask(), c.ask) << c.offer.reason;
    }
}
