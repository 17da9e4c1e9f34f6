/*
 * Checks how coroutine routines started on a scene component are resumed, made to wait and ended
 * as the world is stepped. Routines write entries stamped with the world's frame number into one
 * journal that the component's own frame calls also write to, so comparing the journal checks both
 * order and frame. The fixture puts a journal-keeping component into a fresh world; a test then
 * starts routines on it, steps the world and compares. Routines hold references to the world and
 * the journal, so both must outlive them.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/reflect/Json.h"
#include "platform/scene/FrameRoutine.h"
#include "platform/scene/Scene.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

using Journal = std::vector<std::string>;

// Records its frame calls next to the routine's entries, so the routines step can be placed.
class RoutineHost final : public SceneComponent
{
public:
    Journal* m_Journal = nullptr;

protected:
    void OnFrame() override { m_Journal->push_back("OnFrame"); }
    void OnAfterFrame() override { m_Journal->push_back("OnAfterFrame"); }
};

std::string At(World& world, const std::string& what)
{
    return what + "@" + std::to_string(world.Time().frameCount);
}

FrameRoutine TwoFrames(World& world, Journal& journal)
{
    journal.push_back(At(world, "start"));
    co_await NextFrame{};
    journal.push_back(At(world, "next"));
    co_await NextFrame{};
    journal.push_back(At(world, "end"));
}

FrameRoutine Seconds(World& world, Journal& journal, float seconds)
{
    co_await WaitForSeconds{seconds};
    journal.push_back(At(world, "waited"));
}

// The handle is taken by value, so the coroutine keeps its own copy across the wait. IsDone is
// read after the wait to show that resumption did not come early.
FrameRoutine AwaitOperation(World& world, Journal& journal, AsyncHandle op)
{
    co_await op;
    journal.push_back(At(world, op->IsDone() ? "done" : "not done"));
}

// Sets its flag when the routine's frame is destroyed.
struct Guard
{
    // Must point to something that outlives the routine, because the destructor writes through it.
    bool* gone;
    ~Guard() { *gone = true; }
};

FrameRoutine Forever(World& world, Journal& journal, bool* gone)
{
    // The loop below has no exit of its own, so the guard runs when the suspended coroutine is
    // destroyed.
    Guard guard{gone};
    for (;;)
    {
        co_await NextFrame{};
        journal.push_back(At(world, "tick"));
    }
}

// The co_await further down makes the whole function a coroutine, so the immediate throw is also
// raised from a coroutine body.
FrameRoutine ThrowsAfterAFrame(bool immediately)
{
    if (immediately)
    {
        throw std::runtime_error("at once");
    }
    co_await NextFrame{};
    throw std::runtime_error("later");
}

class FrameRoutineTest : public TestSupport::WorldFixture
{
protected:
    FrameRoutineTest()
    {
        host = Make("Host")->AddComponent<RoutineHost>();
        // The frame callbacks use this pointer without a null check, so it is set before the first
        // step.
        host->m_Journal = &journal;
    }
    Journal Routine(const Journal& all) const
    {
        Journal only;
        for (const auto& e : all)
        {
            // Routine entries carry an '@' and a frame number, so they can't equal the bare
            // callback names.
            if (e != "OnFrame" && e != "OnAfterFrame")
            {
                only.push_back(e);
            }
        }
        return only;
    }
    Journal journal;
    RoutineHost* host = nullptr;
};

TEST_F(FrameRoutineTest, NextFrameResumesOnTheNextFrameBetweenFrameAndAfterFrame)
{
    host->StartRoutine(TwoFrames(world, journal));
    EXPECT_EQ(journal, (Journal{"start@0"})) << "runs at once up to its first wait";
    Step(3);
    EXPECT_EQ(journal, (Journal{"start@0", "OnFrame", "next@1", "OnAfterFrame", "OnFrame", "end@2",
                                "OnAfterFrame", "OnFrame", "OnAfterFrame"}));
}

TEST_F(FrameRoutineTest, WaitsCountFramesOfThisWorldOnly)
{
    {
        World other; // another world that has run for a while
        other.Scenes().CreateScene("Other");
        for (int i = 0; i < 30; ++i)
        {
            other.Step(0.1f);
        }
    }
    host->StartRoutine(TwoFrames(world, journal));
    Step(2);
    EXPECT_EQ(Routine(journal), (Journal{"start@0", "next@1", "end@2"}));
}

TEST_F(FrameRoutineTest, WaitForSecondsCountsScaledTime)
{
    struct Case
    {
        float scale;
        float seconds;
        int frames; // frames of 0.125 s until it resumes; 0: not within 20
    };
    // At 0.125 s a frame, scale 0.5 adds 0.0625 s per frame, so 0.5 s takes 8 frames; these values
    // are exact in binary, so rounding can't shift the count. The zero scale comes last because
    // its routine is still waiting afterwards and could write into a later case's journal.
    const std::vector<Case> cases = {{1, 0.5f, 4}, {0.5f, 0.5f, 8}, {2, 0.5f, 2}, {1, 0.0f, 1}, {0, 0.1f, 0}};
    for (const Case& c : cases)
    {
        journal.clear();
        world.SetTimeScale(c.scale);
        // The frame count runs on across cases: the second case starts at frame 20 and expects
        // waited@28.
        const std::uint64_t start = world.Time().frameCount;
        host->StartRoutine(Seconds(world, journal, c.seconds));
        Step(20, 0.125f);
        const Journal expected =
            c.frames ? Journal{"waited@" + std::to_string(start + static_cast<std::uint64_t>(c.frames))}
                     : Journal{};
        EXPECT_EQ(Routine(journal), expected) << "scale " << c.scale << ", " << c.seconds << " s";
    }
}

TEST_F(FrameRoutineTest, WaitingOnAnOperationResumesOnceItIsDone)
{
    world.Scenes().RegisterSceneSource(
        "Empty", [] { return Json::parse(R"({"objects": []})"); }, "empty.scene.json");
    AsyncHandle op = world.Scenes().LoadSceneAsync("Empty");
    op->SetAllowSceneActivation(false);
    host->StartRoutine(AwaitOperation(world, journal, op));
    Step(5);
    EXPECT_EQ(Routine(journal), Journal{}) << "held at 0.9, not done";
    op->SetAllowSceneActivation(true);
    Step(); // activated at the end of frame 6
    EXPECT_TRUE(op->IsDone());
    // Activation came after the routines had their turn in frame 6, so the routine first sees it
    // in frame 7.
    Step();
    EXPECT_EQ(Routine(journal), (Journal{"done@7"}));

    journal.clear();
    // No step follows, so the entry can only come from StartRoutine itself, still in frame 7.
    host->StartRoutine(AwaitOperation(world, journal, op));
    EXPECT_EQ(journal, (Journal{"done@7"})) << "a finished operation does not wait";
}

TEST_F(FrameRoutineTest, ARoutineEndsWithItsOwner)
{
    bool gone = false;
    host->StartRoutine(Forever(world, journal, &gone));
    Step(2);
    EXPECT_EQ(Routine(journal), (Journal{"tick@1", "tick@2"}));
    world.Destroy(&host->GetObject());
    Step(3);
    EXPECT_EQ(Routine(journal), (Journal{"tick@1", "tick@2"}))
        << "no resumption once destruction is requested";
    EXPECT_TRUE(gone) << "the routine's frame is released";

    bool alsoGone = false;
    auto* second = Make("Second")->AddComponent<RoutineHost>();
    second->m_Journal = &journal;
    second->StartRoutine(Forever(world, journal, &alsoGone));
    // Shut down while alsoGone is still in scope, since the guard writes to it.
    world.Shutdown();
    EXPECT_TRUE(alsoGone);
}

TEST_F(FrameRoutineTest, AnExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine)
{
    host->StartRoutine(TwoFrames(world, journal));
    host->StartRoutine(ThrowsAfterAFrame(false));
    EXPECT_NO_THROW(host->StartRoutine(ThrowsAfterAFrame(true)));
    Step(3);
    EXPECT_EQ(Routine(journal), (Journal{"start@0", "next@1", "end@2"}));
    // The routine started last is logged first: it throws during StartRoutine, the other one only
    // in frame 1.
    EXPECT_EQ(log.Texts(LogLevel::Exception),
              (std::vector<std::string>{"SceneComponent routine: at once", "SceneComponent routine: later"}));
}

} // namespace
