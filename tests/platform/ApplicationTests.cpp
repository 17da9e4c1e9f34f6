/*
 * Checks the process-wide application settings twice over: with no backend, where requests are
 * only recorded, and with a backend that writes each request into a list of strings. The fixture
 * resets the static state before and after each test, because it would otherwise carry over into
 * the next. Tests install the backend, make requests and compare the list, which shows both what
 * was passed on and in which order. The remaining tests cover which addresses may be opened and
 * how refused values and failed opens are handled.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/app/Version.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// A front end that writes down what it was asked to do.
class RecordingBackend final : public ApplicationBackend
{
public:
    // Points into the fixture, not to a list of its own, so the record can be read without going
    // through the backend, which is handed over to Application.
    std::vector<std::string>* calls;
    std::int32_t displays = 1;
    // What the backend reports for an open request; the request is written down either way.
    bool opens = true;

    explicit RecordingBackend(std::vector<std::string>& into) : calls(&into) {}
    void Quit() override { calls->push_back("quit"); }
    bool OpenUrl(const std::string& url) override
    {
        calls->push_back("open " + url);
        return opens;
    }
    void SetTargetFrameRate(std::int32_t fps) override { calls->push_back("fps " + std::to_string(fps)); }
    void SetSleepTimeout(std::int32_t timeout) override
    {
        calls->push_back("sleep " + std::to_string(timeout));
    }
    void SetOrientation(ScreenOrientation o) override
    {
        calls->push_back("orientation " + std::to_string(static_cast<int>(o)));
    }
    void SetCursor(CursorLockMode lock, bool visible) override
    {
        // Lock mode and visibility arrive together, so a change to either one repeats the other's
        // current value.
        calls->push_back("cursor " + std::to_string(static_cast<int>(lock)) +
                         (visible ? " shown" : " hidden"));
    }
    std::int32_t GetDisplayCount() override { return displays; }
    void ActivateDisplay(std::int32_t index) override
    {
        calls->push_back("display " + std::to_string(index));
    }
};

class ApplicationTest : public TestSupport::WorldFixture
{
protected:
    ApplicationTest() { Application::Reset(); }
    ~ApplicationTest() override
    {
        // The destructor body runs before the members are destroyed, so the backend is detached
        // while the list it writes to still exists.
        Application::SetBackend(nullptr);
        Application::Reset();
        // The orientation is read back through Screen, so it is put back there as well.
        Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    }
    RecordingBackend& Install()
    {
        auto backend = std::make_unique<RecordingBackend>(calls);
        // Taken before the move: moving the unique_ptr hands over ownership but leaves the object
        // where it is, so the reference stays good while the backend is installed.
        RecordingBackend& raw = *backend;
        Application::SetBackend(std::move(backend));
        return raw;
    }
    std::vector<std::string> calls;
};

TEST_F(ApplicationTest, HeadlessRecordsEveryRequest)
{
    EXPECT_EQ(Application::GetVersion(), kApplicationVersion);
    EXPECT_EQ(Application::GetTargetFrameRate(), -1);
    EXPECT_EQ(Application::GetSleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::None);
    EXPECT_TRUE(Application::IsCursorVisible());

    Application::SetTargetFrameRate(30);
    Application::SetSleepTimeout(SleepTimeout::NeverSleep);
    Application::SetOrientation(ScreenOrientation::Portrait);
    Application::SetCursorLockMode(CursorLockMode::Confined);
    Application::SetCursorVisible(false);
    EXPECT_EQ(Application::GetTargetFrameRate(), 30);
    EXPECT_EQ(Application::GetSleepTimeout(), -1);
    EXPECT_EQ(Screen::GetOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::Confined);
    EXPECT_FALSE(Application::IsCursorVisible());
    Application::SetTargetFrameRate(0); // not a rate: back to the front end's own pace
    EXPECT_EQ(Application::GetTargetFrameRate(), -1);

    // Headless there is one display and no handler for addresses.
    EXPECT_EQ(Application::GetDisplayCount(), 1);
    // With a single display the only index is 0, so 1 is out of range and throws instead of being
    // ignored.
    EXPECT_THROW(Application::ActivateDisplay(1), std::out_of_range);
    // Returns false with nothing to open the address, and the list of opened addresses stays empty
    // because it holds successes only.
    EXPECT_FALSE(Application::OpenUrl("https://example.org/"));
    EXPECT_TRUE(Application::GetOpenedUrls().empty());

    EXPECT_FALSE(world.IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_TRUE(world.IsQuitRequested()); // the front end's loop sees it through its world
}

TEST_F(ApplicationTest, BackendHearsEachChangeAfterItIsRecorded)
{
    RecordingBackend& backend = Install();
    // Makes index 2 valid below; with the default of one display it would throw.
    backend.displays = 3;
    Application::SetTargetFrameRate(60);
    Application::SetSleepTimeout(SleepTimeout::SystemSetting);
    Application::SetOrientation(ScreenOrientation::LandscapeLeft);
    Application::SetCursorLockMode(CursorLockMode::Locked);
    Application::SetCursorVisible(false);
    Application::ActivateDisplay(2);
    Application::ActivateDisplay(2); // already active: not asked again
    EXPECT_TRUE(Application::OpenUrl("http://example.org/a?b=c#d"));
    Application::Quit();
    // Enum values appear as their numbers. Setting the sleep timeout to its default is still
    // passed on as "sleep -2"; only the repeated display request is dropped. The two cursor calls
    // show the lock mode carried along when just the visibility changes.
    EXPECT_EQ(calls, (std::vector<std::string>{"fps 60", "sleep -2", "orientation 3", "cursor 1 shown",
                                               "cursor 1 hidden", "display 2",
                                               "open http://example.org/a?b=c#d", "quit"}));
    // Display 0 counts as active without ever being asked for.
    EXPECT_TRUE(Application::IsDisplayActive(0));
    EXPECT_FALSE(Application::IsDisplayActive(1));
    EXPECT_TRUE(Application::IsDisplayActive(2));
    EXPECT_EQ(Application::GetOpenedUrls(), (std::vector<std::string>{"http://example.org/a?b=c#d"}));
}

TEST_F(ApplicationTest, OnlyHttpAndHttpsAddressesReachTheSystem)
{
    Install();
    struct Case
    {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org", true},      {"http://192.168.1.4:8443/lesson", true},
        {"HTTPS://example.org", false}, // schemes are matched as written
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false},
        {"ftp://example.org/", false},      {"example.org", false},
        {"/usr/bin/xterm", false},          {"https://", false},
        {"https:///path", false},           {"https://-o ProxyCommand", false}, // spaces never pass
        {"https://example.org/a b", false}, {"https://example.org/\n--version", false},
        {"https://exa`id`mple.org", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        // Both records are emptied for each case, so a call or message left by an earlier address
        // cannot satisfy this one.
        calls.clear();
        log.Clear();
        EXPECT_EQ(Application::OpenUrl(c.url), c.opened) << c.url;
        EXPECT_EQ(calls.size(), c.opened ? 1u : 0u) << c.url;
        if (!c.opened)
        {
            EXPECT_TRUE(log.Contains(std::string("Application: not opening \"") + c.url +
                                     "\": only http and https addresses are opened"))
                << c.url;
        }
    }
}

TEST_F(ApplicationTest, FailedOpenAndBadValuesAreReportedAndChangeNothing)
{
    RecordingBackend& backend = Install();
    // The address is well formed and reaches the backend, which then fails. That gives a different
    // message from a refused address, and the address is not listed as opened.
    backend.opens = false;
    EXPECT_FALSE(Application::OpenUrl("https://example.org/"));
    EXPECT_TRUE(log.Contains("Application: the system could not open \"https://example.org/\""));
    EXPECT_TRUE(Application::GetOpenedUrls().empty());

    calls.clear();
    EXPECT_THROW(Application::SetSleepTimeout(-3), std::out_of_range);
    EXPECT_THROW(Application::SetCursorLockMode(static_cast<CursorLockMode>(7)), std::out_of_range);
    // Display 0 is refused as an argument although it exists, whereas repeating an already active
    // higher index is accepted quietly.
    EXPECT_THROW(Application::ActivateDisplay(0), std::out_of_range);
    // The values are checked before anything is stored or passed on, so a throw leaves the backend
    // uncalled and the old settings in place.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Application::GetSleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Application::GetCursorLockMode(), CursorLockMode::None);
}

} // namespace
