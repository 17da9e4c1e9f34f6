/*
 * Turns the trigger of a slot's selector into PositionSelectedEvent and tracks whether the slot is
 * taken. PositionSelected closes the slot and Reset opens it again; EnableSelection and
 * DisableSelection change only whether it can be interacted with, not m_InUse.
 */
#include "lesson/TrussPosition.h"

#include "platform/reflect/TypeRegistry.h"

void TrussPosition::OnCreate()
{
    // Never removed: a listener whose slot has gone is skipped by the hook.
    if (m_SelectionController)
    {
        m_SelectionController->m_EventToTrigger.AddListener<&TrussPosition::PositionSelected>(this);
    }
    if (m_DebugIDText)
    {
        m_DebugIDText->SetText(m_TrussID);
    }
}

void TrussPosition::PositionSelected()
{
    PositionSelectedEvent.Invoke(this);
    if (m_SelectionController)
    {
        m_SelectionController->DisableInteraction();
        // Disabled as well as dimmed, because TrussPlacementController allows interaction on all
        // slots when it offers them, and only the disabled selector keeps a taken one out.
        m_SelectionController->SetEnabled(false);
    }
    m_InUse = true;
}

void TrussPosition::Reset()
{
    // Raised first, so its listeners still see m_InUse true and the selector not yet reopened.
    PositionCanBeSelectedEvent.Invoke();
    if (m_SelectionController)
    {
        m_SelectionController->AllowInteraction();
        m_SelectionController->SetEnabled(true);
    }
    m_InUse = false;
}

void TrussPosition::EnableSelection()
{
    if (m_SelectionController)
    {
        m_SelectionController->AllowInteraction();
    }
}

void TrussPosition::DisableSelection()
{
    if (m_SelectionController)
    {
        m_SelectionController->DisableInteraction();
    }
}

void TrussPosition::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<TrussPosition>("TrussPosition").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TrussID);
    REFLECT_FIELD(type, m_SelectionController);
    REFLECT_FIELD(type, PositionSelectedEvent);
    REFLECT_FIELD(type, PositionCanBeSelectedEvent);
    REFLECT_FIELD(type, m_InUse);
    REFLECT_FIELD(type, m_DebugIDText);
    REFLECT_OPERATION(type, PositionSelected);
    REFLECT_OPERATION(type, Reset);
    REFLECT_OPERATION(type, EnableSelection);
    REFLECT_OPERATION(type, DisableSelection);
}
