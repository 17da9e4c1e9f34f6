/*
 * Adds a press-and-hold event to the platform's button. The first frame binds RuntimeUpdate to a
 * loop, pointer calls start and end a press, and each loop step adds its delta to the hold until
 * it passes m_HoldLength.
 */
#include "framework/core/CorvaneButton.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane::Events
{

namespace
{
using Hold = FloatEvent::Handler;
}

void CorvaneButton::OnFirstFrame()
{
    Button::OnFirstFrame();
    CorvaneLoop::BindToUpdateEvent(m_UpdateLoop.Get(), Hold::Bind<&CorvaneButton::RuntimeUpdate>(this));
    m_RequiresCleanup = true;
}

void CorvaneButton::OnQuit()
{
    Button::OnQuit();
    m_RequiresCleanup = false; // what follows shutdown touches nothing shared
}

void CorvaneButton::OnDestroy()
{
    Button::OnDestroy();
    if (m_RequiresCleanup)
    {
        // Must name the same loop and handler as OnFirstFrame, or that binding would outlive the
        // button.
        CorvaneLoop::UnbindFromUpdateEvent(m_UpdateLoop.Get(),
                                           Hold::Bind<&CorvaneButton::RuntimeUpdate>(this));
        m_RequiresCleanup = false;
    }
}

void CorvaneButton::OnPointerDown(const Platform::PointerEventData& eventData)
{
    if (!IsInteractable())
    {
        return;
    }
    Button::OnPointerDown(eventData);
    // Without this reset, a press following a completed hold would never fire again.
    m_CurrentHoldLength = 0.0f;
    m_PointerDownEvents.Invoke();
    m_PointerDown = true;
}

void CorvaneButton::OnPointerUp(const Platform::PointerEventData& eventData)
{
    Button::OnPointerUp(eventData);
    m_PointerDown = false;
}

void CorvaneButton::RuntimeUpdate(float deltaTime)
{
    // "<=": a hold that lands exactly on the length keeps counting and fires on the next step,
    // rather than never firing for that press.
    if (m_PointerDown && m_CurrentHoldLength <= m_HoldLength)
    {
        // With a length of 1.0 and steps of 0.4 the count goes 0.4, 0.8, 1.2 and fires there; 1.2
        // then fails the outer test, so each press fires at most once.
        m_CurrentHoldLength += deltaTime;
        if (m_CurrentHoldLength > m_HoldLength)
        {
            m_HeldEvents.Invoke();
        }
    }
}

void CorvaneButton::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<CorvaneButton>("Corvane::Events::CorvaneButton").Base<Platform::Button>();
    REFLECT_FIELD(type, m_HoldLength);
    REFLECT_FIELD(type, m_UpdateLoop);
    REFLECT_FIELD(type, m_PointerDownEvents);
    REFLECT_FIELD(type, m_HeldEvents);
    REFLECT_FIELD(type, m_CurrentHoldLength);
    REFLECT_FIELD(type, m_PointerDown);
    REFLECT_NOT_AUTHORED(type, m_RequiresCleanup);
}

} // namespace Corvane::Events
