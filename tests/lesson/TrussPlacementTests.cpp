/*
 * Drives the truss-placing code one frame at a time through a shared fixture and checks what each
 * action leaves behind. A test builds its slots and pieces, then selects a piece, which flies to
 * the holding pose, and chooses a slot, which records the pair and starts a second flight. Flights
 * last one second, so 61 frames are enough to see one end. Passing false to Select or Choose
 * leaves those frames to the test, which can then look at the state in mid-flight. Later tests
 * build on finished placements to check undo, reset, scoring and the practice sequence.
 */
#include <gtest/gtest.h>

#include "lesson/LessonFixture.h"
#include "platform/scene/SceneObject.h"

using namespace Platform;
using LessonTest::LessonFixture;

namespace
{

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PlacementTest : public LessonFixture
{
};

// --- Pieces and slots ----------------------------------------------------------------------

TEST_F(PlacementTest, APieceSentHomeEndsExactlyAtItsOriginAfterOneSecondAndAnnouncesItOnce)
{
    Build(1);
    TrussPiece* body = pieces[0]->m_TrussPiece.Get();
    const Vec3 origin = body->GetObject().GetPosition();
    int completed = 0;
    // The handler is built from the address of this lambda, so it has to be a named local that is
    // still alive whenever the event fires.
    auto count = [&] { ++completed; };
    body->MoveCompleteEvent.AddListener(EventHook<>::Handler::Functor(&count));
    body->MoveToPosition({5, 5, 5}, FromEuler({0, 90, 0}));
    Step(61);
    EXPECT_EQ(completed, 1);
    // The listener has already counted the outward flight, so the homeward one must raise the
    // count from 1 to 2. At 59 frames the piece is still moving; by 61 it has landed and the count
    // has risen exactly once.
    body->ReturnToOrigin();
    Step(59);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(body->m_Moving);
    Step(2);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(body->m_Moving);
    // Compared without a tolerance: the last frame must land on the stored origin itself, not on
    // an interpolated value close to it. The rotation is allowed a small angle.
    EXPECT_EQ(body->GetObject().GetPosition(), origin);
    EXPECT_LT(AngleBetween(body->GetObject().GetRotation(), IdentityRotation()), 0.01f);
}

TEST_F(PlacementTest, AnOvershootingCurveNeverCarriesThePieceBeyondStartOrTarget)
{
    Build(1);
    TrussPiece* body = pieces[0]->m_TrussPiece.Get();
    // The curve first dips below 0, then peaks at 1.6 half-way before settling at 1. Used
    // unclamped on a flight from z = 0 to z = 10, it would carry the piece to negative z and then
    // to about 16, so the exact bounds of 0 and 10 hold only if the progress is clamped.
    body->m_AnimationCurve = AnimationCurve({{0, 0, -8, -8}, {0.5f, 1.6f, 0, 0}, {1, 1, 0, 0}});
    body->GetObject().SetPosition({0, 0, 0});
    body->MoveToPosition({0, 0, 10}, IdentityRotation());
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 61; ++i)
    {
        // Sampled after every single frame, because an excursion in the middle of the flight would
        // not show in the final position.
        Step(1);
        lowest = std::min(lowest, body->GetObject().GetPosition().z);
        highest = std::max(highest, body->GetObject().GetPosition().z);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 10.0f);
}

// Starting a flight during another replaces it: the new one begins where the piece is now, gets
// its full second, and the old one never reports an end.
TEST_F(PlacementTest, ASecondFlightHalfWayStartsAfreshAndOnlyItAnnouncesItsEnd)
{
    Build(1);
    TrussPiece* body = pieces[0]->m_TrussPiece.Get();
    int completed = 0;
    auto count = [&] { ++completed; };
    body->MoveCompleteEvent.AddListener(EventHook<>::Handler::Functor(&count));
    body->MoveToPosition({0, 0, 10}, IdentityRotation());
    Step(30);
    const Vec3 halfWay = body->GetObject().GetPosition();
    body->MoveToPosition({10, 0, 0}, IdentityRotation());
    EXPECT_EQ(body->m_StartPos, halfWay);
    // 30 + 45 = 75 frames after the first flight began but only 45 into the second, so a count of
    // 0 shows that the first was dropped. The next 16 frames bring the second to 61.
    Step(45);
    EXPECT_EQ(completed, 0); // the first flight would have ended by now
    Step(16);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(body->GetObject().GetPosition(), Vec3(10, 0, 0));
}

