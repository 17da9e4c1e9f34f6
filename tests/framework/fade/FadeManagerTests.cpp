/*
 * Steps a world by chosen amounts of time and checks how a full-screen overlay's opacity, its
 * background objects and its finished events follow the fade manager. The fixture builds the
 * manager with its overlay and three backgrounds, and counts the events. Activating it starts an
 * opening fade from opaque to clear, so most tests first run that to its end with OpenView. They
 * then start or force a fade through static calls, step, and compare opacity and counts. Later
 * tests reach the same manager through a trigger component, a helper asset and authored listeners.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "framework/core/CorvaneEvent.h"
#include "framework/fade/FadeManager.h"
#include "platform/app/Screen.h"
#include "support/Fixture.h"

using Corvane::FadeManager;
using Corvane::FadeWithCallback;
using Corvane::GlobalFadeType;

namespace
{

constexpr float kQuarter = 0.25f; // steps that add up exactly

class FadeManagerTest : public TestSupport::WorldFixture
{
public:
    // The handlers are public because each test body is a member of a derived class, and C++ does
    // not let it form a pointer to a protected member through the base class name.
    void OnOpaque() { ++opaqueCount; }
    void OnClear() { ++clearCount; }
    void OnCallback() { ++callbackCount; }

protected:
    FadeManagerTest()
    {
        // The orientation is global to the process, so it is set here and again in the destructor
        // to keep a portrait test from affecting the next one.
        Platform::Screen::SetOrientation(Platform::ScreenOrientation::LandscapeLeft);
        // The root stays inactive until its references and listeners are in place, because
        // activating it starts the opening fade, which already needs them.
        Platform::SceneObject* root = MakeInactive("Fade");
        overlay = Make("Overlay", root)->AddComponent<Platform::CanvasGroup>();
        defaultBackground = Make("Default", root);
        landscape = Make("Landscape", root);
        portrait = Make("Portrait", root);
        fade = root->AddComponent<FadeManager>();
        fade->m_CanvasGroup = overlay;
        fade->m_DefaultBackgroundParent = defaultBackground;
        fade->m_LandscapeBackgroundParent = landscape;
        fade->m_PortraitBackgroundParent = portrait;
        // These two listeners are why the tests that count listeners expect one, not zero, when
        // nothing else is attached.
        fade->m_OnFadeToOpaqueFinished.AddListener<&FadeManagerTest::OnOpaque>(this);
        fade->m_OnFadeToClearFinished.AddListener<&FadeManagerTest::OnClear>(this);
        root->SetActive(true);
    }
    ~FadeManagerTest() override
    {
        Platform::Screen::SetOrientation(Platform::ScreenOrientation::LandscapeLeft);
    }
    // Steps until the opening fade is over.
    void OpenView()
    {
        // Four steps of 0.25 s cover the opening second.
        Step(4, kQuarter);
        ASSERT_EQ(overlay->m_Alpha, 0.0f);
        // The opening fade has raised its own clear event, which the tests should not count.
        clearCount = 0;
    }

    Platform::CanvasGroup* overlay = nullptr;
    Platform::SceneObject* defaultBackground = nullptr;
    Platform::SceneObject* landscape = nullptr;
    Platform::SceneObject* portrait = nullptr;
    FadeManager* fade = nullptr;
    int opaqueCount = 0;
    int clearCount = 0;
    int callbackCount = 0;
};

// The opening fade is a special case: it falls by 0.25 a step and raises the clear event once, but
// the manager does not count as active and no background is shown.
TEST_F(FadeManagerTest, TheApplicationOpensCoveredAndFadesToClearOverOneSecond)
{
    EXPECT_EQ(FadeManager::s_Instance.Get(), fade);
    EXPECT_EQ(overlay->m_Alpha, 1.0f) << "opaque from creation";
    EXPECT_EQ(fade->GetTargetAlpha(), 0.0f);
    EXPECT_FALSE(fade->IsActive());
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (float alpha : expected)
    {
        Step(1, kQuarter);
        EXPECT_EQ(overlay->m_Alpha, alpha);
        EXPECT_FALSE(landscape->IsActiveSelf()) << "no background during the opening fade";
    }
    EXPECT_EQ(clearCount, 1);
    // Further frames at the target must not raise the event again.
    Step(10, kQuarter);
    EXPECT_EQ(clearCount, 1);
    EXPECT_EQ(opaqueCount, 0);
}

TEST_F(FadeManagerTest, FadeToOpaqueRisesByTheStepAndFinishesOnceAtExactlyOne)
{
    OpenView();
    FadeManager::FadeToOpaque(1.0f);
    EXPECT_TRUE(fade->IsActive());
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.25f);
    EXPECT_TRUE(landscape->IsActiveSelf()) << "the background shows while active";
    Step(2, kQuarter);
    // After three steps the opacity is 0.75; the event has to wait for exactly 1.
    EXPECT_EQ(opaqueCount, 0);
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 1.0f);
    EXPECT_EQ(opaqueCount, 1);
    Step(5, kQuarter);
    EXPECT_EQ(opaqueCount, 1);

    // Already opaque: the event (and an attached callback) fire inside the call.
    FadeManager::FadeToOpaque(FadeManager::Callback::Bind<&FadeManagerTest::OnCallback>(this), 1.0f);
    EXPECT_EQ(callbackCount, 1);
    EXPECT_EQ(opaqueCount, 2);
}

TEST_F(FadeManagerTest, AOneSecondFadeAtSixtyFramesASecondEndsOnTheSixtiethFrame)
{
    OpenView();
    // Sixty additions of a rounded 1/60 may land just beside 1. The fade must neither end on frame
    // 59, at about 0.983, nor need a frame 61.
    const float frame = 1.0f / 60.0f; // steps that do not add up to exactly 1
    FadeManager::FadeToOpaque(1.0f);
    Step(59, frame);
    EXPECT_EQ(opaqueCount, 0);
    EXPECT_LT(overlay->m_Alpha, 1.0f);
    Step(1, frame);
    EXPECT_EQ(opaqueCount, 1);
    EXPECT_EQ(overlay->m_Alpha, 1.0f);

    FadeManager::FadeToClear(1.0f);
    Step(59, frame);
    EXPECT_EQ(clearCount, 0);
    Step(1, frame);
    EXPECT_EQ(clearCount, 1);
    EXPECT_EQ(overlay->m_Alpha, 0.0f);
    EXPECT_FALSE(fade->IsActive());
}

TEST_F(FadeManagerTest, AFadeContinuesFromTheCurrentOpacity)
{
    OpenView();
    FadeManager::FadeToOpaque(1.0f);
    Step(2, kQuarter); // 0.5
    // A duration is the time for a full sweep from 0 to 1, not for the distance left. At 2 s each
    // step adds 0.25 / 2 = 0.125, so three steps lead from 0.5 to 0.875 and a fourth to 1. The
    // replaced fade raises no event of its own.
    FadeManager::FadeToOpaque(2.0f);
    Step(3, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.875f);
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 1.0f) << "half a sweep of 2 s takes 1 s";
    EXPECT_EQ(opaqueCount, 1);
    // At 0.5 s a step takes off 0.25 / 0.5 = 0.5, starting from the current 1.
    FadeManager::FadeToClear(0.5f); // reversing never jumps
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.5f);
}

TEST_F(FadeManagerTest, BackgroundsStayUntilAFadeToClearEnds)
{
    OpenView();
    FadeManager::FadeToOpaque(0.5f);
    Step(2, kQuarter);
    ASSERT_EQ(opaqueCount, 1);
    FadeManager::FadeToClear(0.5f);
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.5f);
    // Fading out still counts as active, so the background stays until the opacity reaches 0.
    EXPECT_TRUE(fade->IsActive());
    EXPECT_TRUE(landscape->IsActiveSelf());
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.0f);
    EXPECT_EQ(clearCount, 1);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_FALSE(landscape->IsActiveSelf());
}

TEST_F(FadeManagerTest, ForcingEndsAFadeAtOnceWithoutAnEvent)
{
    OpenView();
    FadeManager::FadeToOpaque(1.0f);
    Step(2, kQuarter);
    FadeManager::ForceFullyClear();
    EXPECT_EQ(overlay->m_Alpha, 0.0f);
    // Two seconds would be enough for the cancelled fade to finish, so an unchanged opacity and no
    // event show that it is really gone.
    Step(8, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.0f);
    EXPECT_EQ(opaqueCount + clearCount, 0);
    FadeManager::ForceFullyOpaque();
    EXPECT_EQ(overlay->m_Alpha, 1.0f);
    // Forced opaque leaves the manager active; forced clear, like a finished fade to clear, is the
    // resting state.
    EXPECT_TRUE(fade->IsActive());
    Step(8, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 1.0f);
    EXPECT_EQ(opaqueCount + clearCount, 0);
}

TEST_F(FadeManagerTest, AttachedCallbacksStayUntilClearedByANewlyMadeHandler)
{
    OpenView();
    FadeManager::ForceFullyOpaque();
    // A step of zero time runs a frame without moving the opacity.
    Step(1, 0.0f); // the previous frame ends opaque
    FadeManager::FadeToClear(FadeManager::Callback::Bind<&FadeManagerTest::OnCallback>(this), 0.25f);
    Step(1, kQuarter);
    EXPECT_EQ(callbackCount, 1);
    FadeManager::ForceFullyOpaque();
    Step(1, 0.0f); // the previous frame ends opaque
    // No callback is passed this time, yet the one attached by the earlier call fires again: it
    // stays until it is cleared.
    FadeManager::FadeToClear(0.25f);
    Step(1, kQuarter);
    EXPECT_EQ(callbackCount, 2) << "still attached";
    // The handler is bound anew, so removal has to match it by its object and method, not by the
    // identity of the delegate passed earlier.
    FadeManager::ClearFadeToClearCallback(FadeManager::Callback::Bind<&FadeManagerTest::OnCallback>(this));
    FadeManager::ForceFullyOpaque();
    Step(1, 0.0f); // the previous frame ends opaque
    FadeManager::FadeToClear(0.25f);
    Step(1, kQuarter);
    EXPECT_EQ(callbackCount, 2);
    // The fixture's own listener heard all three fades; only the attached callback was removed.
    EXPECT_EQ(clearCount, 3);
}

TEST_F(FadeManagerTest, FadeWithCallbackFiresOncePerTriggerAndDetaches)
{
    OpenView();
    // Opaque comes first, so the second pass starts from a covered screen and has a full sweep to
    // clear.
    for (const GlobalFadeType type : {GlobalFadeType::FadeToOpaque, GlobalFadeType::FadeToClear})
    {
        SCOPED_TRACE(static_cast<int>(type));
        auto* trigger = Make("Trigger")->AddComponent<FadeWithCallback>();
        trigger->m_FadeType = type;
        // Despite its name this is a duration: 0.5 s is over after the two quarter steps below.
        trigger->m_Speed = 0.5f;
        trigger->m_CallbackEvents.AddListener<&FadeManagerTest::OnCallback>(this);
        callbackCount = 0;
        trigger->TriggerEvent();
        EXPECT_TRUE(trigger->RequiresCleanup());
        Step(2, kQuarter);
        EXPECT_EQ(callbackCount, 1);
        EXPECT_FALSE(trigger->RequiresCleanup());
        EXPECT_EQ(fade->m_OnFadeToOpaqueFinished.GetListenerCount(), 1u) << "only the fixture's own";
        EXPECT_EQ(fade->m_OnFadeToClearFinished.GetListenerCount(), 1u);
        // A later fade of the same direction does not reach it.
        if (type == GlobalFadeType::FadeToOpaque)
        {
            // The overlay is already opaque, so the event fires inside this call and a listener
            // left behind would be counted without another step.
            FadeManager::FadeToOpaque(0.5f);
        }
        else
        {
            FadeManager::FadeToClear(0.5f);
        }
        EXPECT_EQ(callbackCount, 1);
    }
}

TEST_F(FadeManagerTest, ADestroyedTriggerLeavesNoListenerBehind)
{
    OpenView();
    auto* trigger = Make("Trigger")->AddComponent<FadeWithCallback>();
    trigger->TriggerEvent();
    EXPECT_EQ(fade->m_OnFadeToOpaqueFinished.GetListenerCount(), 2u);
    world.Destroy(&trigger->GetObject());
    // Zero time lets the destruction take effect while the fade stands still, so the listener is
    // gone because its trigger was destroyed, not because the fade finished.
    Step(1, 0.0f);
    EXPECT_EQ(fade->m_OnFadeToOpaqueFinished.GetListenerCount(), 1u);
}

TEST_F(FadeManagerTest, BackgroundsFollowTheOrientation)
{
    OpenView();
    // Switched on by hand, to show that the manager leaves this background alone while it follows
    // the orientation.
    defaultBackground->SetActive(true);
    FadeManager::ForceFullyOpaque();
    Step(1, 0.0f);
    EXPECT_TRUE(landscape->IsActiveSelf());
    EXPECT_FALSE(portrait->IsActiveSelf());
    EXPECT_TRUE(defaultBackground->IsActiveSelf()) << "left alone when orientation is used";
    Platform::Screen::SetOrientation(Platform::ScreenOrientation::Portrait);
    Step(1, 0.0f);
    EXPECT_FALSE(landscape->IsActiveSelf());
    EXPECT_TRUE(portrait->IsActiveSelf());

    // Now the roles swap: only the default background follows the fade, and the portrait one keeps
    // its last state even though the overlay is clear.
    fade->m_UseOrientation = false;
    FadeManager::ForceFullyClear();
    Step(1, 0.0f);
    EXPECT_FALSE(defaultBackground->IsActiveSelf());
    EXPECT_TRUE(portrait->IsActiveSelf()) << "left alone without orientation";
}

TEST_F(FadeManagerTest, NoTimeNoProgressAndAZeroDurationEndsOnTheNextFrame)
{
    OpenView();
    // With a time scale of zero each step still runs a frame, but the fade receives no time.
    world.SetTimeScale(0.0f);
    FadeManager::FadeToOpaque(1.0f);
    Step(10, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.0f);
    // A zero step over a zero duration would be 0 / 0, which is NaN in floating point and would
    // spoil the opacity for good; hence the check below. Once time runs again, one frame completes
    // the fade.
    FadeManager::FadeToOpaque(0.0f);
    Step(3, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 0.0f) << "a zero step with a zero duration changes nothing";
    EXPECT_FALSE(std::isnan(fade->GetAlpha()));
    world.SetTimeScale(1.0f);
    Step(1, kQuarter);
    EXPECT_EQ(overlay->m_Alpha, 1.0f);
    EXPECT_EQ(opaqueCount, 1);
}

TEST_F(FadeManagerTest, HelperAssetForwardsToTheManager)
{
    OpenView();
    auto* helper = world.Assets().Create<Corvane::FadeHelperObject>("FadeHelper");
    auto* duration = world.Assets().Create<StaticFloatData>("Half");
    duration->m_Value = 0.5f;
    // The helper takes its duration either from a data asset, as here, or as a plain number, as in
    // the call to FadeToClear below.
    helper->FadeToOpaque(duration);
    EXPECT_EQ(fade->GetCurrentSpeed(), 0.5f);
    Step(2, kQuarter);
    EXPECT_EQ(opaqueCount, 1);
    helper->FadeToClear(0.25f);
    Step(1, kQuarter);
    EXPECT_EQ(clearCount, 1);
    helper->ForceFullyOpaque();
    EXPECT_EQ(overlay->m_Alpha, 1.0f);
    helper->ForceFullyClear();
    EXPECT_EQ(overlay->m_Alpha, 0.0f);
}

TEST_F(FadeManagerTest, AuthoredListenersChooseTheFormOfAFadeByTheirArgument)
{
    OpenView();
    world.Assets().Create<Corvane::FadeHelperObject>("helper");
    world.Assets().Create<StaticFloatData>("half")->m_Value = 0.5f;
    // Both listeners use operations that exist in two forms. The argument "half" names a data
    // asset and gives 0.5, while the bare number 2 picks the float form; the current speed read
    // after each shows which one ran.
    Platform::Scene* wiring = LoadSceneText("Wiring", R"({
        "objects": [{"id": "trigger", "components": [{"id": "event", "type": "Corvane::Events::CorvaneEvent",
            "fields": {"m_OnTriggered": [
                {"target": "helper", "operation": "FadeToOpaque", "argument": "half"}]}}]},
                    {"id": "back", "components": [{"id": "backEvent", "type": "Corvane::Events::CorvaneEvent",
            "fields": {"m_OnTriggered": [
                {"target": "helper", "operation": "FadeToClear", "argument": 2}]}}]}]})");
    ASSERT_NE(wiring, nullptr);
    wiring->FindObject("trigger")->GetComponent<Corvane::Events::CorvaneEvent>()->m_OnTriggered.Invoke();
    EXPECT_EQ(fade->GetCurrentSpeed(), 0.5f) << "the StaticFloatData form";
    Step(2, kQuarter);
    EXPECT_EQ(opaqueCount, 1);
    wiring->FindObject("back")->GetComponent<Corvane::Events::CorvaneEvent>()->m_OnTriggered.Invoke();
    EXPECT_EQ(fade->GetCurrentSpeed(), 2.0f) << "the float form";
}

} // namespace
