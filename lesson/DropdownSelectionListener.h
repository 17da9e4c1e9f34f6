#pragma once
// Holds the value a drop-down is expected to show and the hooks for a match and a mismatch.
// Nothing compares a selection with the expected value yet; only the listening switch works.

#include <string>

#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

class DropdownSelectionListener : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    bool m_ListeningEnabled = true;
    std::string m_ExpectedValue;
    Platform::EventHook<> m_OnSelectedExpectedValue;
    Platform::EventHook<> m_OnSelectedOtherValue;

    // Switches listening, not the component: this hides SceneComponent::SetEnabled, and authored
    // listeners naming "SetEnabled" on this type reach this one.
    void SetEnabled(bool value) { m_ListeningEnabled = value; }
};