// Attaching both disables the selection controller and silences the event, so even a direct call
// to TrussSelected reaches no listener. CanBeSelected lifts that again.
TEST_F(PlacementTest, AnAttachedPieceAnnouncesNoSelection)
{
    Build(1);
    int selected = 0;
    auto count = [&](TrussPieceController*) { ++selected; };
    pieces[0]->TrussSelectedEvent.AddListener(EventHook<TrussPieceController*>::Handler::Functor(&count));
    pieces[0]->Attached();
    EXPECT_FALSE(pieces[0]->m_SelectionController->IsEnabled());
    pieces[0]->TrussSelected();
    EXPECT_EQ(selected, 0);
    pieces[0]->CanBeSelected();
    pieces[0]->TrussSelected();
    EXPECT_EQ(selected, 1);
}

// With no piece held, choosing a slot still marks it as used and disables its selection, but adds
// no placement. The event goes out before the flag is set, so a listener that reads m_InUse sees
// the state from before the choice.
TEST_F(PlacementTest, ASlotChosenWithNoPieceWaitingIsStillInUseAndItsListenersSawItFree)
{
    Build(2);
    std::vector<bool> seenInUse;
    auto look = [&](TrussPosition* s) { seenInUse.push_back(s->m_InUse); };
    slots[1]->PositionSelectedEvent.AddListener(EventHook<TrussPosition*>::Handler::Functor(&look));
    Choose(slots[1], false);
    EXPECT_EQ(seenInUse, std::vector<bool>{false});
    EXPECT_TRUE(slots[1]->m_InUse);
    EXPECT_FALSE(slots[1]->m_SelectionController->IsEnabled());
    EXPECT_TRUE(controller->m_Placements.empty());
    EXPECT_EQ(slots[1]->m_DebugIDText->GetText(), "S1");
}

// --- The placing cycle ---------------------------------------------------------------------

TEST_F(PlacementTest, SlotsStartDimmedAndAreOfferedOnlyOnceTheHeldPieceHasArrived)
{
    Build(3);
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, false));
    EXPECT_FLOAT_EQ(slots[0]->m_SelectionController->m_BaseImage->GetColour().a, 0.5f);
    Select(pieces[0], false);
    EXPECT_TRUE(log.Contains("Any piece selected"));
    EXPECT_EQ(controller->m_SelectedTruss.Get(), pieces[0]);
    // The selected piece is recorded at once, but the slots wait for its arrival: after 59 frames
    // none is offered, after 61 all three are.
    Step(59);
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, false));
    Step(2);
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, true));
    EXPECT_EQ(pieces[0]->GetObject().GetPosition(), holding->GetPosition());
}

// The pair is recorded, the piece attached and the hand emptied as soon as the slot is chosen;
// only the dimming of the remaining slots waits for the flight to end.
TEST_F(PlacementTest, APlacedPieceFliesIntoItsSlotAndTheSlotsDimWhenItArrives)
{
    Build(3);
    Select(pieces[0]);
    Choose(slots[2], false);
    ASSERT_EQ(controller->m_Placements.size(), 1u);
    EXPECT_EQ(controller->m_Placements[0].m_PlacedTrussPieceControllers.Get(), pieces[0]);
    EXPECT_EQ(controller->m_Placements[0].m_PlacedTrussPositions.Get(), slots[2]);
    EXPECT_TRUE(pieces[0]->m_Attached);
    EXPECT_FALSE(controller->m_SelectedTruss);
    Step(30);
    EXPECT_EQ(OfferedSlots(), (std::vector<bool>{true, true, false})); // still offered during the flight
    Step(31);
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, false));
    EXPECT_EQ(pieces[0]->GetObject().GetPosition(), slots[2]->GetObject().GetPosition());
}

// Only one piece is held at a time. Taking a second one starts the first on its way home and makes
// it selectable again, with its trigger cleared.
TEST_F(PlacementTest, SelectingAnotherPieceSendsTheHeldOneHome)
{
    Build(2);
    const Vec3 home = pieces[0]->GetObject().GetPosition();
    Select(pieces[0]);
    Select(pieces[1], false);
    EXPECT_EQ(controller->m_SelectedTruss.Get(), pieces[1]);
    Step(61);
    EXPECT_EQ(pieces[0]->GetObject().GetPosition(), home);
    EXPECT_TRUE(pieces[0]->m_SelectionController->IsEnabled());
    EXPECT_FALSE(pieces[0]->m_SelectionController->m_Triggered);
    // The first piece's homecoming does not offer the slots to it.
    EXPECT_EQ(pieces[0]->m_TrussPiece->MoveCompleteEvent.GetListenerCount(), 0u);
}

