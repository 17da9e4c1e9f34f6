// The results server over real HTTPS on loopback: boards stored, listed and kept across a
// restart, the trainer's page, the web folder, and bad input answered with a 4xx while the server
// goes on.

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/server/ServerFixture.h"

namespace
{

using ServerTesting::PrintedBoard;
using Json = nlohmann::ordered_json;

// Each test gets its own fixture object, hence its own server, scratch folder and new database,
// which is why ids start at 1 in the tests below.
class ResultsServer : public ServerTesting::ServerFixture
{
};

TEST_F(ResultsServer, APostedBoardIsListedWithItsDeviceAndTimeAndSurvivesARestart)
{
    const httplib::Result posted = PostBoard(PrintedBoard());
    ASSERT_TRUE(posted) << httplib::to_string(posted.error());
    EXPECT_EQ(posted->status, 201) << posted->body;
    const Json answer = Json::parse(posted->body);
    EXPECT_EQ(answer["id"], 1);

    // Run before and after the restart with the same expectations. An ASSERT inside a lambda
    // leaves only the lambda, so a wrong list size keeps the indexing below it from running but
    // does not end the test.
    const auto check = [&](const Json& list)
    {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["id"], 1);
        EXPECT_EQ(list[0]["device"], "TestPhone/1.0");
        // The listed time is compared with the one in the reply to the post: it is stored with the
        // board, not made anew on listing.
        EXPECT_EQ(list[0]["receivedAt"], answer["receivedAt"]);
        EXPECT_TRUE(std::regex_match(list[0]["receivedAt"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
        EXPECT_EQ(list[0]["board"], Json::parse(PrintedBoard()));
    };
    check(ListResults());

    RestartServer();
    check(ListResults());

    // A board may name its device itself; that name wins over the User-Agent.
    Json named = Json::parse(PrintedBoard());
    named["device"] = "Trainee phone 3";
    const httplib::Result second = PostBoard(named.dump());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 201) << second->body;
    const Json list = ListResults();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["id"], 2);
    EXPECT_EQ(list[1]["device"], "Trainee phone 3");
}

TEST_F(ResultsServer, TheTrainerPageListsEveryLessonNewestFirstWithEveryValueEscaped)
{
    Json board = Json::parse(PrintedBoard());
    board["rows"][0]["youPlaced"] = "<script>alert('x')</script>";
    board["scores"]["order"] = nullptr;
    // The harmless board goes first and the one with markup in its cells and User-Agent second, so
    // the order check below can tell them apart.
    ASSERT_EQ(PostBoard(PrintedBoard(), "application/json", "FirstPhone")->status, 201);
    ASSERT_EQ(PostBoard(board.dump(), "application/json", "<img src=x onerror=alert(1)>")->status, 201);

    const httplib::Result page = Client()->Get("/trainer");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string& html = page->body;
    // The page has no script or image of its own, so either tag could come only from posted text.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(html.find("2 lessons"), std::string::npos);
    // Newest first; the second board has no order score.
    const std::size_t newest = html.find("&lt;img");
    const std::size_t oldest = html.find("FirstPhone");
    ASSERT_NE(oldest, std::string::npos);
    // A smaller offset is nearer the top. npos is the largest size_t, so without the assertion
    // above a missing FirstPhone would pass this comparison; a missing newest board fails it.
    EXPECT_LT(newest, oldest);
    EXPECT_NE(html.find("Order score: <b>&#x2013;</b>"), std::string::npos);
    EXPECT_NE(html.find("<td>Truss: T6</td><td>T5</td><td>4th</td><td>5th</td>"), std::string::npos);
}

// The altered boards start from a valid one and break a single rule each, so the message found
// must belong to that fault.
TEST_F(ResultsServer, BadBoardsGetA4xxNamingTheFaultAndNothingIsStored)
{
    Json extra = Json::parse(PrintedBoard());
    extra["admin"] = true;
    Json badMark = Json::parse(PrintedBoard());
    badMark["rows"][2]["location"] = "yes";
    Json outOfOrder = Json::parse(PrintedBoard());
    // An order must equal its index in the array, so index 1 must hold 1 and the 5 is refused.
    outOfOrder["placements"][1]["order"] = 5;
    Json noScores = Json::parse(PrintedBoard());
    noScores.erase("scores");
    Json longText = Json::parse(PrintedBoard());
    longText["rows"][0]["youPlaced"] = std::string(300, 'x');

    struct Case
    {
        const char* what;
        std::string body;
        std::string contentType;
        int status;
        std::string message;
    };
    // 1e400 is past the largest double, about 1.8e308, so it counts as malformed. The hundred
    // nested arrays are well-formed JSON and fail for their depth alone. The oversized body is 65
    // * 1024 = 66560 bytes against the fixture's limit of 65536.
    const std::vector<Case> cases = {
        {"malformed JSON", R"({"rows": [)", "application/json", 400, "malformed JSON"},
        {"number beyond a double", R"({"rows": [1e400]})", "application/json", 400, "malformed JSON"},
        {"not an object", "[1, 2]", "application/json", 400, "board: expected an object"},
        {"unknown member", extra.dump(), "application/json", 400, "admin: expected no such member"},
        {"wrong mark", badMark.dump(), "application/json", 400,
         "rows[2].location: expected true, false or null"},
        {"placements out of order", outOfOrder.dump(), "application/json", 400,
         "placements[1].order: expected the placement's position, 1"},
        {"missing scores", noScores.dump(), "application/json", 400, "scores: expected a member here"},
        {"long text", longText.dump(), "application/json", 400,
         "rows[0].youPlaced: expected at most 200 bytes"},
        {"nested deeply", std::string(100, '[') + std::string(100, ']'), "application/json", 400,
         "nested deeper than"},
        {"form body", "rows=1", "application/x-www-form-urlencoded", 415, "application/json"},
        {"oversized", std::string(65 * 1024, ' '), "application/json", 413, "at most 65536 bytes"},
    };
    for (const Case& c : cases)
    {
        const httplib::Result result = PostBoard(c.body, c.contentType);
        ASSERT_TRUE(result) << c.what << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        EXPECT_NE(result->body.find(c.message), std::string::npos) << c.what << ": " << result->body;
    }
    // No refused board left a row, and the same server still takes a good one.
    EXPECT_TRUE(ListResults().empty());
    EXPECT_EQ(PostBoard(PrintedBoard())->status, 201);
    EXPECT_EQ(ListResults().size(), 1u);
}

TEST_F(ResultsServer, TheWebFolderIsServedAndNothingOutsideItIs)
{
    struct Case
    {
        const char* path;
        int status;
        std::string body; // a part of it
        std::string type;
    };
    // Paths whose text climbs out of the folder, plainly or as %2e%2e, and one with an encoded NUL
    // get 400. Paths that look ordinary but leave through a symbolic link made in SetUp get 403,
    // which takes resolving the link on disk.
    const std::vector<Case> cases = {
        {"/", 200, "<title>start</title>", "text/html; charset=utf-8"},
        {"/index.html?from=qr", 200, "<title>start</title>", "text/html; charset=utf-8"},
        {"/app.js", 200, "console.log", "text/javascript; charset=utf-8"},
        {"/lesson/", 200, "<p>lesson</p>", "text/html; charset=utf-8"},
        {"/missing.js", 404, "not found: /missing.js", ""},
        {"/../outside.txt", 400, "outside the web folder", ""},
        {"/lesson/../../outside.txt", 400, "outside the web folder", ""},
        {"/%2e%2e/outside.txt", 400, "outside the web folder", ""},
        {"/link.txt", 403, "outside the web folder", ""},
        {"/up/outside.txt", 403, "outside the web folder", ""},
        {"/app.js%00.html", 400, "outside the web folder", ""},
    };
    const auto client = Client();
    for (const Case& c : cases)
    {
        const httplib::Result result = client->Get(c.path);
        ASSERT_TRUE(result) << c.path << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status) << c.path;
        EXPECT_NE(result->body.find(c.body), std::string::npos) << c.path << ": " << result->body;
        // Checked on every reply, whatever its status: the text of outside.txt must not appear
        // even in an error body.
        EXPECT_EQ(result->body.find("not for phones"), std::string::npos) << c.path;
        if (!c.type.empty())
        {
            EXPECT_EQ(result->get_header_value("Content-Type"), c.type) << c.path;
        }
    }
}

