/*
 * Covers commitment reads and one update. Ids from outside must stay a single query literal, and
 * list reads keep all rows or none. Also covered are CommitmentRow equality, detail lookups that
 * tell a deleted row from an unanswered request, the label rules of a commitment's face, and the
 * id-to-title map. ServerQuery reads each URL back the way the server would.
 */
#include "BackendFixture.h"

using nlohmann::json;
using Lookup = SupabaseClient::CommitmentLookup;

namespace {

// An id as it might arrive from the phone, the realtime channel or the
// coach, made to add a filter, close a list and cut the query.
const std::string kHostileId = "&x=eq.1,)#+ ";

SupabaseClient::CommitmentRow row(std::string id) { return SupabaseClient::CommitmentRow{.id = std::move(id)}; }

// Expected face values; an empty optional means the field must be absent.
struct FaceCase {
    const char* name;
    json row;
    std::string label;
    std::optional<std::string> handle;
    std::optional<std::string> witness;
    std::optional<std::int64_t> seriesIndex;
    std::optional<std::int64_t> seriesOf;
};
void PrintTo(const FaceCase& c, std::ostream* out) { *out << c.name; }

class CommitmentFaceTest : public BackendTest, public ::testing::WithParamInterface<FaceCase> {};

} // namespace

TEST_F(BackendTest, ValuesFromOutsideStayOneLiteralValue)
{
    // No reply is scripted and the queue is never run, so only the URLs of the requests are
    // inspected.
    supa->fetchCommitmentDetail(kHostileId, "t", [](auto) {});
    // The second id holds a double quote and a backslash, which must be escaped inside the quoted
    // list.
    supa->fetchCommitmentTitles({kHostileId, "c\"2\\"}, "t", [](auto) {});
    supa->updateCommitment(kHostileId, {{"title", "x"}}, std::nullopt, "t", [](auto) {});

    const auto detail = ServerQuery::of(sent(0).url);
    EXPECT_EQ(detail.valuesOf("id"), std::vector<std::string>{"eq." + kHostileId});
    // The & inside the id must be encoded, or the server would read an extra x filter.
    EXPECT_TRUE(detail.valuesOf("x").empty());
    EXPECT_EQ(detail.valuesOf("limit"), std::vector<std::string>{"1"});

    const auto titles = ServerQuery::of(sent(1).url);
    ASSERT_EQ(titles.valuesOf("id").size(), 1u);
    // Each id is wrapped in double quotes, so the comma and parenthesis stay inside it, and the
    // inner quote and backslash each get a backslash.
    EXPECT_EQ(titles.valuesOf("id").front(), R"x(in.("&x=eq.1,)#+ ","c\"2\\"))x");

    // A PATCH can never be widened past the one row.
    const auto patch = ServerQuery::of(sent(2).url);
    EXPECT_EQ(patch.pieces.size(), 1u);
    EXPECT_EQ(patch.valuesOf("id"), std::vector<std::string>{"eq." + kHostileId});
    EXPECT_EQ(sent(2).url.find_first_of(" #"), std::string::npos);
}