// The first piece has no practice flag and the second has one, with practice index 1. Because the
// second completes the set, the practice event fires and the assessment event does not.
TEST_F(PlacementTest, CompletionIsAnnouncedOnTheFrameAfterTheLastSlotThroughTheModeOfTheLastPiece)
{
    Build(2, {{"S0", {0}}, {"S1", {1}, true, 1}});
    Place(pieces[0], slots[0]);
    Select(pieces[1]);
    EXPECT_EQ(OfferedSlots(), (std::vector<bool>{false, true})); // practice: only its slot
    Choose(slots[1], false);
    // Choosing the last slot only sets a flag; the check runs in the next frame, long before the
    // piece lands, and clears the flag. The 120 further frames cover the landing and show that
    // nothing is announced again.
    EXPECT_TRUE(controller->m_CheckCompleteNextFrame);
    EXPECT_EQ(practiceComplete, 0);
    Step(1);
    EXPECT_EQ(practiceComplete, 1);
    EXPECT_EQ(assessmentComplete, 0);
    EXPECT_FALSE(controller->m_CheckCompleteNextFrame);
    Step(120);
    EXPECT_EQ(practiceComplete, 1);
}

// Two of three slots filled announce nothing in either mode. The third brings the assessment
// event, since these pieces are built without the practice flag.
TEST_F(PlacementTest, AnIncompleteFrameAnnouncesNothing)
{
    Build(3);
    Place(pieces[0], slots[0]);
    Place(pieces[1], slots[1]);
    EXPECT_EQ(assessmentComplete + practiceComplete, 0);
    Place(pieces[2], slots[2]);
    EXPECT_EQ(assessmentComplete, 1);
    EXPECT_TRUE(controller->CheckComplete());
}

// The last value in the piece's description is its practice index. With 2, only the third of the
// four free slots is offered, and the controller holds the same index.
TEST_F(PlacementTest, InPracticeOnlyTheSlotAtThePracticeIndexIsOffered)
{
    Build(4, {{"P", {0}, true, 2}});
    Select(pieces[0]);
    EXPECT_EQ(OfferedSlots(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(controller->m_SelectedPieceIndex, 2);
}

// --- Undo and reset ------------------------------------------------------------------------

TEST_F(PlacementTest, UndoTakesBackTheLastPlacementAndDimsTheFreedSlotWhenNothingIsHeld)
{
    Build(4);
    Place(pieces[0], slots[0]);
    Place(pieces[1], slots[1]);
    Place(pieces[2], slots[2]);
    int resets = 0;
    auto count = [&] { ++resets; };
    pieces[2]->ResetPieceEvent.AddListener(EventHook<>::Handler::Functor(&count));
    // Takes the newest pair off the end of the list, so pieces[1] becomes the last placement. The
    // piece's reset event fires once, and both piece and slot can be used again.
    controller->Undo();
    ASSERT_EQ(controller->m_Placements.size(), 2u);
    EXPECT_EQ(controller->m_Placements[1].m_PlacedTrussPieceControllers.Get(), pieces[1]);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(pieces[2]->m_Attached);
    EXPECT_TRUE(pieces[2]->m_SelectionController->IsEnabled());
    EXPECT_FALSE(slots[2]->m_InUse);
    // Enabled and offered are separate states: the freed slot can take part in selection again,
    // but stays dimmed because no piece is waiting for it.
    EXPECT_TRUE(slots[2]->m_SelectionController->IsEnabled());
    EXPECT_FALSE(Offered(slots[2]));
    EXPECT_FALSE(controller->m_CheckCompleteNextFrame);
    // The piece stays in the slot: flying home is left to the reset hook's listeners.
    EXPECT_EQ(pieces[2]->GetObject().GetPosition(), slots[2]->GetObject().GetPosition());
}

// The counterpart to undoing with empty hands: a piece is waiting at the holding pose, so the
// freed slot must be open to it at once.
TEST_F(PlacementTest, UndoWhileAPieceIsHeldLeavesTheFreedSlotOffered)
{
    Build(3);
    Place(pieces[0], slots[0]);
    Select(pieces[1]);
    controller->Undo();
    EXPECT_TRUE(Offered(slots[0]));
    EXPECT_TRUE(controller->m_Placements.empty());
}

// An empty placement list is a valid state for undo; it returns with the list still empty and the
// slots still dimmed.
TEST_F(PlacementTest, UndoWithNothingPlacedDoesNothing)
{
    Build(2);
    controller->Undo();
    EXPECT_TRUE(controller->m_Placements.empty());
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(2, false));
}

// Placing a piece leaves a listener on its move-complete event that dims the slots, and undo does
// not take it away. Any later flight of that piece, even one home, therefore dims them again.
TEST_F(PlacementTest, APlacedPieceKeepsDimmingTheSlotsAfterEveryLaterFlight)
{
    Build(3);
    Place(pieces[0], slots[0]);
    controller->Undo();
    // Started in the same frame as the flight of pieces[1], so both end together and the order in
    // which they are handled decides whether the slots end up dimmed or offered.
    pieces[0]->m_TrussPiece->ReturnToOrigin();
    Select(pieces[1]); // arrives at the holding pose; slots offered
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, true));
    // The first piece's homeward flight ended in the same frame and dimmed all slots before
    // the second one's arrival offered them; once it is home, another flight dims them again.
    pieces[0]->m_TrussPiece->ReturnToOrigin();
    Step(61);
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, false));
}

