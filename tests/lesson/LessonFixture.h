#pragma once
// A small lesson built in code: slots on a frame, pieces lying before it, a holding pose, a
// placement controller and one results row per slot. Selections are made by firing the
// selectors' hooks, as a completed dwell does.

#include <string>
#include <vector>

#include "lesson/PracticeHelper.h"
#include "lesson/TrussPlacementController.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

namespace LessonTest
{

class LessonFixture : public TestSupport::WorldFixture
{
protected:
    struct PieceSetup
    {
        std::string id;
        std::vector<std::int32_t> correctOptions;
        bool practice = false;
        std::int32_t practiceIndex = 0;
    };

    // Slots "S0".."Sn-1" (expected results in that order) and the given pieces.
    void Build(int slotCount, const std::vector<PieceSetup>& pieces);
    // Pieces "S0".."Sn-1", piece k right in slot k as the k-th placed.
    void Build(int slotCount);

    // The piece's selector fires; then the flight to the holding pose runs out.
    void Select(TrussPieceController* piece, bool waitForArrival = true);
    // The slot's selector fires; then the flight into the slot runs out.
    void Choose(TrussPosition* slot, bool waitForArrival = true);
    void Place(TrussPieceController* piece, TrussPosition* slot)
    {
        Select(piece);
        Choose(slot);
    }
    static bool Offered(const TrussPosition* slot) { return slot->m_SelectionController->m_Interactable; }
    std::vector<bool> OfferedSlots() const;

    void OnPractice() { ++practiceComplete; }
    void OnAssessment() { ++assessmentComplete; }
    void OnLocation(const std::string& s) { locationScores.push_back(s); }
    void OnOrder(const std::string& s) { orderScores.push_back(s); }

    Platform::Sprite* tick = nullptr;
    Platform::Sprite* cross = nullptr;
    Platform::SceneObject* holding = nullptr;
    TrussPlacementController* controller = nullptr;
    std::vector<TrussPosition*> slots;
    std::vector<TrussPieceController*> pieces;
    std::vector<UIResultRow*> rows;
    int practiceComplete = 0;
    int assessmentComplete = 0;
    std::vector<std::string> locationScores;
    std::vector<std::string> orderScores;
};

} // namespace LessonTest
