// The collector over real HTTPS on loopback, on SQLite and on PostgreSQL: hits of every kind the
// lesson sends stored once with the sender's address and the time they arrived, malformed ones
// answered 400 and counted but not stored.

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/server/CollectorFixture.h"
#include "app/server/HitStore.h"

namespace
{

using CollectorTesting::Backend;
using CollectorTesting::CollectorServer;
using TrussTrainer::Server::HitStore;
using TrussTrainer::Server::StoredHit;

// A hit as the sender builds it: the fields in the Part's order, the values escaped.
std::string Query(const std::string& category, const std::string& action, const std::string& label,
                  const std::string& value, const std::string& trackingId = "UA-12345-1")
{
    // Joins the parts as they are, so callers escape the values themselves. Query("App", "Go",
    // "x", "1") gives "v=1&tid=UA-12345-1&cid=Android&t=event&ec=App&ea=Go&el=x&ev=1".
    return "v=1&tid=" + trackingId + "&cid=Android&t=event&ec=" + category + "&ea=" + action +
           "&el=" + label + "&ev=" + value;
}

// Adds nothing; it gives the suite its name, and each TEST_P below runs once per backend.
class Collector : public CollectorServer
{
};

TEST_P(Collector, EveryKindOfHitIsStoredOnceWithTheSendersAddressAndTime)
{
    struct Case
    {
        // The query as sent, then the fields as they must be stored after decoding. Rows that
        // leave out trackingId expect the default, the same one Query uses.
        std::string query;
        std::string category, action, label;
        std::int64_t value;
        std::string trackingId = "UA-12345-1";
    };
    // "+" must come back as a space and "%26" as "&", so "Rafters+%26+ties" is stored as "Rafters
    // & ties". The two custom values are the ends of the 64-bit range, which a parser that reads
    // the digits first and negates afterwards would overflow on. The order of the rows matters, as
    // the stored hits are compared by position.
    const std::vector<Case> cases = {
        {Query("App", "App+Launched", "App+Launched", "1"), "App", "App Launched", "App Launched", 1},
        {Query("App", "App+Closed", "App+Closed", "1"), "App", "App Closed", "App Closed", 1},
        {Query("Page", "Page+Loaded", "practice", "1"), "Page", "Page Loaded", "practice", 1},
        {Query("Page", "Time+Spent+On+Page", "assessment", "14"), "Page", "Time Spent On Page", "assessment",
         14},
        {Query("App", "Time+App+Was+Active", "Time+App+Was+Active", "1"), "App", "Time App Was Active",
         "Time App Was Active", 1},
        {Query("Video", "User+Played+Video", "Roof+intro", "1"), "Video", "User Played Video", "Roof intro",
         1},
        {Query("Section", "User+Clicked+Section", "Rafters+%26+ties", "1"), "Section", "User Clicked Section",
         "Rafters & ties", 1},
        // Custom events: any value in the 64-bit range; UTF-8 and the escaped punctuation.
        {Query("App", "Score", "Caf%c3%a9+%22%23%24%25%2b%2c%2f%3a%3b%3d%3f%40%5b%5d%7b%7d",
               "-9223372036854775808"),
         "App", "Score", "Caf\xc3\xa9 \"#$%+,/:;=?@[]{}", INT64_MIN},
        {Query("Page", "Scroll", "", "9223372036854775807"), "Page", "Scroll", "", INT64_MAX},
        // The letters, digits and unreserved characters are sent as they are, uppercase hex works too.
        {Query("Section", "Opened", "a-b.c_d~e(f)*%C3%BC", "0"), "Section", "Opened", "a-b.c_d~e(f)*\xc3\xbc",
         0},
        // The tracking identifier goes as authored, and may be absent.
        {Query("App", "App+Launched", "App+Launched", "1", ""), "App", "App Launched", "App Launched", 1, ""},
    };
    // Taken with the store's own clock function, so that both bounds have the format of the stored
    // times and can be compared with them as text.
    const std::string before = HitStore::Now();
    for (const Case& c : cases)
    {
        const httplib::Result result = PostHit(c.query);
        ASSERT_TRUE(result) << c.query << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200) << c.query << ": " << result->body;
        // "*" lets a browser page from any origin read the answer.
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), "*");
    }
    const std::string after = HitStore::Now();

    // A second connection to the server's database: it sees what was really committed, not what
    // the server holds in memory.
    const auto database = OpenDatabase();
    const HitStore store(*database);
    const std::vector<StoredHit> hits = store.List();
    // An assertion that stops the test, because the loop below indexes `hits` by the position of
    // the case. List() must return the hits in order of arrival for the pairs to match.
    ASSERT_EQ(hits.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const StoredHit& stored = hits[i];
        SCOPED_TRACE(cases[i].query);
        EXPECT_EQ(stored.hit.category, cases[i].category);
        EXPECT_EQ(stored.hit.action, cases[i].action);
        EXPECT_EQ(stored.hit.label, cases[i].label);
        EXPECT_EQ(stored.hit.value, cases[i].value);
        EXPECT_EQ(stored.hit.trackingId, cases[i].trackingId);
        EXPECT_EQ(stored.hit.clientId, "Android");
        EXPECT_EQ(stored.address, "127.0.0.1");
        EXPECT_TRUE(
            std::regex_match(stored.receivedAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
            << stored.receivedAt;
        // Comparing strings works because the format has a fixed width, runs from year to
        // millisecond and is always UTC: "T09:59:59.999Z" sorts before "T10:00:00.000Z".
        EXPECT_LE(before, stored.receivedAt);
        EXPECT_LE(stored.receivedAt, after);
    }
    // Accepted hits must leave the count of refusals alone.
    EXPECT_EQ(store.CountRefused(), 0);

    // Kept across a restart of the server.
    RestartServer();
    // The count is asked for again after the restart and must still be all 11 cases.
    EXPECT_EQ(store.Count(), static_cast<std::int64_t>(cases.size()));
}

TEST_P(Collector, MalformedHitsAreAnswered400CountedAndNotStored)
{
    // A hit that would be accepted; many rows below add one fault to it or send it with a wrong
    // body, so the fault alone explains the refusal.
    const std::string good = Query("App", "App+Launched", "App+Launched", "1");
    struct Case
    {
        const char* what;
        std::string query;
        std::string body;
        std::string contentType;
        int status;
        std::string message;
    };
    // Byte positions in the messages count from 0: in "50%" the "%" is at byte 2, and in "Caf"
    // plus 0xc3 the raw byte is at 3. "%2b3" decodes to "+3", whose sign is refused, and
    // 9223372036854775808 is one more than the 64-bit maximum. The last two rows meet different
    // limits: 2004 bytes exceed the hit's 1024 but not the server's 65536, while 65 * 1024 = 66560
    // exceeds both.
    const std::vector<Case> cases = {
        {"no field", "", "v=1", "application/x-www-form-urlencoded", 400, "an empty field in the address"},
        {"unknown field", good + "&dp=%2Fhome", "v=1", "application/x-www-form-urlencoded", 400,
         "unknown field \"dp\""},
        {"field twice", good + "&ev=2", "v=1", "application/x-www-form-urlencoded", 400,
         "\"ev\" is given twice"},
        {"field missing", "v=1&tid=UA-1&cid=Android&t=event&ec=App&ea=Go&ev=1", "v=1",
         "application/x-www-form-urlencoded", 400, "the field \"el\" is missing"},
        {"no equals", good + "&junk", "v=1", "application/x-www-form-urlencoded", 400,
         "\"junk\" in the address"},
        {"version 2", Query("App", "Go", "x", "1").replace(0, 3, "v=2"), "v=1",
         "application/x-www-form-urlencoded", 400, "only version 1"},
        {"page view", "v=1&tid=UA-1&cid=Android&t=pageview&ec=App&ea=Go&el=x&ev=1", "v=1",
         "application/x-www-form-urlencoded", 400, "only event hits"},
        {"empty action", Query("App", "", "x", "1"), "v=1", "application/x-www-form-urlencoded", 400,
         "\"ea\" is empty"},
        {"empty category", Query("", "Go", "x", "1"), "v=1", "application/x-www-form-urlencoded", 400,
         "\"ec\" is empty"},
        {"value not a number", Query("App", "Go", "x", "12.5"), "v=1", "application/x-www-form-urlencoded",
         400, "ev is \"12.5\", not a whole number"},
        {"value with plus", Query("App", "Go", "x", "%2b3"), "v=1", "application/x-www-form-urlencoded", 400,
         "not a whole number"},
        {"value too large", Query("App", "Go", "x", "9223372036854775808"), "v=1",
         "application/x-www-form-urlencoded", 400, "not a whole number"},
        {"empty value", Query("App", "Go", "x", ""), "v=1", "application/x-www-form-urlencoded", 400,
         "not a whole number"},
        {"bad escape", Query("App", "Go", "50%", "1"), "v=1", "application/x-www-form-urlencoded", 400,
         "\"el\" has a \"%\" at byte 2 without two hexadecimal digits"},
        {"bad hex", Query("App", "Go", "%g1", "1"), "v=1", "application/x-www-form-urlencoded", 400,
         "without two hexadecimal digits"},
        {"unescaped UTF-8", Query("App", "Go", "Caf\xc3\xa9", "1"), "v=1",
         "application/x-www-form-urlencoded", 400, "\"el\" has an unescaped byte 0xc3 at byte 3"},
        {"not UTF-8", Query("App", "Go", "%ff%fe", "1"), "v=1", "application/x-www-form-urlencoded", 400,
         "\"el\" is not UTF-8 text"},
        {"zero byte", Query("App", "Go", "a%00b", "1"), "v=1", "application/x-www-form-urlencoded", 400,
         "\"el\" holds a zero byte"},
        {"empty body", good, "", "application/x-www-form-urlencoded", 400, "the body is not the form v=1"},
        {"other body", good, "v=2", "application/x-www-form-urlencoded", 400, "the body is not the form v=1"},
        {"JSON body", good, "{\"v\":1}", "application/json", 415, "not application/json"},
        {"body over the hit's limit", good, "v=1&" + std::string(2000, 'x'),
         "application/x-www-form-urlencoded", 413, "at most 1024 bytes"},
        {"body over the server's limit", good, std::string(65 * 1024, 'x'),
         "application/x-www-form-urlencoded", 413, "at most 65536 bytes"},
    };
    for (const Case& c : cases)
    {
        const httplib::Result result = PostHit(c.query, c.body, c.contentType);
        // Stops the test when no answer came at all, since the lines below dereference the result.
        ASSERT_TRUE(result) << c.what << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        EXPECT_NE(result->body.find(c.message), std::string::npos) << c.what << ": " << result->body;
        // The message must be one line, closed by the only newline in the body.
        EXPECT_EQ(std::count(result->body.begin(), result->body.end(), '\n'), 1)
            << c.what << ": " << result->body;
    }
    const auto database = OpenDatabase();
    const HitStore store(*database);
    EXPECT_EQ(store.Count(), 0);
    // All 23 cases count as refused, the 415 and both 413 answers as well as the 400s. A request
    // turned away for its size must therefore reach the counter too.
    EXPECT_EQ(store.CountRefused(), static_cast<std::int64_t>(cases.size()));

    // The server goes on collecting.
    ASSERT_EQ(PostHit(good)->status, 200);
    // Exactly one row, the good hit just sent, so none of the refused ones was stored late.
    EXPECT_EQ(store.Count(), 1);
}

// Provokes a failure of the database while the server runs, then repairs it and checks that the
// same server recovers without a restart.
TEST_P(Collector, AHitTheDatabaseCannotTakeIsAnswered503AndTheServerGoesOn)
{
    const std::string hit = Query("App", "App+Launched", "App+Launched", "1");
    ASSERT_EQ(PostHit(hit)->status, 200);
    // This connection stands beside the server's own. The rename is committed before the next hit
    // is posted, so the server's insert finds no table `hits`; renaming instead of dropping keeps
    // the first row.
    const auto database = OpenDatabase();
    // The table away for a moment, as when the database is out of space or its disk fails.
    database->Transaction([&] { database->Run("ALTER TABLE hits RENAME TO hits_away"); });
    const httplib::Result refused = PostHit(hit);
    ASSERT_TRUE(refused);
    // 503 marks a passing trouble on the server's side, where 400 would blame the hit.
    EXPECT_EQ(refused->status, 503);
    // The whole body is compared, so no text from the database's error may reach the sender.
    EXPECT_EQ(refused->body, "the hit cannot be stored now\n");
    database->Transaction([&] { database->Run("ALTER TABLE hits_away RENAME TO hits"); });

    ASSERT_EQ(PostHit(hit)->status, 200);
    const HitStore store(*database);
    // The first and the third hit. The one answered 503 was not kept aside and stored later.
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.CountRefused(), 0); // the sender was not at fault
}

// Registers each test twice, with BackendName supplying the end of its name, as in
// "Backends/Collector.MalformedHitsAreAnswered400CountedAndNotStored/SQLite". A new backend needs
// its value here and a name of its own from BackendName, since names in a suite must differ.
INSTANTIATE_TEST_SUITE_P(Backends, Collector, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         CollectorTesting::BackendName);

} // namespace