// Unlike a single undo, this also starts the pieces on their way home. The slots are offered
// straight after the call and dim once the placed pieces have landed.
TEST_F(PlacementTest, ResetAllTakesEverythingBackAndSendsThePiecesHome)
{
    Build(3);
    const Vec3 home = pieces[1]->GetObject().GetPosition();
    Place(pieces[0], slots[0]);
    Place(pieces[1], slots[1]);
    controller->ResetAll();
    EXPECT_TRUE(controller->m_Placements.empty());
    // Covers the third slot and piece too, which were never used, so the reset must cope with
    // untouched ones.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FALSE(slots[k]->m_InUse);
        EXPECT_FALSE(pieces[k]->m_Attached);
    }
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, true));
    Step(61);
    EXPECT_EQ(pieces[1]->GetObject().GetPosition(), home);
    EXPECT_EQ(OfferedSlots(), std::vector<bool>(3, false)); // the placed pieces' listeners dimmed them
}

TEST_F(PlacementTest, TheUnsettledOperationsOnlyLog)
{
    Build(1);
    controller->AddResults();
    controller->ResetAssessment();
    EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"TODO reset assessment"});
}

// --- Scoring -------------------------------------------------------------------------------

TEST_F(PlacementTest, SubmittingNothingWritesNoRowAndSendsZeroScores)
{
    Build(2);
    // A marker text: it survives only if submitting without placements leaves the row alone
    // instead of clearing it.
    rows[0]->m_YouPlacedText->SetText("before");
    controller->SubmitResults();
    EXPECT_EQ(locationScores, std::vector<std::string>{"0"});
    EXPECT_EQ(orderScores, std::vector<std::string>{"0"});
    EXPECT_EQ(rows[0]->m_YouPlacedText->GetText(), "before");
}

