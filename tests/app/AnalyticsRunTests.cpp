// A headless run's analytics hits reaching a collector over HTTPS with a self-signed
// certificate, the way `truss-trainer serve` has one, and the failure lines when the run does
// not trust it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/server/Certificate.h"
#include "framework/analytics/GoogleAnalytics.h"
#include "support/Fixture.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;

namespace
{

// Filled by Trainer once the child process has ended, so both texts are complete when a test
// compares them.
struct TrainerRun
{
    // No real exit code is negative (WEXITSTATUS gives 0 to 255), so -1 stands for a run that did
    // not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each test gets its own certificate and collector. The collector serves with that certificate,
// and a test decides whether the sender is told to trust it by passing files.certificate or
// leaving it out.
class AnalyticsRunTest : public ::testing::Test
{
protected:
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the name, so the destructor must clear the folder for the next one.
    AnalyticsRunTest() : folder(fs::temp_directory_path() / ("truss-analytics-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        files = {(folder / "cert.pem").string(), (folder / "key.pem").string()};
        // Written before the collector is constructed, because the collector is handed the paths
        // of these files.
        TrussTrainer::Server::MakeSelfSignedCertificate(files, {}, 2);
        collector = std::make_unique<TestSupport::LoopbackServer>(files.certificate, files.key);
        // Registered before Start so that no hit can arrive without a handler. The 204 is the
        // status that the sender's log line is later expected to show.
        collector->Handlers().Post("/collect",
                                   [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
        collector->Start();
    }
    ~AnalyticsRunTest() override
    {
        // Stopped by hand: as a member it would only be destroyed after this body, when its
        // certificate and key were already deleted.
        collector.reset();
        fs::remove_all(folder);
    }

    // Blocks until the trainer has ended. The args go into a shell command as they are, so the
    // caller quotes its own values. Each call overwrites the out and err files of the one before,
    // while the data folder is kept between calls.
    TrainerRun Trainer(const std::string& args) const
    {
        const fs::path out = folder / "out", err = folder / "err";
        const std::string command = std::string("'") + TRUSS_TRAINER_EXE + "' --data-dir '" +
                                    (folder / "data").string() + "' " + args + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        // system returns a wait status and not the exit code: on Linux an exit code of 1 comes
        // back as 256, hence the macros below.
        const int status = std::system(command.c_str());
        const auto read = [](const fs::path& p)
        {
            // A file that cannot be opened reads as an empty string.
            std::ifstream in(p, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
    }
    // Category, action and label of each hit received, in order; the value where it is fixed.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const auto& request : collector->Requests())
        {
            const std::string& t = request.target;
            // rfind with position 0 can only match at the start, so this is a prefix test.
            EXPECT_EQ(t.rfind("/collect?v=1&tid=UA-TRUSS-1&cid=Android&t=event&ec=", 0), 0u) << t;
            EXPECT_EQ(request.body, "v=1");
            // Skips the four characters of "&ec=", so a target ending in
            // "&ec=App&ea=App+Closed&el=App+Closed&ev=1" becomes
            // "App&ea=App+Closed&el=App+Closed&ev=1".
            std::string event = t.substr(t.find("&ec=") + 4);
            if (event.find("Time+Spent") != std::string::npos)
            {
                // The time spent differs from run to run, so the last value is cut off and a fixed
                // marker put in its place, which lets the whole list be compared.
                event = event.substr(0, event.rfind("&ev=")) + "&ev=(seconds)";
            }
            events.push_back(event);
        }
        return events;
    }

    fs::path folder;
    TrussTrainer::Server::CertificateFiles files;
    std::unique_ptr<TestSupport::LoopbackServer> collector;
};

TEST_F(AnalyticsRunTest, TheLessonsLaunchPagesSectionsAndCloseReachATrustedCollector)
{
    // The baseline: the same run with an empty collector address.
    const TrainerRun plain = Trainer("--collector ''");
    const TrainerRun sent = Trainer("--collector '" + collector->Url("/collect", "localhost") +
                                    "' --collector-ca '" + files.certificate + "'");
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(sent.err, "");
    EXPECT_EQ(sent.out, plain.out); // the board is the same with or without a collector
    // Hits travel side by side: they may arrive in any order.
    std::vector<std::string> events = Events();
    // Both lists are sorted rather than turned into sets, so a hit that is lost or sent twice
    // still fails the comparison.
    std::sort(events.begin(), events.end());
    std::vector<std::string> expected = {
        "App&ea=App+Launched&el=App+Launched&ev=1",
        "Page&ea=Page+Loaded&el=Practice&ev=1",
        "Section&ea=User+Clicked+Section&el=Practice&ev=1",
        "Page&ea=Time+Spent+On+Page&el=Practice&ev=(seconds)",
        "Page&ea=Page+Loaded&el=Assessment&ev=1",
        "Section&ea=User+Clicked+Section&el=Assessment&ev=1",
        "Page&ea=Time+Spent+On+Page&el=Assessment&ev=(seconds)",
        "Page&ea=Page+Loaded&el=Results&ev=1",
        "Page&ea=Time+Spent+On+Page&el=Results&ev=(seconds)",
        "App&ea=App+Closed&el=App+Closed&ev=1",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(events, expected);
}

TEST_F(AnalyticsRunTest, AnUntrustedCollectorGetsNothing)
{
    // No --collector-ca here, so nothing tells the run to trust the self-signed certificate.
    const TrainerRun run = Trainer("--collector '" + collector->Url("/collect", "localhost") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The handshake fails before any HTTP request is sent, so the collector has none to record.
    EXPECT_EQ(collector->RequestCount(), 0u);
    // Headless frames outrun the network: a hit whose outcome comes after the run's last frame is
    // not reported, but every line that is reported is a failure.
    std::istringstream lines(run.err);
    std::string line;
    while (std::getline(lines, line))
    {
        EXPECT_EQ(line.rfind("truss-trainer: <GoogleAnalytics> Request Failed: ", 0), 0u) << line;
    }
}

TEST_F(AnalyticsRunTest, TheSenderVerifiesTheCollectorsCertificate)
{
    TestSupport::RegisterLayerTypes();
    struct Case
    {
        std::string certificate;
        std::string line;
    };
    // The address is the same in both cases and only the certificate differs, so trust alone
    // decides the outcome.
    const std::vector<Case> cases = {
        {"", "<GoogleAnalytics> Request Failed: SSL certificate problem: self-signed certificate"},
        {files.certificate, "<GoogleAnalytics> Request responded with: 204"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Log and world are new for each case, so a line from the first cannot satisfy the second.
        TestSupport::LogCapture log;
        Platform::World world;
        world.Scenes().CreateScene("Analytics");
        Platform::SceneObject* object = world.CreateObject("Analytics");
        // Kept inactive until the fields below are set, so that the component is switched on with
        // its full configuration.
        object->SetActive(false);
        auto* sender = object->AddComponent<Corvane::GoogleAnalytics::GoogleAnalytics>();
        sender->m_CollectorAddress = collector->Url("/collect", "localhost");
        sender->m_CollectorCertificate = c.certificate;
        sender->m_EnableDebugging = true;
        sender->m_HandleClosedEvent = false;
        object->SetActive(true);
        ASSERT_TRUE(
            TestSupport::StepWhileWaiting(world, [&] { return world.Http().GetInFlightCount() == 0; }));
        // One more frame of zero length before the log is examined.
        world.Step(0.0f);
        EXPECT_TRUE(log.Contains(c.line)) << ::testing::PrintToString(log.Texts());
    }
}

TEST_F(AnalyticsRunTest, ABadCollectorOptionIsOneMessage)
{
    // Three separate mistakes: a scheme that is not HTTPS, a certificate without a collector, and
    // a certificate file that does not exist.
    for (const std::string& args :
         {std::string("--collector 'ftp://localhost/collect'"),
          std::string("--collector-ca '") + files.certificate + "'",
          std::string("--collector https://localhost/collect --collector-ca /no/such.pem")})
    {
        SCOPED_TRACE(args);
        const TrainerRun run = Trainer(args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        // Exactly one newline means one message, ended by a line break.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("truss-trainer: ", 0), 0u) << run.err;
    }
}

} // namespace
