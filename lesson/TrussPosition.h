#pragma once
// A slot of the roof frame: a selectable that reports when it has been chosen and remembers
// that it is in use.

#include <string>

#include "lesson/SelectionController.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Widgets.h"

class TrussPosition : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_TrussID; // the slot's identifier, named by the expected results
    Platform::Ref<SelectionController> m_SelectionController;
    Platform::EventHook<TrussPosition*> PositionSelectedEvent; // its listeners still see m_InUse false
    Platform::EventHook<> PositionCanBeSelectedEvent;          // raised when the slot is freed
    bool m_InUse = false;
    Platform::Ref<Platform::Text> m_DebugIDText; // shows m_TrussID

    // The selector has fired: PositionSelectedEvent, selector dimmed and disabled, in use.
    void PositionSelected();
    // Free again: PositionCanBeSelectedEvent, selector interactable and enabled, not in use.
    void Reset();
    void EnableSelection();
    void DisableSelection();

protected:
    void OnCreate() override;
};
