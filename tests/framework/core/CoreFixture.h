#pragma once
// A world with a loop manager of two running loops, "A" (modifier 1) and "B" (modifier 0.5),
// built in code, and helpers to put loop-driven components on them.

#include <string>
#include <vector>

#include "framework/core/CorvaneLoop.h"
#include "framework/core/LoopManager.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"

namespace CoreTests
{

class CoreFixture : public TestSupport::WorldFixture
{
protected:
    static constexpr float kFrame = 0.02f;

    CoreFixture()
    {
        loopA = world.Assets().Create<Corvane::CorvaneLoop>("loop.a");
        loopA->m_Identifier = "A";
        loopB = world.Assets().Create<Corvane::CorvaneLoop>("loop.b");
        loopB->m_Identifier = "B";
        Platform::SceneObject* o = MakeInactive("Loops");
        manager = o->AddComponent<Corvane::LoopManager>();
        manager->m_TheLoops.resize(2);
        manager->m_TheLoops[0].m_TheLoop = loopA;
        manager->m_TheLoops[0].m_IsRunning = true;
        manager->m_TheLoops[0].m_LoopTimeModifier = 1.0f;
        manager->m_TheLoops[1].m_TheLoop = loopB;
        manager->m_TheLoops[1].m_IsRunning = true;
        manager->m_TheLoops[1].m_LoopTimeModifier = 0.5f;
        o->SetActive(true);
    }

    Corvane::LoopManager::LoopWrapper& Record(int index) { return manager->m_TheLoops.at(index); }

    // A component of type T on a new object, with `setUp(T&)` applied before it is created.
    template <class T, class F>
    T* MakeWith(const std::string& name, F&& setUp)
    {
        Platform::SceneObject* o = MakeInactive(name);
        T* c = o->AddComponent<T>();
        setUp(*c);
        o->SetActive(true);
        return c;
    }

    Corvane::CorvaneLoop* loopA = nullptr;
    Corvane::CorvaneLoop* loopB = nullptr;
    Corvane::LoopManager* manager = nullptr;
};

// Records float notifications as "name:value" with the value in thousandths.
struct Journal
{
    std::vector<std::string> lines;
    void Add(const std::string& name, float value)
    {
        lines.push_back(name + ":" +
                        std::to_string(static_cast<int>(value * 1000.0f + (value >= 0 ? 0.5f : -0.5f))));
    }
    void Add(const std::string& name) { lines.push_back(name); }
};

} // namespace CoreTests