TEST_F(BackendTest, ListReadsAreAllOrNothing)
{
    std::vector<std::vector<SupabaseClient::CommitmentRow>> lists;
    for (const char* reply : {R"([{"id":"c1","title":"Essay","apps":["Writer"],"minutes":"25"},{"id":"c2","apps":null}])",
             R"([{"id":"c1","priority":"a"},{"id":"c2","priority":1}])", R"([{"title":"no id"}])", "{}"}) {
        http.enqueue(200, reply);
        supa->fetchAllCommitments("t", [&](auto rows) { lists.push_back(std::move(rows)); });
    }
    queue.runUntilIdle();

    // Scalar fields come out of the data JSON as text with ->>, list fields stay JSON with ->, and
    // witnessName sits one level deeper under contract; rows are ordered by priority first, then
    // newest update.
    EXPECT_EQ(pathOf(sent()),
        "/rest/v1/commitments?select=id,title:data-%3E%3Etitle,outcome:data-%3E%3EoutcomeStatement,dod:data-%3E%3EdefinitionOfDone,"
        "level:data-%3E%3EaccountabilityLevel,witness:data-%3Econtract-%3E%3EwitnessName,evaporated:data-%3E%3EevaporatedAt,status,priority,"
        "updated_at,minimum:data-%3E%3EminimumProgress,first_action:data-%3E%3EfirstAction,minutes:data-%3E%3EplannedMinutes,"
        "apps:data-%3EexpectedApps,sites:data-%3EexpectedWebsites,planOrder:data-%3E%3EplanOrder,plannedDate:data-%3E%3EplannedDate,"
        "createdAt:data-%3E%3EcreatedAt&order=priority.asc,updated_at.desc&limit=200");
    ASSERT_EQ(lists.size(), 4u);
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][0].apps, std::vector<std::string>{"Writer"});
    EXPECT_EQ(lists[0][0].minutes, "25");
    // A null apps array reads as absent, not as empty.
    EXPECT_FALSE(lists[0][1].apps.has_value());
    EXPECT_TRUE(lists[1].empty()); // one number where text belongs
    // A row without an id, or a reply that is an object, also gives nothing.
    EXPECT_TRUE(lists[2].empty());
    EXPECT_TRUE(lists[3].empty());
}

TEST(CommitmentRowTest, EqualityComparesEveryFieldCanonically)
{
    auto a = row("c1"), b = row("c1");
    a.title = "Caf\xC3\xA9"; // é as one code point
    b.title = "Cafe\xCC\x81"; // e and a combining accent
    // Titles compare in canonical Unicode form, so the two spellings count as equal.
    EXPECT_EQ(a, b);

    auto nullApps = row("c1"), emptyApps = row("c1");
    emptyApps.apps = std::vector<std::string>{};
    // Absent and empty lists differ, and so does list order.
    EXPECT_NE(nullApps, emptyApps);

    auto ab = row("c1"), ba = row("c1");
    ab.sites = std::vector<std::string>{"a.com", "b.com"};
    ba.sites = std::vector<std::string>{"b.com", "a.com"};
    EXPECT_NE(ab, ba);

    auto later = row("c1");
    later.createdAt = "1";
    EXPECT_NE(row("c1"), later);
}

TEST_F(BackendTest, DetailTellsAGoneRowFromAnUnansweredQuestion)
{
    std::vector<Lookup> lookups;
    auto keep = [&](Lookup lookup) { lookups.push_back(std::move(lookup)); };
    // Only a 200 with an empty list means deleted. A 404, a 500, a reply that is not a list, a row
    // with a field of the wrong type, and the network error below all give unavailable.
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{200, R"([{"title":"Essay","moves":[{"id":"m1","text":"Outline","at":5}]}])"},
             {200, "[]"}, {404, "[]"}, {500, "oops"}, {200, "{\"not\":\"a list\"}"}, {200, R"([{"apps":"Writer"}])"}}) {
        http.enqueue(status, body);
        supa->fetchCommitmentDetail("c1", "t", keep);
    }
    http.enqueue(FakeHttpTransport::networkError());
    supa->fetchCommitmentDetail("c1", "t", keep);
    queue.runUntilIdle();

    ASSERT_EQ(lookups.size(), 7u);
    ASSERT_EQ(lookups[0].kind, Lookup::Kind::found);
    EXPECT_EQ(lookups[0].detail->title, "Essay");
    ASSERT_TRUE(lookups[0].detail->moves);
    EXPECT_EQ(lookups[0].detail->moves->front().at, 5.0);
    EXPECT_EQ(lookups[1].kind, Lookup::Kind::deleted);
    // A reply that cannot be read must not make the caller drop the commitment.
    for (size_t i = 2; i < lookups.size(); ++i) EXPECT_EQ(lookups[i].kind, Lookup::Kind::unavailable) << i;
}

TEST_P(CommitmentFaceTest, NamesTheCommitment)
{
    const FaceCase& c = GetParam();
    std::optional<SupabaseClient::CommitmentFace> face;
    http.enqueue(200, json::array({c.row}).dump());
    supa->fetchCommitmentFace("c1", "t", [&](auto f) { face = std::move(f); });
    queue.runUntilIdle();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->label, c.label);
    EXPECT_EQ(face->handle, c.handle);
    EXPECT_EQ(face->witness, c.witness);
    EXPECT_EQ(face->seriesIndex, c.seriesIndex);
    EXPECT_EQ(face->seriesOf, c.seriesOf);
}

