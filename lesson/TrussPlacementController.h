#pragma once
// The placing cycle of the lesson: a piece selected by gaze flies to the holding pose, the slots
// that may take it are offered, the chosen slot receives it and the placement is recorded.
// Scores the placements against the expected layout and fills the results board on request.

#include <cstdint>
#include <string>
#include <vector>

#include "lesson/TrussPieceController.h"
#include "lesson/TrussPosition.h"
#include "lesson/UIResultRow.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"

// One placement: the piece and the slot it went into.
struct TrussResult
{
    static void Describe(Platform::TypeRegistry& registry);

    TrussResult() = default;
    TrussResult(TrussPieceController* placedTrussPieceControllers, TrussPosition* placedTrussPositions)
        : m_PlacedTrussPieceControllers(placedTrussPieceControllers),
          m_PlacedTrussPositions(placedTrussPositions)
    {
    }
    Platform::Ref<TrussPieceController> m_PlacedTrussPieceControllers;
    Platform::Ref<TrussPosition> m_PlacedTrussPositions;
};

// A record of the lesson's data that nothing fills or reads.
struct Result
{
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_ExpectedID;
    std::int32_t m_ExpectedPlacement = 0;
    std::string m_ActualID;
    std::int32_t m_ActualPlacement = 0;
    bool m_Placed = false;
};

class TrussPlacementController : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<TrussPieceController>> m_TrussPieceController; // every piece
    std::vector<Platform::Ref<TrussPosition>> m_TrussPositions;              // every slot
    Platform::Ref<Platform::SceneObject> m_SelectedLocation;                 // the holding pose
    Platform::Ref<TrussPieceController> m_SelectedTruss;                     // the piece held, or none
    std::vector<std::string> m_ExpectedResults; // entry i: the slot identifier shown in row i
    Platform::EventHook<> m_PracticeModeComplete;
    Platform::EventHook<> m_AssessmentModeComplete;
    std::vector<TrussResult> m_Placements; // in the order made; the index is the placement order
    std::vector<Platform::Ref<UIResultRow>> m_UIResultRows; // row i of the board
    std::vector<std::string> m_OrderText;                   // label of placement order j
    Platform::EventHook<const std::string&> m_TrussLocationScoreUpdate;
    Platform::EventHook<const std::string&> m_TrussOrderScoreUpdate;
    bool m_IsPractice = false; // mode of the piece selected last
    bool m_CheckCompleteNextFrame = false;
    std::int32_t m_SelectedPieceIndex = 0; // practice: the slot that accepts the held piece

    // --- The placing cycle -----------------------------------------------------------------
    // A piece has been selected: a different held piece goes home; this one flies to the holding pose.
    void TrussSelected(TrussPieceController* truss);
    // The held piece has reached the holding pose: offers every slot, or in practice the one slot.
    void TrussCanBePlaced();
    // A slot has been chosen: the held piece flies into it and the placement is recorded.
    void TrussPositionSelected(TrussPosition* trussPosition);
    // A flight of a placed piece has ended: every slot dimmed.
    void TrussAttached() { DeactivateTrussPositionButtons(); }

    void ActivatePositionButtons();
    void DeactivateTrussPositionButtons();
    // Every slot in use (true for no slots).
    bool CheckComplete() const;
    void GameComplete(bool isPractice);

    // --- Results and corrections -----------------------------------------------------------
    // Scores the placements, fills the rows that received one and sends both scores.
    void SubmitResults();
    // Takes back the last placement.
    void Undo();
    // Takes back every placement and sends every piece home.
    void ResetAll();
    void AddResults() {}
    void ResetAssessment();

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
};
