/*
 * Runs the cycle in which a piece is picked, carried to a holding pose and put into a slot, then
 * scores the outcome. Events drive it: TrussSelected starts the flight, its end calls
 * TrussCanBePlaced, which opens slots, and a chosen slot calls TrussPositionSelected, which
 * appends to m_Placements. Between these steps m_SelectedTruss carries the state and is empty when
 * nothing is held. SubmitResults reads an entry's index as its placement order and Undo pops the
 * last entry, so the list must stay in the order made.
 */
#include "lesson/TrussPlacementController.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "lesson/TrussPosition.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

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
            // Slots begin closed to selection; TrussCanBePlaced opens them once a piece has
            // arrived.
            if (slot->m_SelectionController)
            {
                slot->m_SelectionController->DisableInteraction();
            }
            slot->PositionSelectedEvent.AddListener<&TrussPlacementController::TrussPositionSelected>(this);
        }
    }
}

// Takes back the listeners that OnCreate added to pieces and slots, so their events stop calling
// into this controller once it is gone.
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
            // m_IsPractice is the mode of the piece selected last, so that piece decides which
            // completion hook fires for the whole layout.
            GameComplete(m_IsPractice);
        }
        // Cleared whether or not the layout was complete, so a chosen slot leads to one check and
        // not to one in every later frame.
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
    // One piece is held at a time. Choosing B while A is held sends A home and makes it selectable
    // again; choosing A a second time skips this branch.
    if (TrussPieceController* held = m_SelectedTruss.Get(); held && held != truss)
    {
        if (held->m_TrussPiece)
        {
            // Removed before the piece is sent home, so the end of that flight cannot be taken for
            // an arrival at the holding pose and open the slots.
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
        // Written in practice only. Outside practice the old value stays, which does no harm
        // because TrussCanBePlaced reads it only when m_IsPractice is set.
        m_SelectedPieceIndex = truss->m_PracticeIndex;
    }
    if (truss->m_TrussPiece)
    {
        // Added before the move starts, so even a move that completes at once is heard.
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
        // One arrival is enough. Without the removal, the later flight into a slot would call
        // TrussCanBePlaced again.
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
        // With m_SelectedPieceIndex 2 and four slots, slot 2 opens and slots 0, 1 and 3 are
        // dimmed. A negative index, or one past the end, matches no slot and leaves them all
        // dimmed.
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

// Runs inside the slot's PositionSelectedEvent, before the slot marks itself in use. With no piece
// held, nothing is moved or recorded.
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
        // Disables the piece's selector and sets its m_Attached, so the piece cannot announce
        // itself again until it is reset.
        held->Attached();
        // The new entry's index is its placement order: the first piece placed gets 0, the third
        // gets 2. SubmitResults looks that number up in m_CorrectOptions and m_OrderText.
        m_Placements.emplace_back(held, trussPosition);
        // The placed piece no longer counts as held; otherwise selecting the next piece would send
        // this one home from its slot.
        m_SelectedTruss = nullptr;
    }
    // Set even when no piece was held, because the slot marks itself in use after this listener
    // returns either way.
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
        // The condition groups as (slot && slot->m_InUse) ? 1 : 0. An empty entry adds 0 but still
        // counts in the size, so a list that holds one never reports complete.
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
    // Pairs each expected result with the first unused placement whose slot carries that
    // identifier. With expected results "A", "B" and placements 0 = piece B in slot B, 1 = piece A
    // in slot A, row 0 takes placement 1 and row 1 takes placement 0, for a location score of 2. A
    // row without a match is not written and keeps what it showed.
    for (std::size_t i = 0; i < rows; ++i)
    {
        for (std::size_t j = 0; j < m_Placements.size(); ++j)
        {
            // Once a row is filled, rowDone passes over the remaining placements; placementUsed
            // keeps one placement from scoring in two rows that name the same slot.
            if (rowDone[i] || placementUsed[j])
            {
                continue;
            }
            const TrussPieceController* pieceController = m_Placements[j].m_PlacedTrussPieceControllers.Get();
            const TrussPosition* slot = m_Placements[j].m_PlacedTrussPositions.Get();
            // The match goes by slot, not by piece: a wrong piece in slot "A" still claims row "A"
            // and is shown there with a cross for its location.
            if (!pieceController || !slot || slot->m_TrussID != m_ExpectedResults[i])
            {
                continue;
            }
            const TrussPiece* piece = pieceController->m_TrussPiece.Get();
            // The conditional makes a new string, and binding it to a const reference keeps it
            // alive to the end of this block. Without a piece it is empty.
            const std::string& placedID = piece ? piece->m_TrussID : std::string();
            // j counts from 0, so a piece whose options are 0 and 2 is in order as the first or
            // third placement and out of order as the second.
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
    // Both totals start from 0 in each call, so submitting again after a correction replaces the
    // old scores and does not add to them.
    m_TrussLocationScoreUpdate.Invoke(std::to_string(locationScore));
    m_TrussOrderScoreUpdate.Invoke(std::to_string(orderScore));
}

void TrussPlacementController::Undo()
{
    if (m_Placements.empty())
    {
        return;
    }
    // Held as a copy, so it does not refer into m_Placements while the resets below run their
    // listeners.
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
    // Removing only the last entry leaves the other placement orders unchanged. After undoing the
    // third of three, the next placement gets index 2 again.
    m_Placements.pop_back();
}

void TrussPlacementController::ResetAll()
{
    m_Placements.clear();
    // Goes through the full list of pieces, not the placements, so a piece that was selected but
    // not placed is sent home too.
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

namespace
{

// The invariants the placing cycle and the scoring rely on.
void CheckPlacementController(const TrussPlacementController& c)
{
    // SubmitResults writes expected result i to row i, so the two lists have to run in parallel.
    if (c.m_UIResultRows.size() != c.m_ExpectedResults.size())
    {
        throw std::invalid_argument("m_ExpectedResults has " + std::to_string(c.m_ExpectedResults.size()) +
                                    " entries but m_UIResultRows has " +
                                    std::to_string(c.m_UIResultRows.size()) +
                                    "; every expected truss needs exactly one results row");
    }
    // Labels are looked up by placement index. Extra labels are accepted; too few would leave late
    // placements with an empty order column.
    if (c.m_OrderText.size() < c.m_TrussPositions.size())
    {
        throw std::invalid_argument(
            "m_OrderText has " + std::to_string(c.m_OrderText.size()) + " labels but m_TrussPositions has " +
            std::to_string(c.m_TrussPositions.size()) + " slots; every placement order needs a label");
    }
    // A row takes at most one placement, so any surplus could not be scored or shown.
    if (c.m_Placements.size() > c.m_ExpectedResults.size())
    {
        throw std::invalid_argument("m_Placements has more entries than m_ExpectedResults");
    }
    std::map<std::string, std::size_t> seen;
    for (std::size_t k = 0; k < c.m_TrussPositions.size(); ++k)
    {
        const TrussPosition* slot = c.m_TrussPositions[k].Get();
        if (!slot)
        {
            continue;
        }
        // On a duplicate, emplace leaves the map as it was and returns the earlier entry, so the
        // message can name both indexes, such as 1 and 4. Uniqueness matters because SubmitResults
        // finds a placement by its slot's identifier, and two slots sharing one would compete for
        // the same row.
        const auto [it, inserted] = seen.emplace(slot->m_TrussID, k);
        if (!inserted)
        {
            throw std::invalid_argument("m_TrussPositions/" + std::to_string(it->second) +
                                        " and m_TrussPositions/" + std::to_string(k) +
                                        " share the slot identifier \"" + slot->m_TrussID +
                                        "\"; slot identifiers must be unique");
        }
    }
}

} // namespace

void TrussResult::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<TrussResult>("TrussResult");
    REFLECT_FIELD(type, m_PlacedTrussPieceControllers);
    REFLECT_FIELD(type, m_PlacedTrussPositions);
}

void Result::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<Result>("Result");
    REFLECT_FIELD(type, m_ExpectedID);
    REFLECT_FIELD(type, m_ExpectedPlacement);
    REFLECT_FIELD(type, m_ActualID);
    REFLECT_FIELD(type, m_ActualPlacement);
    REFLECT_FIELD(type, m_Placed);
}

void TrussPlacementController::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<TrussPlacementController>("TrussPlacementController").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TrussPieceController);
    REFLECT_FIELD(type, m_TrussPositions);
    REFLECT_FIELD(type, m_SelectedLocation);
    REFLECT_FIELD(type, m_SelectedTruss);
    REFLECT_FIELD(type, m_ExpectedResults);
    REFLECT_FIELD(type, m_PracticeModeComplete);
    REFLECT_FIELD(type, m_AssessmentModeComplete);
    REFLECT_FIELD(type, m_Placements);
    REFLECT_FIELD(type, m_UIResultRows);
    REFLECT_FIELD(type, m_OrderText);
    REFLECT_FIELD(type, m_TrussLocationScoreUpdate);
    REFLECT_FIELD(type, m_TrussOrderScoreUpdate);
    REFLECT_FIELD(type, m_IsPractice);
    REFLECT_FIELD(type, m_CheckCompleteNextFrame);
    REFLECT_FIELD(type, m_SelectedPieceIndex);
    REFLECT_OPERATION(type, TrussSelected);
    REFLECT_OPERATION(type, TrussPositionSelected);
    REFLECT_OPERATION(type, TrussCanBePlaced);
    REFLECT_OPERATION(type, TrussAttached);
    REFLECT_OPERATION(type, ActivatePositionButtons);
    REFLECT_OPERATION(type, DeactivateTrussPositionButtons);
    REFLECT_OPERATION(type, CheckComplete);
    REFLECT_OPERATION(type, GameComplete);
    REFLECT_OPERATION(type, SubmitResults);
    REFLECT_OPERATION(type, Undo);
    REFLECT_OPERATION(type, ResetAll);
    REFLECT_OPERATION(type, AddResults);
    REFLECT_OPERATION(type, ResetAssessment);
    // Attaches the checks above to the type; the first rule found broken throws
    // std::invalid_argument with the sizes or indexes concerned.
    type.Validate(&CheckPlacementController);
}
