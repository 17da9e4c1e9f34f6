/*
 * Checks an asset whose operations set application and screen state, and a component that writes
 * the version into a label. That state is static and outlives a test, so the fixture resets it on
 * the way in and on the way out. A replaceable backend gives the tests a chosen number of displays
 * and records which are activated. The version component acts when its object becomes active, so
 * most of its fields are set while the object is inactive.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/library/ApplicationExtension.h"
#include "platform/app/Application.h"
#include "platform/app/Version.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"

using namespace Platform;
using Corvane::ApplicationExtension;

namespace
{

// A front end with a given number of displays that notes which are activated.
class Displays final : public ApplicationBackend
{
public:
    // Keeps the address of the caller's vector, so activations can be read after the backend has
    // been handed to Application. The vector must live as long as the backend may be used.
    Displays(std::int32_t count, std::vector<std::int32_t>& activated)
        : m_Count(count), m_Activated(&activated)
    {
    }
    std::int32_t GetDisplayCount() override { return m_Count; }
    void ActivateDisplay(std::int32_t index) override { m_Activated->push_back(index); }
    // Reports success without opening anything, so no browser starts during a test.
    bool OpenUrl(const std::string&) override { return true; }

private:
    std::int32_t m_Count;
    std::vector<std::int32_t>* m_Activated;
};

class ApplicationExtensionTest : public TestSupport::WorldFixture
{
protected:
    ApplicationExtensionTest() { Application::Reset(); }
    ~ApplicationExtensionTest() override
    {
        // The backend goes first: it points at a vector local to the test body, which is already
        // destroyed when this runs.
        Application::SetBackend(nullptr);
        Application::Reset();
        Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    }
    // Calls Create each time, so a test asks once and keeps the reference.
    ApplicationExtension& Extension() { return *world.Assets().Create<ApplicationExtension>("App"); }
};

TEST_F(ApplicationExtensionTest, ExtraDisplaysUpToTheMaximumAndTheConnectedCount)
{
    struct Case
    {
        std::int32_t connected;
        std::int32_t maxNumber;
        std::vector<std::int32_t> activated;
    };
    // Display 0 is not activated; the rest run up to the smaller of the two counts. With 3
    // connected and a maximum of 3 that is 1 and 2, with 4 and 2 just 1. A maximum of 1, 0 or less
    // gives none.
    const Case cases[] = {
        {2, 3, {1}}, {1, 3, {}}, {3, 3, {1, 2}}, {4, 2, {1}}, {4, 1, {}}, {4, 0, {}}, {4, -5, {}},
    };
    ApplicationExtension& extension = Extension();
    for (const Case& c : cases)
    {
        Application::Reset();
        std::vector<std::int32_t> activated;
        // Replaces the backend of the round before, whose vector no longer exists.
        Application::SetBackend(std::make_unique<Displays>(c.connected, activated));
        extension.ActivateMultipleDisplays(c.maxNumber);
        EXPECT_EQ(activated, c.activated) << c.connected << " connected, max " << c.maxNumber;
    }
    // The refusal goes to the terse error log, which is switched off: nothing reaches the log.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ApplicationExtensionTest, EachOperationSetsItsPlatformValue)
{
    ApplicationExtension& extension = Extension();
    extension.ConfineCursor();
    // Compared as numbers, so renumbering the enum would fail here even if the names still
    // matched.
    EXPECT_EQ(static_cast<int>(Application::GetCursorLockMode()), 2);
    extension.LockCursor();
    EXPECT_EQ(static_cast<int>(Application::GetCursorLockMode()), 1);
    extension.UnlockCursor();
    EXPECT_EQ(static_cast<int>(Application::GetCursorLockMode()), 0);
    extension.SetCursorVisible(false);
    EXPECT_FALSE(Application::IsCursorVisible());
    extension.SetScreenPortrait();
    EXPECT_EQ(static_cast<int>(Screen::GetOrientation()), 1);
    extension.SetScreenLandscape();
    EXPECT_EQ(static_cast<int>(Screen::GetOrientation()), 3);
    extension.SetScreenNeverSleep();
    // Negative timeouts are markers, not durations: -1 keeps the screen on and -2 follows the
    // system.
    EXPECT_EQ(Application::GetSleepTimeout(), -1);
    extension.SetScreenTimeoutToSystemSettings();
    EXPECT_EQ(Application::GetSleepTimeout(), -2);
    extension.SetTargetFrameRate(72);
    EXPECT_EQ(Application::GetTargetFrameRate(), 72);
    EXPECT_FALSE(world.IsQuitRequested());
    extension.QuitApplication();
    // Quitting is recorded as a request on the world, so the test can go on and read it.
    EXPECT_TRUE(world.IsQuitRequested());
}

TEST_F(ApplicationExtensionTest, OpenUrlHandsOverWebAddressesOnly)
{
    std::vector<std::int32_t> unused;
    Application::SetBackend(std::make_unique<Displays>(1, unused));
    ApplicationExtension& extension = Extension();
    extension.OpenURL("https://example.org/help");
    // The backend accepts any address, so the refusal has to come from Application's own check of
    // the scheme.
    extension.OpenURL("file:///etc/hosts");
    EXPECT_EQ(Application::GetOpenedUrls(), (std::vector<std::string>{"https://example.org/help"}));
    EXPECT_TRUE(log.Contains(
        "Application: not opening \"file:///etc/hosts\": only http and https addresses are opened"));
}

TEST_F(ApplicationExtensionTest, VersionTexts)
{
    Application::SetVersion("2.3.4");
    Text* label = Make("Label")->AddComponent<Text>();
    ApplicationExtension& extension = Extension();
    extension.SetTextToVersionNumber(label);
    EXPECT_EQ(label->GetText(), "Version: 2.3.4");
    // A null label must be accepted without a crash.
    extension.SetTextToVersionNumber(nullptr);

    struct Case
    {
        const char* format;
        const char* text; // null: the label keeps "old" and an error names the format
    };
    // A doubled brace stands for one brace, so "{{{0}}}" reads as "{{", "{0}", "}}" and gives
    // "{2.3.4}". Any index but 0 and any unpaired brace makes the format invalid.
    const Case cases[] = {
        {"V:{0}", "V:2.3.4"},
        {"{0} ({0})", "2.3.4 (2.3.4)"},
        {"{{{0}}}", "{2.3.4}"},
        {"plain", "plain"},
        {"", ""},
        {"V:{1}", nullptr},
        {"V:{0", nullptr},
        {"V:}", nullptr},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        // Made inactive so that the format and label are in place before SetActive triggers the
        // output.
        SceneObject* o = MakeInactive("Version");
        auto* text = o->AddComponent<Text>();
        text->SetText("old");
        auto* output = o->AddComponent<VersionOutput>();
        output->m_Format = c.format;
        output->m_TextComponent = text;
        o->SetActive(true);
        EXPECT_EQ(text->GetText(), c.text ? c.text : "old") << c.format;
        // Comparing with c.text == nullptr checks both directions: bad formats must log the error
        // and good ones must not.
        EXPECT_EQ(log.Contains(std::string("VersionOutput: the format \"") + c.format +
                               "\" is not valid; only {0} (the version) and doubled braces may appear"),
                  c.text == nullptr)
            << c.format;
    }
}

TEST_F(ApplicationExtensionTest, VersionOutputDefaultsAndNoLabel)
{
    SceneObject* o = Make("Version");
    // The object is already active and has no label yet, so the component finds nothing to write
    // to and must stay silent.
    auto* output = o->AddComponent<VersionOutput>();
    EXPECT_EQ(output->m_Format, "V:{0}");
    EXPECT_TRUE(log.Lines().empty());
    Text* label = Make("Label")->AddComponent<Text>();
    SceneObject* later = MakeInactive("Later");
    later->AddComponent<VersionOutput>()->m_TextComponent = label;
    later->SetActive(true);
    // No version was set in this test and the fixture reset Application, so the built-in one
    // appears.
    EXPECT_EQ(label->GetText(), std::string("V:") + kApplicationVersion);
}

} // namespace
