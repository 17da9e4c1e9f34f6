/*
 * Raises authored hooks on request, through three separate components. CorvaneEvent::Trigger
 * raises its hook only when the external flag is set, and the randomiser's chosen candidate goes
 * through that same check. The randomiser draws from a pool of indices into m_Events, so
 * ResetRandomiser has to run before a draw can find a candidate. BasicCountEvent compares a
 * running count with its threshold on each call.
 */
#include "framework/core/CorvaneEvent.h"

#include <string>

#include "framework/debug/DebugManager.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Corvane::Events
{

void CorvaneEvent::Trigger()
{
    if (HasFlag(m_EventType, CorvaneEventType::TriggeredExternally))
    {
        m_OnTriggered.Invoke();
        return;
    }
    DebugManager::MediumLogWarning("CorvaneEvent: " + GetObject().GetName() +
                                       " was manually triggered, but isn't set to be a manual trigger",
                                   this);
}

void EventRandomiser::ResetRandomiser()
{
    m_AllowedEvents.clear();
    for (std::size_t i = 0; i < m_Events.size(); ++i)
    {
        m_AllowedEvents.push_back(static_cast<std::int32_t>(i));
    }
    m_CurrentNumberFired = 0;
}

void EventRandomiser::TriggerNextEvent()
{
    const std::int32_t maximum = m_MaximumNumberOfEvents;
    if (maximum == 0 || (maximum > 0 && m_CurrentNumberFired >= maximum) || m_AllowedEvents.empty())
    {
        return;
    }
    const int position = GetWorld().GetRandom().Range(0, static_cast<int>(m_AllowedEvents.size()));
    const std::int32_t index = m_AllowedEvents[static_cast<std::size_t>(position)];
    // The pool is not updated when m_Events changes, so a stored index is checked before use. A
    // stale index or an empty reference triggers nothing but still counts as a draw below.
    if (index >= 0 && static_cast<std::size_t>(index) < m_Events.size())
    {
        if (CorvaneEvent* candidate = m_Events[static_cast<std::size_t>(index)].Get())
        {
            candidate->Trigger();
        }
    }
    // The erase goes by position in the pool, not by the index stored there: with a pool of 0, 2
    // and position 1, entry 2 of m_Events is triggered and the pool shrinks to 0.
    if (!m_AllowRepeats)
    {
        m_AllowedEvents.erase(m_AllowedEvents.begin() + position);
    }
    ++m_CurrentNumberFired;
    // With a maximum of 2 the second draw raises this, and the check at the top stops a third.
    // With a negative maximum it is the draw that empties the pool, which the erase above can only
    // do while repeats are off.
    if ((maximum > 0 && m_CurrentNumberFired == maximum) || (maximum < 0 && m_AllowedEvents.empty()))
    {
        m_OnHitMaximumNumber.Invoke();
    }
}

void BasicCountEvent::IncrementCount()
{
    if (!IsEnabled())
    {
        return;
    }
    // With the defaults, a threshold of 3 and IsGreaterThan, calls 1 to 3 raise
    // m_BeforeReachingCount and call 4 raises m_OnReachedCount and disables the component. The
    // count is not reset, so after re-enabling, call 5 fires at once.
    ++m_CurrentCount;
    const std::int32_t c = m_CurrentCount;
    const std::int32_t t = m_CountToReach;
    bool met = false;
    switch (m_ThresholdType)
    {
    case ThresholdType::IsEqualTo:
        met = c == t;
        break;
    case ThresholdType::IsGreaterThan:
        met = c > t;
        break;
    case ThresholdType::IsGreaterThanOrEqualTo:
        met = c >= t;
        break;
    }
    if (met)
    {
        Fire();
    }
    else
    {
        m_BeforeReachingCount.Invoke();
    }
}

void BasicCountEvent::Fire()
{
    m_OnReachedCount.Invoke();
    // Disabling follows the hook, so listeners run while the component is still enabled.
    if (m_DisableOnFire)
    {
        SetEnabled(false);
    }
}

void CorvaneEvent::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_FLAGS(registry, "Corvane::Events::CorvaneEventType", CorvaneEventType, Created, FirstFrame,
                  Enabled, Disabled, BecameVisible, BecameInvisible, TriggeredExternally, EachFrame,
                  AfterFrame);
    auto type =
        registry.Component<CorvaneEvent>("Corvane::Events::CorvaneEvent").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_EventType);
    REFLECT_FIELD(type, m_OnTriggered);
    REFLECT_OPERATION(type, Trigger);
}

void EventRandomiser::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<EventRandomiser>("Corvane::Events::EventRandomiser")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Events);
    REFLECT_FIELD(type, m_MaximumNumberOfEvents);
    REFLECT_FIELD(type, m_AllowRepeats);
    REFLECT_FIELD(type, m_OnHitMaximumNumber);
    REFLECT_FIELD(type, m_AllowedEvents);
    REFLECT_FIELD(type, m_CurrentNumberFired);
    REFLECT_OPERATION(type, ResetRandomiser);
    REFLECT_OPERATION(type, TriggerNextEvent);
}

void BasicCountEvent::Describe(Platform::TypeRegistry& registry)
{
    // The enumerators are listed by hand, so one added to ThresholdType has to be added here as
    // well.
    REFLECT_ENUM(registry, "Corvane::Events::ThresholdType", ThresholdType, IsEqualTo, IsGreaterThan,
                 IsGreaterThanOrEqualTo);
    auto type = registry.Component<BasicCountEvent>("Corvane::Events::BasicCountEvent")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_CountToReach);
    REFLECT_FIELD(type, m_ThresholdType);
    REFLECT_FIELD(type, m_DisableOnFire);
    REFLECT_FIELD(type, m_BeforeReachingCount);
    REFLECT_FIELD(type, m_OnReachedCount);
    REFLECT_FIELD(type, m_CurrentCount);
    REFLECT_OPERATION(type, IncrementCount);
}

} // namespace Corvane::Events
