#include "lesson/TrussPosition.h"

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
        m_SelectionController->SetEnabled(false);
    }
    m_InUse = true;
}

void TrussPosition::Reset()
{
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