// Each row belongs to a slot. Its location mark compares the slot's name with the placed piece's
// name. Its order mark looks up the zero-based position of the placement in that piece's own
// options, while the text shows it counted from 1. S1 went in third, so its row shows #3, and
// position 2 is not in {1}: a cross.
TEST_F(PlacementTest, ScoringComparesSlotsWithPiecesAndOrdersWithTheirOptions)
{
    // Four slots; pieces placed in this order: S0 -> S0 (right, first), S2 -> S1 (wrong slot,
    // second: its options allow 1), S1 -> S2 (wrong slot, third: options 1 only), S3 -> S3 (right,
    // fourth: options 0 and 2 only).
    Build(4, {{"S0", {0}}, {"S1", {1}}, {"S2", {1}}, {"S3", {0, 2}}});
    Place(pieces[0], slots[0]);
    Place(pieces[2], slots[1]);
    Place(pieces[1], slots[2]);
    Place(pieces[3], slots[3]);
    controller->SubmitResults();

    struct RowCase
    {
        std::string expected, placed, placedOrder, expectedOrder;
        Sprite* place;
        Sprite* order;
    };
    const std::vector<RowCase> cases = {
        {"Truss: S0", "S0", "#1", "order of S0", tick, tick},
        {"Truss: S1", "S2", "#2", "order of S2", cross, tick},
        {"Truss: S2", "S1", "#3", "order of S1", cross, cross},
        {"Truss: S3", "S3", "#4", "order of S3", tick, cross},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i]->m_ExpectedTrussText->GetText(), cases[i].expected);
        EXPECT_EQ(rows[i]->m_YouPlacedText->GetText(), cases[i].placed);
        EXPECT_EQ(rows[i]->m_PlacedOrderText->GetText(), cases[i].placedOrder);
        EXPECT_EQ(rows[i]->m_ExpectedOrderText->GetText(), cases[i].expectedOrder);
        EXPECT_EQ(rows[i]->m_TrussPlaceImage->GetSprite(), cases[i].place);
        EXPECT_EQ(rows[i]->m_TrussOrderImage->GetSprite(), cases[i].order);
    }
    // Rows 0 and 3 have the right piece and rows 0 and 1 an allowed order, so both totals are 2,
    // though for different rows.
    EXPECT_EQ(locationScores, std::vector<std::string>{"2"});
    EXPECT_EQ(orderScores, std::vector<std::string>{"2"});

    // Scores are worked out afresh from the list, not added to an earlier total, and submitting
    // does not use up the placements.
    controller->SubmitResults(); // the same again; nothing changes
    EXPECT_EQ(locationScores, (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(orderScores, (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(controller->m_Placements.size(), 4u);
}

// A submission writes only the rows of slots that hold a piece now. After the undo the score drops
// to 1, yet row 1 still shows the text of the first submission, and row 2 has never been written.
TEST_F(PlacementTest, RowsWhoseSlotGotNoPlacementKeepWhatTheyShowed)
{
    Build(3);
    Place(pieces[0], slots[0]);
    Place(pieces[1], slots[1]);
    controller->SubmitResults();
    controller->Undo();
    controller->SubmitResults();
    EXPECT_EQ(rows[0]->m_YouPlacedText->GetText(), "S0");
    EXPECT_EQ(rows[1]->m_YouPlacedText->GetText(), "S1"); // from the first submission
    EXPECT_EQ(rows[2]->m_YouPlacedText->GetText(), "");
    EXPECT_EQ(rows[2]->m_TrussPlaceImage->GetSprite(), nullptr);
    EXPECT_EQ(locationScores, (std::vector<std::string>{"2", "1"}));
}

// The order comes from when a piece was placed, not from its slot number: pieces[1] goes first and
// matches option 0, pieces[0] goes second and matches option 1. Both count, although the third
// slot is empty.
TEST_F(PlacementTest, SubmissionNeedsNoCompletenessAndThePlacementOrderIsThePositionInTheList)
{
    Build(3, {{"S0", {1}}, {"S1", {0}}, {"S2", {2}}});
    Place(pieces[1], slots[1]);
    Place(pieces[0], slots[0]);
    controller->SubmitResults();
    EXPECT_EQ(rows[0]->m_PlacedOrderText->GetText(), "#2");
    EXPECT_EQ(rows[1]->m_PlacedOrderText->GetText(), "#1");
    EXPECT_EQ(orderScores, std::vector<std::string>{"2"});
    EXPECT_EQ(locationScores, std::vector<std::string>{"2"});
}

// --- Practice helper -----------------------------------------------------------------------

TEST_F(PlacementTest, ThePracticeHelperLeadsThroughThePiecesInOrder)
{
    Build(3, {{"P0", {0}, true, 0}, {"P1", {1}, true, 1}, {"P2", {2}, true, 2}});
    PracticeHelper* helper = Make("Helper")->AddComponent<PracticeHelper>();
    // The order of this list is the order in which the helper unlocks the pieces.
    helper->m_TrussPieceControllerPracticeButtons = {pieces[0], pieces[1], pieces[2]};
    auto interactable = [&]
    {
        std::vector<bool> v;
        for (auto* p : pieces)
        {
            v.push_back(p->m_SelectionController->m_Interactable);
        }
        return v;
    };
    helper->Reset();
    EXPECT_EQ(interactable(), (std::vector<bool>{true, false, false}));
    // Selecting a piece locks it and unlocks its successor in the list. The last piece has no
    // successor and null is not in the list, so both leave the flags as they were.
    helper->PieceSelected(pieces[0]);
    EXPECT_EQ(interactable(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(log.Contains("Practice PieceSelected"));
    helper->PieceSelected(pieces[2]); // the last one changes nothing
    EXPECT_EQ(interactable(), (std::vector<bool>{false, true, false}));
    helper->PieceSelected(pieces[1]);
    EXPECT_EQ(interactable(), (std::vector<bool>{false, false, true}));
    helper->PieceSelected(nullptr);
    EXPECT_EQ(interactable(), (std::vector<bool>{false, false, true}));
}

} // namespace
