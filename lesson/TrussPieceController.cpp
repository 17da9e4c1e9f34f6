/*
 * Forwards a piece's selection, attachment and reset to listeners and keeps its selector in step
 * with m_Attached. OnCreate hooks the selector's trigger to TrussSelected, which passes the piece
 * on through TrussSelectedEvent while it is free. Attached shuts the selector off; Reset and
 * CanBeSelected turn it back on.
 */
#include "lesson/TrussPieceController.h"

#include "platform/reflect/TypeRegistry.h"

void TrussPieceController::OnCreate()
{
    if (m_SelectionController)
    {
        m_SelectionController->m_EventToTrigger.AddListener<&TrussPieceController::TrussSelected>(this);
    }
}

void TrussPieceController::OnDestroy()
{
    if (m_SelectionController)
    {
        m_SelectionController->m_EventToTrigger.RemoveListener<&TrussPieceController::TrussSelected>(this);
    }
}

void TrussPieceController::TrussSelected()
{
    // A piece already in a slot stays silent even if its trigger still fires.
    if (m_Attached)
    {
        return;
    }
    TrussSelectedEvent.Invoke(this);
}

void TrussPieceController::Attached()
{
    if (m_SelectionController)
    {
        m_SelectionController->SetEnabled(false);
    }
    // Listeners run before m_Attached is set, so they still see the piece as free.
    AttachedTrussPieceEvent.Invoke(this);
    m_Attached = true;
}

void TrussPieceController::Reset()
{
    if (m_SelectionController)
    {
        m_SelectionController->SetEnabled(true);
        m_SelectionController->m_Interactable = true;
        m_SelectionController->ResetSelection();
    }
    m_Attached = false;
    // Raised last, so listeners find the piece selectable and m_Attached already false.
    ResetPieceEvent.Invoke();
}

// The quiet counterpart of Reset: it raises no event and leaves m_Interactable as it is.
// TrussPlacementController uses it for a held piece that gives way to another.
void TrussPieceController::CanBeSelected()
{
    if (m_SelectionController)
    {
        m_SelectionController->SetEnabled(true);
    }
    m_Attached = false;
    if (m_SelectionController)
    {
        m_SelectionController->ResetSelection();
    }
}

void TrussPieceController::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<TrussPieceController>("TrussPieceController").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TrussPiece);
    REFLECT_FIELD(type, m_IsPractice);
    REFLECT_FIELD(type, m_PracticeIndex);
    REFLECT_FIELD(type, m_SelectionController);
    REFLECT_FIELD(type, TrussSelectedEvent);
    REFLECT_FIELD(type, AttachedTrussPieceEvent);
    REFLECT_FIELD(type, ResetPieceEvent);
    REFLECT_FIELD(type, m_Attached);
    REFLECT_OPERATION(type, TrussSelected);
    REFLECT_OPERATION(type, Attached);
    REFLECT_OPERATION(type, Reset);
    REFLECT_OPERATION(type, CanBeSelected);
}
