/*
 * Tests the two components that load or unload a list of scenes one by one and then raise a single
 * finished event. TriggerEvent starts the first operation within the call, and the following ones
 * start from per-frame polling, so the tests step the world and count frames. Loads are held back
 * until the whole list is ready and then activate together, while an unload has to be complete
 * before the next begins. The components made by MakeComponent report to the same counter, which
 * therefore adds up within a test.
 */
#include <map>

#include <gtest/gtest.h>

#include "StreamingFixture.h"
#include "framework/streaming/SceneListEvents.h"

using Corvane::LoadingState;
using Corvane::LoadScenesAsyncEvent;
using Corvane::UnloadingState;
using Corvane::UnloadScenesAsyncEvent;

namespace
{

class SceneListEventsTest : public StreamingTest::StreamingFixture
{
protected:
    void OnDone() { ++done; }
    int done = 0;

    template <class T>
    T* MakeComponent()
    {
        Platform::SceneObject* o = Make("Loader");
        auto* c = o->AddComponent<T>();
        // The type of c depends on T, so the template keyword is needed for the compiler to read
        // the angle brackets as template arguments.
        c->m_OnStreamingFinished.template AddListener<&SceneListEventsTest::OnDone>(this);
        Step(); // its first frame
        return c;
    }
};

TEST_F(SceneListEventsTest, ThreeScenesLoadOneAfterAnotherAndActivateTogether)
{
    for (const char* name : {"A", "B", "C"})
    {
        ServeScene(name);
    }
    auto* loader = MakeComponent<LoadScenesAsyncEvent>();
    loader->m_ScenesToLoad = {Record("A"), Record("B"), Record("C")};
    loader->TriggerEvent();
    // The first load is already running before any frame has passed.
    EXPECT_EQ(loader->GetLoadingState(), LoadingState::WaitingForLoad);
    EXPECT_EQ(loader->GetOperationCount(), 1u);

    std::vector<std::size_t> operations;
    std::map<std::string, int> openedOn;
    int finishedOn = -1;
    for (int frame = 1; frame <= 40; ++frame)
    {
        Step();
        // Index i holds the count after frame i + 1. The second load therefore shows at index 1
        // (frame 2) and the third at index 3 (frame 4), two polls apart.
        operations.push_back(loader->GetOperationCount());
        for (const char* name : {"A", "B", "C"})
        {
            // Only the first frame on which a scene is open is kept.
            if (IsOpen(name) && !openedOn.count(name))
            {
                openedOn[name] = frame;
            }
        }
        if (done == 1 && finishedOn < 0)
        {
            finishedOn = frame;
        }
    }
    // A new load starts only once the previous one has reached 0.9 (two polls).
    EXPECT_EQ(operations[0], 1u);
    EXPECT_EQ(operations[1], 2u);
    EXPECT_EQ(operations[3], 3u);
    // Has to hold before the lookups below, because operator[] on a map would insert 0 for a scene
    // that never opened, and three missing scenes would compare as equal.
    ASSERT_EQ(openedOn.size(), 3u);
    EXPECT_EQ(openedOn["A"], openedOn["B"]);
    EXPECT_EQ(openedOn["B"], openedOn["C"]) << "one common activation";
    // The event follows one frame after the common activation.
    EXPECT_EQ(finishedOn, openedOn["A"] + 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(loader->GetLoadingState(), LoadingState::Idle);
    EXPECT_EQ(loader->GetOperationCount(), 0u);
}

TEST_F(SceneListEventsTest, AnOpenSceneInTheMiddleDelaysTheNextLoadByOneFrame)
{
    // Runs one full round and returns the number of frames after the trigger at which the load of
    // C starts.
    auto startFrameOfC = [&](bool bOpen)
    {
        for (const char* name : {"A", "B", "C"})
        {
            ServeScene(name);
        }
        if (bOpen)
        {
            Platform::AsyncHandle op = world.Scenes().LoadSceneAsync("B");
            StepUntil([&] { return op->IsDone(); });
        }
        auto* loader = MakeComponent<LoadScenesAsyncEvent>();
        // The asset names differ between the rounds, but the scene names are cut back to their
        // first letter, so both rounds address the same three scenes.
        loader->m_ScenesToLoad = {Record(bOpen ? "A1" : "A0"), Record(bOpen ? "B1" : "B0"),
                                  Record(bOpen ? "C1" : "C0")};
        for (auto& r : loader->m_ScenesToLoad)
        {
            r->m_SceneName = r->m_SceneName.substr(0, 1);
        }
        // An open B needs no operation, so C is the second one instead of the third.
        const std::size_t expected = bOpen ? 2u : 3u;
        loader->TriggerEvent();
        int frame = 0;
        // The limit ends the loop if C's load never starts.
        while (loader->GetOperationCount() < expected && frame < 50)
        {
            Step();
            ++frame;
        }
        const int cFrame = frame;
        EXPECT_TRUE(StepUntil([&] { return done > 0; }));
        EXPECT_TRUE(IsOpen("A") && IsOpen("B") && IsOpen("C"));
        // Back to no scenes for the next round.
        for (const char* name : {"A", "B", "C"})
        {
            world.Scenes().UnloadSceneAsync(name);
        }
        Step(2);
        // Without the reset, the wait for done > 0 in the second round would end at once.
        done = 0;
        return cFrame;
    };
    const int normal = startFrameOfC(false);
    const int withOpenB = startFrameOfC(true);
    // With C starting on frame 4 in the normal round, the other round gives 4 - 2 + 1 = 3.
    EXPECT_EQ(withOpenB, normal - 2 + 1) << "B's two polls are saved, one frame is spent passing over it";
}

TEST_F(SceneListEventsTest, TwoScenesUnloadOneAfterAnother)
{
    for (const char* name : {"A", "B"})
    {
        ServeScene(name);
        Platform::AsyncHandle op = world.Scenes().LoadSceneAsync(name);
        StepUntil([&] { return op->IsDone(); });
    }
    auto* unloader = MakeComponent<UnloadScenesAsyncEvent>();
    unloader->m_ScenesToUnload = {Record("A"), Record("B")};
    unloader->TriggerEvent();
    EXPECT_FALSE(IsOpen("A")) << "the first unload starts at once";
    EXPECT_TRUE(IsOpen("B"));
    Step(); // A is gone (taken down in this frame's poll): the second unload starts
    EXPECT_EQ(world.Scenes().GetSceneByName("A"), nullptr);
    EXPECT_FALSE(IsOpen("B"));
    EXPECT_EQ(done, 0);
    Step(); // B is gone: finished
    EXPECT_EQ(done, 1);
    EXPECT_EQ(unloader->GetUnloadingState(), UnloadingState::Idle);
    // Further frames show that the finished event is not repeated.
    Step(5);
    EXPECT_EQ(done, 1);
}

TEST_F(SceneListEventsTest, AListOfOpenScenesOrAnEmptyListCompletes)
{
    auto* loader = MakeComponent<LoadScenesAsyncEvent>();
    // "Test" is the scene the fixture itself has open, so there is nothing to load, yet the event
    // must still come.
    loader->m_ScenesToLoad = {Record("Test")};
    loader->TriggerEvent();
    Step(2);
    EXPECT_EQ(done, 1);
    loader->m_ScenesToLoad.clear();
    // The same component is triggered again, so a finished run must leave it ready for another.
    loader->TriggerEvent();
    Step(2);
    EXPECT_EQ(done, 2);

    auto* unloader = MakeComponent<UnloadScenesAsyncEvent>();
    unloader->m_ScenesToUnload = {Record("NotOpen")};
    unloader->TriggerEvent();
    Step();
    // 3 because the two loader runs above were counted by the same listener.
    EXPECT_EQ(done, 3) << "a scene that is not open is passed over";
}

} // namespace
