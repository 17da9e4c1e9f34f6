#include "lesson/TrussPlacementController.h"

#include <algorithm>

#include "platform/core/Log.h"

void TrussPlacementController::OnCreate()
{
    // Placements never outnumber the expected results; room for them up front keeps placing
    // free of allocation.
    m_Placements.reserve(std::max(m_ExpectedResults.size(), m_TrussPositions.size()));
    for (const auto& piece : m_TrussPieceController)
    {
        if (piece)
        {
            piece->TrussSelectedEvent.AddListener<&TrussPlacementController::TrussSelected>(this);
        }
    }
    for (const auto& slot : m_TrussPositions)
    {
        if (slot)
        {
            if (slot->m_SelectionController)
            {
                slot->m_SelectionController->DisableInteraction();
            }
            slot->PositionSelectedEvent.AddListener<&TrussPlacementController::TrussPositionSelected>(this);
        }
    }
}

void TrussPlacementController::OnDestroy()
{
    for (const auto& piece : m_TrussPieceController)
    {
        if (piece)
        {
            piece->TrussSelectedEvent.RemoveListener<&TrussPlacementController::TrussSelected>(this);
        }
    }
    for (const auto& slot : m_TrussPositions)
    {
        if (slot)
        {
            slot->PositionSelectedEvent.RemoveListener<&TrussPlacementController::TrussPositionSelected>(
                this);
        }
    }
}

void TrussPlacementController::OnFrame()
{
    // A slot marks itself in use only after the listeners of its selection have run, so the
    // check waits for the next frame.
    if (m_CheckCompleteNextFrame)
    {
        if (CheckComplete())
        {
            GameComplete(m_IsPractice);
        }
        m_CheckCompleteNextFrame = false;
    }
}

void TrussPlacementController::TrussSelected(TrussPieceController* truss)
{
    Platform::Log::Info("Any piece selected");
    if (!truss)
    {
        return;
    }
    if (TrussPieceController* held = m_SelectedTruss.Get(); held && held != truss)
    {
        if (held->m_TrussPiece)
        {
            held->m_TrussPiece->MoveCompleteEvent.RemoveListener<&TrussPlacementController::TrussCanBePlaced>(
                this);
            held->m_TrussPiece->ReturnToOrigin();
        }
        held->CanBeSelected();
    }
    m_SelectedTruss = truss;
    m_IsPractice = truss->m_IsPractice;
    if (m_IsPractice)
    {
        m_SelectedPieceIndex = truss->m_PracticeIndex;
    }
    if (truss->m_TrussPiece)
    {
        truss->m_TrussPiece->MoveCompleteEvent.AddListener<&TrussPlacementController::TrussCanBePlaced>(this);
        if (m_SelectedLocation)
        {
            truss->m_TrussPiece->MoveToPosition(m_SelectedLocation->GetPosition(),
                                                m_SelectedLocation->GetRotation());
        }
    }
}

void TrussPlacementController::TrussCanBePlaced()
{
    TrussPieceController* held = m_SelectedTruss.Get();
    if (!held)
    {
        return;
    }
    if (held->m_TrussPiece)
    {
        held->m_TrussPiece->MoveCompleteEvent.RemoveListener<&TrussPlacementController::TrussCanBePlaced>(
            this);
    }
    if (!m_IsPractice)
    {
        // Slots in use keep their selector disabled, so they cannot be chosen again.
        ActivatePositionButtons();
        return;
    }
    for (std::size_t k = 0; k < m_TrussPositions.size(); ++k)
    {
        TrussPosition* slot = m_TrussPositions[k].Get();
        if (!slot || !slot->m_SelectionController)
        {
            continue;
        }
        if (static_cast<std::int32_t>(k) == m_SelectedPieceIndex)
        {
            slot->m_SelectionController->AllowInteraction();
        }
        else
        {
            slot->m_SelectionController->DisableInteraction();
        }
    }
}

void TrussPlacementController::TrussPositionSelected(TrussPosition* trussPosition)
{
    TrussPieceController* held = m_SelectedTruss.Get();
    if (held && trussPosition)
    {
        if (held->m_TrussPiece)
        {
            // Never removed: every later completed flight of this piece dims the slots too.
            held->m_TrussPiece->MoveCompleteEvent.AddListener<&TrussPlacementController::TrussAttached>(this);
            const Platform::SceneObject& target = trussPosition->GetObject();
            held->m_TrussPiece->MoveToPosition(target.GetPosition(), target.GetRotation());
        }
        held->Attached();
        m_Placements.emplace_back(held, trussPosition);
        m_SelectedTruss = nullptr;
    }
    m_CheckCompleteNextFrame = true;
}

