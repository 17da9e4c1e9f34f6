#pragma once
// The platform's button with two more hooks: the pointer went down on it, and the pointer has
// been held on it for m_HoldLength seconds of the loop m_UpdateLoop (once per press; never
// while that loop is paused or its modifier is 0). Clicks are the platform button's.

#include "framework/core/CorvaneLoop.h"
#include "framework/core/Hooks.h"
#include "platform/ui/Widgets.h"

namespace Corvane::Events
{

class CorvaneButton final : public Platform::Button
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_HoldLength = 0.2f;
    Platform::Ref<CorvaneLoop> m_UpdateLoop; // times the hold
    VoidEvent m_PointerDownEvents;
    VoidEvent m_HeldEvents;
    float m_CurrentHoldLength = 0.0f;
    bool m_PointerDown = false;
    bool m_RequiresCleanup = false; // the hold handler is bound to m_UpdateLoop

    // Ignored completely while the button is not interactable.
    void OnPointerDown(const Platform::PointerEventData& eventData) override;
    void OnPointerUp(const Platform::PointerEventData& eventData) override;

    // The hold handler, bound to m_UpdateLoop from the first frame until destruction.
    void RuntimeUpdate(float deltaTime);

protected:
    void OnFirstFrame() override;
    void OnQuit() override;
    void OnDestroy() override;
};

} // namespace Corvane::Events