// A non-empty outcome wins the label; otherwise the title is used as it is. The handle is the
// trimmed title, absent when blank, and the witness is trimmed too. With neither outcome nor
// title, the label is the fixed default. Series numbers count only in pairs, as whole numbers with
// an optional plus sign; 5.0 or a leading blank voids both.
INSTANTIATE_TEST_SUITE_P(Rows, CommitmentFaceTest,
    ::testing::Values(FaceCase{"OutcomeWins", {{"outcome", "Ship it"}, {"title", "Essay"}}, "Ship it", "Essay", {}, {}, {}},
        FaceCase{"EmptyOutcomeFallsToTitleAsIs", {{"outcome", ""}, {"title", "  Essay "}, {"witness", " Ana "}}, "  Essay ", "Essay", "Ana", {}, {}},
        FaceCase{"BlankTitleGivesNoHandle", {{"title", "   "}}, "   ", {}, {}, {}, {}},
        FaceCase{"NothingGivesTheDefault", json::object(), "your commitment", {}, {}, {}, {}},
        FaceCase{"SeriesBothRead", {{"seriesIndex", "2"}, {"seriesOf", "+5"}}, "your commitment", {}, {}, 2, 5},
        FaceCase{"SeriesNeedsBoth", {{"seriesIndex", "2"}}, "your commitment", {}, {}, {}, {}},
        FaceCase{"SeriesRefusesFractions", {{"seriesIndex", "2"}, {"seriesOf", "5.0"}}, "your commitment", {}, {}, {}, {}},
        FaceCase{"SeriesRefusesBlanks", {{"seriesIndex", " 2"}, {"seriesOf", "5"}}, "your commitment", {}, {}, {}, {}}));

TEST_F(BackendTest, FaceIsNothingWithoutARow)
{
    std::vector<std::optional<SupabaseClient::CommitmentFace>> faces;
    for (const char* reply : {"[]", "oops"}) {
        http.enqueue(200, reply);
        supa->fetchCommitmentFace("c1", "t", [&](auto f) { faces.push_back(std::move(f)); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(faces.size(), 2u);
    // An empty list and an unreadable body both give no face.
    EXPECT_FALSE(faces[0] || faces[1]);
}

TEST_F(BackendTest, TitlesNameEachCommitment)
{
    std::optional<std::optional<std::map<std::string, std::string>>> none;
    supa->fetchCommitmentTitles({}, "t", [&](auto map) { none = std::move(map); });
    ASSERT_TRUE(none); // at once, without a request
    EXPECT_EQ(**none, (std::map<std::string, std::string>{}));
    EXPECT_TRUE(http.requests().empty());

    std::vector<std::optional<std::map<std::string, std::string>>> maps;
    http.enqueue(200, R"([{"id":"a","title":"T","outcome":"O"},{"id":"b","title":"","outcome":""},{"id":"c"},{"id":"d","title":"first"},{"id":"d","title":"second"}])");
    http.enqueue(500, "");
    // The duplicate a is sent as it is, not removed.
    for (int i = 0; i < 2; ++i) supa->fetchCommitmentTitles({"a", "b", "c", "d", "a"}, "t", [&](auto map) { maps.push_back(std::move(map)); });
    queue.runUntilIdle();

    EXPECT_EQ(ServerQuery::of(sent().url).valuesOf("id").front(), R"x(in.("a","b","c","d","a"))x");
    ASSERT_EQ(maps.size(), 2u);
    // For a, the outcome beats the title; for b, empty values stay empty rather than taking the
    // default; for c, nothing gives Commitment; for d, when an id repeats, the later row wins.
    EXPECT_EQ(maps[0], (std::map<std::string, std::string>{{"a", "O"}, {"b", ""}, {"c", "Commitment"}, {"d", "second"}}));
    // A failed read gives no map, unlike an empty id list, which gives an empty one.
    EXPECT_FALSE(maps[1].has_value());
}
