/*
 * Builds the lesson that the tests play through, and drives it. Build() makes the whole tree under
 * an inactive root, links slots, rows and pieces to the controller, attaches the fixture's
 * counters and score lists to its hooks, and only then activates the root. After that Select() and
 * Choose() fire the selectors' hooks and run enough frames for a piece to fly, and OfferedSlots()
 * reads back which slots can be chosen. Build() appends to the fixture's lists without clearing
 * them, so call it once per test.
 */
#include "lesson/LessonFixture.h"

using namespace Platform;

namespace LessonTest
{

namespace
{
// The collider and the image go on the same object as the selector and are linked by hand, as a
// scene would do.
SelectionController* AddSelector(SceneObject* o)
{
    auto* selector = o->AddComponent<SelectionController>();
    selector->m_Collider = o->AddComponent<BoxCollider>();
    selector->m_BaseImage = o->AddComponent<Image>();
    return selector;
}
} // namespace

void LessonFixture::Build(int slotCount)
{
    std::vector<PieceSetup> setups;
    for (int k = 0; k < slotCount; ++k)
    {
        setups.push_back({"S" + std::to_string(k), {k}});
    }
    Build(slotCount, setups);
}

void LessonFixture::Build(int slotCount, const std::vector<PieceSetup>& pieceSetups)
{
    tick = world.Assets().Create<Sprite>("test.tick");
    cross = world.Assets().Create<Sprite>("test.cross");
    // Inactive until everything is linked: otherwise components would start with their references
    // still empty.
    SceneObject* root = MakeInactive("Lesson");
    holding = Make("Holding", root);
    holding->SetPosition({0, 1, 1});
    // Turned by 30 degrees, so that a test can tell whether a piece takes on the holding rotation
    // as well as the position.
    holding->SetRotation(FromEuler({0, 30, 0}));
    controller = Make("Controller", root)->AddComponent<TrussPlacementController>();
    controller->m_SelectedLocation = holding;
    for (int k = 0; k < slotCount; ++k)
    {
        SceneObject* o = Make("Slot " + std::to_string(k), root);
        o->SetPosition({static_cast<float>(k), 3, 5});
        auto* slot = o->AddComponent<TrussPosition>();
        slot->m_TrussID = "S" + std::to_string(k);
        slot->m_SelectionController = AddSelector(o);
        slot->m_DebugIDText = Make("Label", o)->AddComponent<Text>();
        slots.push_back(slot);
        controller->m_TrussPositions.push_back(slot);
        // The slot's own identifier is also the expected result at the same index, so slot k wants
        // the piece "Sk". Slots, expected results, order labels and rows all grow together here
        // and keep equal lengths.
        controller->m_ExpectedResults.push_back(slot->m_TrussID);
        controller->m_OrderText.push_back("#" + std::to_string(k + 1));

        SceneObject* r = Make("Row " + std::to_string(k), root);
        auto* row = r->AddComponent<UIResultRow>();
        row->m_ExpectedTrussText = Make("Expected", r)->AddComponent<Text>();
        row->m_YouPlacedText = Make("Placed", r)->AddComponent<Text>();
        row->m_PlacedOrderText = Make("PlacedOrder", r)->AddComponent<Text>();
        row->m_ExpectedOrderText = Make("ExpectedOrder", r)->AddComponent<Text>();
        row->m_TrussPlaceImage = Make("PlaceMark", r)->AddComponent<Image>();
        row->m_TrussOrderImage = Make("OrderMark", r)->AddComponent<Image>();
        row->m_TickSprite = tick;
        row->m_CrossSprite = cross;
        rows.push_back(row);
        controller->m_UIResultRows.push_back(row);
    }
    for (std::size_t i = 0; i < pieceSetups.size(); ++i)
    {
        const PieceSetup& setup = pieceSetups[i];
        SceneObject* o = Make("Piece " + setup.id, root);
        o->SetPosition({static_cast<float>(i), 0, 2});
        auto* body = o->AddComponent<TrussPiece>();
        body->m_TrussID = setup.id;
        // Differs from the identifier, so that a test can see which of the two strings ends up in
        // a row.
        body->m_ExpectedOrderStringTrussID = "order of " + setup.id;
        body->m_CorrectOptions = setup.correctOptions;
        body->m_AnimationCurve = AnimationCurve::Linear(0, 0, 1, 1);
        auto* piece = o->AddComponent<TrussPieceController>();
        piece->m_TrussPiece = body;
        piece->m_IsPractice = setup.practice;
        piece->m_PracticeIndex = setup.practiceIndex;
        piece->m_SelectionController = AddSelector(o);
        pieces.push_back(piece);
        controller->m_TrussPieceController.push_back(piece);
    }
    // Hooked up before the root is activated, so nothing the controller reports from its first
    // frame on is missed.
    controller->m_PracticeModeComplete.AddListener<&LessonFixture::OnPractice>(this);
    controller->m_AssessmentModeComplete.AddListener<&LessonFixture::OnAssessment>(this);
    controller->m_TrussLocationScoreUpdate.AddListener<&LessonFixture::OnLocation>(this);
    controller->m_TrussOrderScoreUpdate.AddListener<&LessonFixture::OnOrder>(this);
    root->SetActive(true);
    Step(1);
}

void LessonFixture::Select(TrussPieceController* piece, bool waitForArrival)
{
    piece->m_SelectionController->m_EventToTrigger.Invoke();
    if (waitForArrival)
    {
        // The frames must outlast the flight, whose curve ends at time 1; a longer curve in
        // Build() would need more of them. Pass false to examine a piece still in the air.
        Step(61);
    }
}

void LessonFixture::Choose(TrussPosition* slot, bool waitForArrival)
{
    slot->m_SelectionController->m_EventToTrigger.Invoke();
    if (waitForArrival)
    {
        Step(61);
    }
}

std::vector<bool> LessonFixture::OfferedSlots() const
{
    // Entry k belongs to slot k, so a test can compare the whole board with one list.
    std::vector<bool> offered;
    for (const TrussPosition* slot : slots)
    {
        offered.push_back(Offered(slot));
    }
    return offered;
}

} // namespace LessonTest