TEST_F(ResultsServer, ALargeFileArrivesWholeInPieces)
{
    std::string wasm(300000, '\0');
    for (std::size_t i = 0; i < wasm.size(); ++i)
    {
        // Bytes of many values, zero included, so text handling would show: index 1 gives 7919 >>
        // 3 = 989, stored as 0xDD.
        wasm[i] = static_cast<char>((i * 7919) >> 3);
    }
    ServerTesting::WriteFile(m_Web / "app.wasm", wasm);
    const httplib::Result result = Client()->Get("/app.wasm");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/wasm");
    // EXPECT_EQ would print both 300000-byte strings on a mismatch; this prints the size received.
    EXPECT_TRUE(result->body == wasm) << result->body.size() << " bytes";
}

// A raw TCP connection to the server's port.
int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the peer closes `fd` within `limit` (reads until end of stream).
bool ClosedWithin(int fd, std::chrono::milliseconds limit)
{
    // A fixed deadline: bytes that keep arriving do not extend it, as each poll gets just the time
    // left.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Zero means the time ran out and a negative value an error; both count as not closed.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        {
            return false;
        }
        char buffer[4096];
        // End of stream gives 0 and a reset gives -1, and either means that the peer is gone.
        // Bytes that come first, such as a TLS alert, are read and dropped.
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
        {
            return true;
        }
    }
    return false;
}