void TrussPlacementController::ActivatePositionButtons()
{
    for (const auto& slot : m_TrussPositions)
    {
        if (slot && slot->m_SelectionController)
        {
            slot->m_SelectionController->AllowInteraction();
        }
    }
}

void TrussPlacementController::DeactivateTrussPositionButtons()
{
    for (const auto& slot : m_TrussPositions)
    {
        if (slot && slot->m_SelectionController)
        {
            slot->m_SelectionController->DisableInteraction();
        }
    }
}

bool TrussPlacementController::CheckComplete() const
{
    std::size_t inUse = 0;
    for (const auto& slot : m_TrussPositions)
    {
        inUse += slot && slot->m_InUse ? 1 : 0;
    }
    return inUse == m_TrussPositions.size();
}

void TrussPlacementController::GameComplete(bool isPractice)
{
    if (isPractice)
    {
        m_PracticeModeComplete.Invoke();
    }
    else
    {
        m_AssessmentModeComplete.Invoke();
    }
}

void TrussPlacementController::SubmitResults()
{
    const std::size_t rows = m_ExpectedResults.size();
    std::vector<bool> rowDone(rows, false);
    // As many entries as expected results; more only if the placements outnumber them.
    std::vector<bool> placementUsed(std::max(rows, m_Placements.size()), false);
    int locationScore = 0;
    int orderScore = 0;
    for (std::size_t i = 0; i < rows; ++i)
    {
        for (std::size_t j = 0; j < m_Placements.size(); ++j)
        {
            if (rowDone[i] || placementUsed[j])
            {
                continue;
            }
            const TrussPieceController* pieceController = m_Placements[j].m_PlacedTrussPieceControllers.Get();
            const TrussPosition* slot = m_Placements[j].m_PlacedTrussPositions.Get();
            if (!pieceController || !slot || slot->m_TrussID != m_ExpectedResults[i])
            {
                continue;
            }
            const TrussPiece* piece = pieceController->m_TrussPiece.Get();
            const std::string& placedID = piece ? piece->m_TrussID : std::string();
            const bool orderCorrect =
                piece && std::find(piece->m_CorrectOptions.begin(), piece->m_CorrectOptions.end(),
                                   static_cast<std::int32_t>(j)) != piece->m_CorrectOptions.end();
            const bool locationCorrect = piece && m_ExpectedResults[i] == placedID;
            locationScore += locationCorrect ? 1 : 0;
            orderScore += orderCorrect ? 1 : 0;
            if (i < m_UIResultRows.size() && m_UIResultRows[i])
            {
                const std::string noLabel;
                m_UIResultRows[i]->AssignRowData("Truss: " + m_ExpectedResults[i], placedID,
                                                 j < m_OrderText.size() ? m_OrderText[j] : noLabel,
                                                 piece ? piece->m_ExpectedOrderStringTrussID : noLabel,
                                                 locationCorrect, orderCorrect);
            }
            rowDone[i] = true;
            placementUsed[j] = true;
        }
    }
    m_TrussLocationScoreUpdate.Invoke(std::to_string(locationScore));
    m_TrussOrderScoreUpdate.Invoke(std::to_string(orderScore));
}

void TrussPlacementController::Undo()
{
    if (m_Placements.empty())
    {
        return;
    }
    const TrussResult last = m_Placements.back();
    if (last.m_PlacedTrussPieceControllers)
    {
        last.m_PlacedTrussPieceControllers->Reset();
    }
    if (TrussPosition* slot = last.m_PlacedTrussPositions.Get())
    {
        slot->Reset();
        // A freed slot stays dimmed until a piece is held.
        if (!m_SelectedTruss && slot->m_SelectionController)
        {
            slot->m_SelectionController->DisableInteraction();
        }
    }
    m_Placements.pop_back();
}

void TrussPlacementController::ResetAll()
{
    m_Placements.clear();
    for (const auto& piece : m_TrussPieceController)
    {
        if (piece)
        {
            if (piece->m_TrussPiece)
            {
                piece->m_TrussPiece->ReturnToOrigin();
            }
            piece->Reset();
        }
    }
    for (const auto& slot : m_TrussPositions)
    {
        if (slot)
        {
            slot->Reset();
        }
    }
}

void TrussPlacementController::ResetAssessment()
{
    Platform::Log::Info("TODO reset assessment");
}
