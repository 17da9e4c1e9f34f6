#pragma once
// Authored event components: hooks raised from common situations.
//
//   CorvaneEvent      raises m_OnTriggered at the moments of its own life chosen by flags, or
//                     when another component or hook calls Trigger()
//   EventRandomiser   triggers one of its CorvaneEvents at random, with or without repeats,
//                     up to a maximum
//   BasicCountEvent   counts calls and raises a hook when the count meets a threshold
// (CorvaneButton, the fourth, is in CorvaneButton.h.)

#include <cstdint>
#include <vector>

#include "framework/core/Hooks.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::Events
{

// Bit flags; any combination may be set.
enum class CorvaneEventType : std::int32_t
{
    Created = 1,
    FirstFrame = 2,
    Enabled = 4,
    Disabled = 8,
    BecameVisible = 16,
    BecameInvisible = 32,
    TriggeredExternally = 64,
    EachFrame = 128,
    AfterFrame = 256,
};

constexpr CorvaneEventType operator|(CorvaneEventType a, CorvaneEventType b)
{
    return static_cast<CorvaneEventType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(CorvaneEventType set, CorvaneEventType flag)
{
    return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(flag)) != 0;
}

class CorvaneEvent final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    CorvaneEventType m_EventType = static_cast<CorvaneEventType>(0);
    VoidEvent m_OnTriggered;

    // Raises the hook when TriggeredExternally is set; otherwise raises nothing and reports it
    // through the debug log wrappers.
    void Trigger();

protected:
    // A renderer of this object came into / went out of the cameras' view.
    void OnBecameVisible() override { Raise(CorvaneEventType::BecameVisible); }
    void OnBecameInvisible() override { Raise(CorvaneEventType::BecameInvisible); }
    void OnCreate() override { Raise(CorvaneEventType::Created); }
    void OnFirstFrame() override { Raise(CorvaneEventType::FirstFrame); }
    void OnEnable() override { Raise(CorvaneEventType::Enabled); }
    void OnDisable() override { Raise(CorvaneEventType::Disabled); }
    void OnFrame() override { Raise(CorvaneEventType::EachFrame); }
    void OnAfterFrame() override { Raise(CorvaneEventType::AfterFrame); }

private:
    void Raise(CorvaneEventType moment)
    {
        if (HasFlag(m_EventType, moment))
        {
            m_OnTriggered.Invoke();
        }
    }
};

class EventRandomiser final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<CorvaneEvent>> m_Events;
    // > 0: stop after that many triggers; 0: never trigger; < 0: until the candidates run out.
    std::int32_t m_MaximumNumberOfEvents = -1;
    bool m_AllowRepeats = false; // a triggered candidate stays available
    VoidEvent m_OnHitMaximumNumber;
    std::vector<std::int32_t> m_AllowedEvents; // indices into m_Events still available
    std::int32_t m_CurrentNumberFired = 0;

    // Makes every candidate available again and restarts the count. Nothing calls it by
    // itself: until it is called, no candidate is available.
    void ResetRandomiser();
    // Triggers one available candidate, chosen with the world's shared random generator.
    void TriggerNextEvent();
};

enum class ThresholdType : std::int32_t
{
    IsEqualTo = 0,
    IsGreaterThan = 1,
    IsGreaterThanOrEqualTo = 2,
};

class BasicCountEvent final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::int32_t m_CountToReach = 3;
    ThresholdType m_ThresholdType = ThresholdType::IsGreaterThan;
    bool m_DisableOnFire = true;
    VoidEvent m_BeforeReachingCount; // each count that does not meet the threshold
    VoidEvent m_OnReachedCount;      // each count that meets it
    std::int32_t m_CurrentCount = 0;

    // Counts one call, unless the component is disabled.
    void IncrementCount();

private:
    void Fire();
};

} // namespace Corvane::Events