TEST_F(ResultsServer, SlowClientsAreDroppedAfterTheReadTimeoutWhileOthersAreAnswered)
{
    // One client that never starts its TLS handshake, and one that sends half a board.
    const int silent = Connect(m_Server->GetPort());
    ASSERT_GE(silent, 0);

    const int slow = Connect(m_Server->GetPort());
    ASSERT_GE(slow, 0);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* tls = SSL_new(context);
    SSL_set_fd(tls, slow);
    ASSERT_EQ(SSL_connect(tls), 1);
    // The header announces the whole board but half of it follows, so the server is left waiting
    // for the rest.
    const std::string head =
        "POST /api/results HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(PrintedBoard().size()) + "\r\n\r\n" +
        PrintedBoard().substr(0, PrintedBoard().size() / 2);
    ASSERT_EQ(SSL_write(tls, head.data(), static_cast<int>(head.size())), static_cast<int>(head.size()));

    // Meanwhile the server answers others.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PostBoard(PrintedBoard())->status, 201);
    // 900 ms is below the read timeout of 1000 ms, so a post held up behind a stalled client would
    // miss it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    // The read timeout is 1 s: both are dropped soon after it, and the half board is not kept.
    EXPECT_TRUE(ClosedWithin(silent, std::chrono::seconds(4)));
    char answer[4096] = {};
    // The server may send a 4xx before it closes or just close. The buffer is zeroed and one byte
    // is held back, so what was read ends in a NUL.
    const int got = SSL_read(tls, answer, sizeof answer - 1);
    if (got > 0)
    {
        EXPECT_EQ(std::string(answer).rfind("HTTP/1.1 4", 0), 0u) << answer;
    }
    EXPECT_TRUE(ClosedWithin(slow, std::chrono::seconds(4)));
    SSL_free(tls);
    SSL_CTX_free(context);
    ::close(silent);
    ::close(slow);
    EXPECT_EQ(ListResults().size(), 1u);
}

TEST_F(ResultsServer, EveryBoardAnsweredBeforeAStopIsThereAfterTheRestart)
{
    std::atomic<int> stored = 0;
    std::atomic<bool> stopping = false;
    std::vector<std::thread> phones;
    for (int i = 0; i < 6; ++i)
    {
        // The threads use these locals by reference, so they must be joined before the test
        // returns.
        phones.emplace_back(
            [&]
            {
                while (!stopping)
                {
                    const httplib::Result result = PostBoard(PrintedBoard());
                    if (result && result->status == 201)
                    {
                        ++stored;
                    }
                }
            });
    }
    // Waiting for 20 stored boards puts the stop in the middle of traffic.
    while (stored < 20)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stop keeps the object alive because the threads still ask m_Server for its port;
    // StartServer, which destroys it, has to wait until they are joined.
    m_Server->Stop(); // while the phones go on posting
    stopping = true;
    for (std::thread& phone : phones)
    {
        phone.join();
    }
    StartServer();
    const Json list = ListResults();
    // Equality works both ways: no confirmed board is lost, and none is kept whose sender was not
    // told so.
    EXPECT_EQ(list.size(), static_cast<std::size_t>(stored.load()));
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i]["board"], Json::parse(PrintedBoard()));
    }
}

} // namespace
