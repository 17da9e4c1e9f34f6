/*
 * Checks fading, lerping, filling and stacking components on a world that the tests step by hand.
 * MakeFade builds two canvas groups and a timer on loopA, counts its events through fixture
 * members and runs one frame of zero length; a test then calls TriggerTimer, passes time with Step
 * and reads the alpha. Elapsed time accumulates from one Step to the next, so the calls inside a
 * test cannot be reordered. The last test uses no timer: it calls the components' methods directly
 * and compares the resulting geometry.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/CoreFixture.h"
#include "framework/fade/TimedTransitions.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using namespace Platform;

namespace
{

class TransitionsTest : public CoreTests::CoreFixture
{
protected:
    TransitionsTest()
    {
        world.SetFixedDeltaTime(1.0f);
        Step();
    }
    // A timer of `length` on loop A fading two groups.
    CanvasGroupTimer* MakeFade(float length, bool inverted, std::vector<float> customTimes = {})
    {
        // The groups must exist before the timer is configured, because the callback below puts
        // their pointers in its list. A second call in the same test would replace both entries of
        // the array.
        for (int i = 0; i < 2; ++i)
        {
            groups[i] = Make("Group " + std::to_string(i))->AddComponent<CanvasGroup>();
        }
        // Settings made in the callback are in place by the time the component wakes. The hiding
        // test relies on the same order: its group is already hidden when MakeWith returns.
        CanvasGroupTimer* t =
            MakeWith<CanvasGroupTimer>("fade",
                                       [&](CanvasGroupTimer& c)
                                       {
                                           c.m_TickLoop = loopA;
                                           c.m_TimerLength = length;
                                           c.m_Inverted = inverted;
                                           // The two end flags hold different values, so a timer
                                           // that wrote one value to both would fail the checks
                                           // after the fade.
                                           c.m_CanvasBlocksRaycastsAfterwards = false;
                                           c.m_CanvasInteractableAfterwards = true;
                                           c.m_CanvasGroupsToAffect = {groups[0], groups[1]};
                                           c.m_CustomTimerEvents.resize(customTimes.size());
                                           for (std::size_t i = 0; i < customTimes.size(); ++i)
                                           {
                                               c.m_CustomTimerEvents[i].m_EventNormalisedTime =
                                                   customTimes[i];
                                           }
                                       });
        // All custom events raise the same counter, so a test learns how many have fired but not
        // which ones.
        for (auto& e : t->m_CustomTimerEvents)
        {
            e.m_OnFiredEvent.AddListener(EventHook<>::Handler::Functor(&customFired));
        }
        t->m_OnTimerFinished.AddListener(EventHook<>::Handler::Functor(&finished));
        // The zero length lets that frame run without moving time forward, so a fade triggered
        // afterwards starts its count at 0.
        Step(1, 0.0f); // its first frame binds it to the loop
        return t;
    }
    CanvasGroup* groups[2] = {};
    int customCount = 0;
    int finishedCount = 0;
    // The handlers are fixture members because the timer's events are given their addresses, which
    // must stay valid after MakeFade returns.
    std::function<void()> customFired = [this] { ++customCount; };
    std::function<void()> finished = [this] { ++finishedCount; };
};

TEST_F(TransitionsTest, FadeValuesOnARunningPausedAndSlowedLoop)
{
    CanvasGroupTimer* t = MakeFade(2.0f, false, {0.0f, 0.5f, 1.0f});
    t->TriggerTimer();
    struct Moment
    {
        const char* what;
        float delta;
        float alpha;
        int custom;
    };
    // Each delta adds to the time already spent. With a length of 2 the elapsed times are 0.5, 1
    // and 1.25 s, which give alphas of 0.25, 0.5 and 0.625.
    const std::vector<Moment> moments = {
        {"running, 0.5 s", 0.5f, 0.25f, 0},
        {"running, 1 s: crosses 0.5", 0.5f, 0.5f, 1},
        {"running, a second step past 0.5 fires nothing more", 0.25f, 0.625f, 1},
    };
    for (const Moment& m : moments)
    {
        Step(1, m.delta);
        EXPECT_FLOAT_EQ(groups[0]->m_Alpha, m.alpha) << m.what;
        EXPECT_FLOAT_EQ(groups[1]->m_Alpha, m.alpha) << m.what;
        EXPECT_EQ(customCount, m.custom) << m.what;
    }
    loopA->PauseLoop();
    // Ten steps of 0.5 s are 5 s, far more than the 0.75 s left, so a fade that ignored the pause
    // would be finished here.
    Step(10, 0.5f);
    EXPECT_FLOAT_EQ(groups[0]->m_Alpha, 0.625f) << "a paused loop freezes the fade";
    loopA->ResumeLoop();
    // The modifier scales only the time that follows: 1.25 s plus half of 0.5 s is 1.5 s, and 1.5
    // / 2 is 0.75.
    loopA->SetTimeModifier(0.5f);
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(groups[0]->m_Alpha, 0.75f) << "half speed: 0.25 s of fade in 0.5 s";
    EXPECT_EQ(finishedCount, 0);
    // At half speed this step is worth 5 s. The count stops at the length of 2, and the single
    // step sets the final alpha, applies both end flags and raises the finished event once.
    Step(1, 10.0f); // overshoots: straight to the end
    EXPECT_FLOAT_EQ(groups[0]->m_Alpha, 1.0f);
    EXPECT_FALSE(groups[0]->m_BlocksRaycasts);
    EXPECT_TRUE(groups[0]->m_Interactable);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(customCount, 1) << "events at 0 and at 1 never fire";
    EXPECT_FLOAT_EQ(t->GetCurrentCount(), 2.0f);
    Step(1, 0.5f);
    EXPECT_EQ(finishedCount, 1) << "idle after the end";
}

TEST_F(TransitionsTest, InvertedFadeAndHidingOnAwake)
{
    CanvasGroupTimer* t = MakeFade(1.0f, true);
    EXPECT_TRUE(groups[0]->m_Interactable);
    // No frame runs between the trigger and the checks below, so interaction has to stop inside
    // TriggerTimer itself and not on the first tick.
    t->TriggerTimer();
    EXPECT_FALSE(groups[0]->m_Interactable) << "an inverted fade stops interaction at once";
    EXPECT_FALSE(groups[1]->m_Interactable);
    // An inverted fade shows 1 minus the elapsed fraction: 0.25 of 1 s leaves 0.75, and the next
    // step reaches the end exactly, leaving 0.
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(groups[0]->m_Alpha, 0.75f);
    Step(1, 0.75f);
    EXPECT_FLOAT_EQ(groups[0]->m_Alpha, 0.0f);
    EXPECT_TRUE(groups[0]->m_Interactable) << "the end-of-timer flags apply";
    t->TriggerTimer();
    Step(1, 0.5f);
    EXPECT_FLOAT_EQ(groups[0]->m_Alpha, 0.5f) << "a new trigger restarts from 0";

    CanvasGroup* hidden = Make("Hidden")->AddComponent<CanvasGroup>();
    MakeWith<CanvasGroupTimer>("hider",
                               [&](CanvasGroupTimer& c)
                               {
                                   c.m_TickLoop = loopA;
                                   c.m_DisableCanvasOnAwake = true;
                                   c.m_CanvasGroupsToAffect = {hidden};
                               });
    EXPECT_EQ(hidden->m_Alpha, 0.0f);
    EXPECT_FALSE(hidden->m_Interactable);
    EXPECT_FALSE(hidden->m_BlocksRaycasts);
}

TEST_F(TransitionsTest, LerpsFillAndStacking)
{
    // ImageFillLerp: from a 100 x 50 rectangle centred in a 400 x 200 parent to the whole parent,
    // shifted by (10, 0) and grown by 20 x 10.
    SceneObject* parent = Make("Parent");
    parent->AddComponent<RectTransform>()->m_SizeDelta = {400.0f, 200.0f};
    // The child stays inactive until its size and offset are set, so that it wakes with the 100 x
    // 50 rectangle to which an alpha of 0 later returns.
    SceneObject* child = MakeInactive("Fill", parent);
    auto* rect = child->AddComponent<RectTransform>();
    rect->m_SizeDelta = {100.0f, 50.0f};
    auto* fill = child->AddComponent<ImageFillLerp>();
    fill->m_Offset = {10.0f, 0.0f, 20.0f, 10.0f};
    child->SetActive(true);
    fill->UpdateLerp(1.5f);
    EXPECT_EQ(rect->GetSize(), Vec2(420.0f, 210.0f)) << "alpha above 1 acts as 1";
    // The size is 400 + 20 by 200 + 10, centred on (10, 0). Its left edge at 10 - 210 = -200 lies
    // on the parent's left edge, hence 0, and its bottom edge at -105 is 5 below the parent's
    // -100. The maximum follows in the same way: 220 - 200 = 20 and 105 - 100 = 5.
    EXPECT_EQ(rect->GetOffsetMin(), Vec2(0.0f, -5.0f));
    EXPECT_EQ(rect->GetOffsetMax(), Vec2(20.0f, 5.0f));
    EXPECT_EQ(Vec2(child->GetLocalPosition()), Vec2(10.0f, 0.0f));
    fill->UpdateLerp(-1.0f);
    EXPECT_EQ(rect->GetSize(), Vec2(100.0f, 50.0f)) << "below 0 acts as 0: back where it was";
    EXPECT_EQ(Vec2(child->GetLocalPosition()), Vec2(0.0f, 0.0f));
    fill->UpdateLerp(0.5f);
    // Halfway between start and end: (100 + 420) / 2 = 260 and (50 + 210) / 2 = 130.
    EXPECT_EQ(rect->GetSize(), Vec2(260.0f, 130.0f));

    // TransformLerp between two poses.
    SceneObject* from = Make("From");
    SceneObject* to = Make("To");
    to->SetPosition({2.0f, 4.0f, 0.0f});
    to->SetEulerAngles({0.0f, 90.0f, 0.0f});
    to->SetLocalScale({3.0f, 3.0f, 3.0f});
    auto* lerp = Make("Mover")->AddComponent<TransformLerp>();
    lerp->m_FromTransform = from;
    lerp->m_ToTransform = to;
    lerp->m_LerpRotation = true;
    lerp->UpdateLerp(0.5f);
    EXPECT_EQ(lerp->GetObject().GetPosition(), Vec3(1.0f, 2.0f, 0.0f));
    EXPECT_NEAR(lerp->GetObject().GetEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(lerp->GetObject().GetLocalScale(), Vec3(1.0f)) << "scale is off by default";
    lerp->m_LerpScale = true;
    // The alpha is clamped here too: without that, going from 1 to 3 at an alpha of 2 would give a
    // scale of 5.
    lerp->UpdateLerp(2.0f);
    EXPECT_EQ(lerp->GetObject().GetLocalScale(), Vec3(3.0f));

    // CanvasFill under a parent scaled (2, 2, 1).
    SceneObject* scaled = Make("Scaled");
    scaled->SetLocalScale({2.0f, 2.0f, 1.0f});
    SceneObject* filled = Make("Filled", scaled);
    auto* filledRect = filled->AddComponent<RectTransform>();
    filled->AddComponent<CanvasFill>()->UpdateSize();
    // The local scale is the inverse of the parent's, 1 / 2 on x and y, which cancels it out.
    // Anchors at opposite corners with a zero size delta make the rectangle follow the parent's
    // size.
    EXPECT_EQ(filled->GetLocalScale(), Vec3(0.5f, 0.5f, 1.0f));
    EXPECT_EQ(filledRect->m_AnchorMin, Vec2(0.0f));
    EXPECT_EQ(filledRect->m_AnchorMax, Vec2(1.0f));
    EXPECT_EQ(filledRect->m_SizeDelta, Vec2(0.0f));

    // TransformStacker: three transforms 0.002 apart above the stacker; randomised, each height
    // is taken once and the sibling order follows the placement.
    SceneObject* stack = Make("Stacker");
    stack->SetPosition({1.0f, 1.0f, 1.0f});
    auto* stacker = stack->AddComponent<TransformStacker>();
    SceneObject* shelf = Make("Shelf");
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 3; ++i)
    {
        pieces.push_back(Make("Piece " + std::to_string(i), shelf));
        stacker->m_TransformsToStack.push_back(pieces.back());
    }
    stacker->TriggerStack();
    // The first piece sits at the stacker's own height, so the expected heights are 1, 1.002 and
    // 1.004.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(pieces[static_cast<std::size_t>(i)]->GetPosition().y,
                    1.0f + 0.002f * static_cast<float>(i), 1e-6f);
    }
    stacker->m_RandomiseOrder = true;
    stacker->TriggerStack();
    for (std::size_t k = 0; k < 3; ++k)
    {
        // The check goes through sibling positions and not through the pieces vector, so it holds
        // for whichever order was drawn. Three siblings at three different heights also show that
        // no height was used twice.
        EXPECT_NEAR(shelf->GetChild(k)->GetPosition().y, 1.0f + 0.002f * static_cast<float>(k), 1e-6f)
            << "the k-th placed is the k-th sibling";
    }
}

} // namespace
