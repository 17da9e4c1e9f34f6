// The lesson as scene files: the invariants refused at load, the authored wiring of the
// shipped lesson.

#include <gtest/gtest.h>

#include "lesson/TrussPlacementController.h"
#include "lesson/UIResultsController.h"
#include "platform/app/Application.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// A scene of one placement controller with the given slot identifiers, `rows` results rows,
// the expected results and the order labels.
std::string ControllerScene(const std::vector<std::string>& slotIds, int rows,
                            const std::vector<std::string>& expected, int orderLabels)
{
    Json objects = Json::array();
    Json slots = Json::array();
    for (std::size_t k = 0; k < slotIds.size(); ++k)
    {
        // Object ids are numbered separately from the slot identifiers, so two slots may share the
        // identifier "A" and still be two objects that the controller can refer to.
        const std::string id = "slot" + std::to_string(k);
        // The additional pair of braces makes "components" an array holding one object, rather
        // than an object.
        objects.push_back(
            {{"id", id},
             {"components", {{{"type", "TrussPosition"}, {"fields", {{"m_TrussID", slotIds[k]}}}}}}});
        slots.push_back(id);
    }
    Json rowIds = Json::array();
    for (int r = 0; r < rows; ++r)
    {
        const std::string id = "row" + std::to_string(r);
        objects.push_back({{"id", id}, {"components", {{{"type", "UIResultRow"}}}}});
        rowIds.push_back(id);
    }
    Json labels = Json::array();
    for (int j = 0; j < orderLabels; ++j)
    {
        labels.push_back(std::to_string(j + 1));
    }
    // Must stay the last object: the case with too many placements finds the controller through
    // back().
    objects.push_back({{"id", "controller"},
                       {"components",
                        {{{"type", "TrussPlacementController"},
                          {"fields",
                           {{"m_TrussPositions", slots},
                            {"m_UIResultRows", rowIds},
                            {"m_ExpectedResults", expected},
                            {"m_OrderText", labels}}}}}}});
    return Json{{"objects", objects}}.dump();
}

class LessonSceneTest : public TestSupport::WorldFixture
{
};

TEST_F(LessonSceneTest, AControllerKeepingTheInvariantsLoads)
{
    // An empty error text means that the scene loaded.
    EXPECT_EQ(TestSupport::SceneLoadError(world, ControllerScene({"A", "B"}, 2, {"A", "B"}, 2)), "");
    // A controller with nothing to place is valid too, since all its counts agree at zero.
    EXPECT_EQ(TestSupport::SceneLoadError(world, ControllerScene({}, 0, {}, 0)), "");
}

TEST_F(LessonSceneTest, ScenesBreakingTheInvariantsAreRefusedWithAClearMessage)
{
    struct Case
    {
        const char* what;
        std::string scene;
        std::string message;
    };
    // Each scene breaks just one rule and keeps the others, so the message can only come from the
    // rule meant. With duplicates, for instance, three slots still have three rows, three results
    // and three labels. The message gives the places of both culprits, counted from 0.
    std::vector<Case> cases = {
        {"more rows than expected results", ControllerScene({"A", "B"}, 3, {"A", "B"}, 2),
         "m_ExpectedResults has 2 entries but m_UIResultRows has 3"},
        {"fewer rows than expected results", ControllerScene({"A", "B"}, 1, {"A", "B"}, 2),
         "m_ExpectedResults has 2 entries but m_UIResultRows has 1"},
        {"too few order labels", ControllerScene({"A", "B", "C"}, 3, {"A", "B", "C"}, 2),
         "m_OrderText has 2 labels but m_TrussPositions has 3 slots"},
        {"duplicate slot identifiers", ControllerScene({"A", "B", "A"}, 3, {"A", "B", "C"}, 3),
         "m_TrussPositions/0 and m_TrussPositions/2 share the slot identifier \"A\""},
    };
    // The helper has no parameter for placements, so a valid scene with one expected result is
    // parsed again and given two empty placements.
    Json tooManyPlacements = Json::parse(ControllerScene({"A"}, 1, {"A"}, 1));
    tooManyPlacements["objects"].back()["components"][0]["fields"]["m_Placements"] =
        Json::array({Json::object(), Json::object()});
    cases.push_back({"more placements than expected results", tooManyPlacements.dump(),
                     "m_Placements has more entries than m_ExpectedResults"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string error = TestSupport::SceneLoadError(world, c.scene, "bad.scene.json");
        // The message has to name the scene, the component type and the broken rule. The parts are
        // searched for separately, so the wording around them is free to change.
        EXPECT_NE(error.find("bad.scene.json"), std::string::npos) << error;
        EXPECT_NE(error.find("TrussPlacementController"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Loads the lesson's real content instead of a scene made in code, so these tests fail when an
// edit to the content breaks its wiring.
class ShippedLessonTest : public TestSupport::WorldFixture
{
protected:
    ShippedLessonTest()
    {
        // The assets go in before the scene, so that the scene's references to them can be
        // resolved as it loads.
        world.Assets().LoadFile(std::string(TRUSS_CONTENT_DIR) + "/assets/Lesson.assets.json");
        world.Assets().LoadFile(std::string(TRUSS_CONTENT_DIR) + "/assets/Art.assets.json");
        world.Assets().LoadFile(std::string(TRUSS_CONTENT_DIR) + "/assets/Media.assets.json");
        world.Assets().LoadFile(std::string(TRUSS_CONTENT_DIR) + "/assets/loops.assets.json");
        lesson = LoadSceneFile("Lesson", std::string(TRUSS_CONTENT_DIR) + "/scenes/Lesson.scene.json");
    }
    template <class T>
    T* Find(const std::string& name) const
    {
        // A missing scene, a missing object and a missing component all give null, so a test needs
        // only one check per pointer before using it.
        SceneObject* o = lesson ? lesson->FindObject(name) : nullptr;
        return o ? o->GetComponent<T>() : nullptr;
    }
    Scene* lesson = nullptr;
};

TEST_F(ShippedLessonTest, HasAMainCameraAndTheControllersOfPracticeAndAssessment)
{
    ASSERT_NE(lesson, nullptr);
    ASSERT_NE(Camera::GetMain(&world), nullptr);
    auto* practice = Find<TrussPlacementController>("Practice");
    auto* roof = Find<TrussPlacementController>("Roof");
    ASSERT_TRUE(practice && roof);
    // At least six, so that the roof can be extended without touching the test, whereas practice
    // is fixed at exactly two pieces, each marked as practice.
    EXPECT_GE(roof->m_TrussPositions.size(), 6u);
    EXPECT_GE(roof->m_TrussPieceController.size(), 6u);
    EXPECT_EQ(practice->m_TrussPieceController.size(), 2u);
    for (const auto& piece : practice->m_TrussPieceController)
    {
        EXPECT_TRUE(piece->m_IsPractice);
    }
    auto* board = Find<UIResultsController>("Results Board");
    ASSERT_NE(board, nullptr);
    EXPECT_GE(board->m_UIPages.size(), 2u);
}

TEST_F(ShippedLessonTest, PracticeCompletionOffersTheAssessmentAndAssessmentCompletionTheSubmitAndTheBoard)
{
    // Only GameComplete() is called from code. Everything that changes afterwards on other objects
    // does so through the hooks authored in the scene, which are what is being tested.
    ASSERT_NE(lesson, nullptr);
    auto* practice = Find<TrussPlacementController>("Practice");
    auto* roof = Find<TrussPlacementController>("Roof");
    auto* submit = Find<SelectionController>("Submit");
    auto* board = Find<UIResultsController>("Results Board");
    ASSERT_TRUE(practice && roof && submit && board);
    // The roof's pieces must start out locked, or finding them selectable later would prove
    // nothing.
    for (const auto& piece : roof->m_TrussPieceController)
    {
        EXPECT_FALSE(piece->m_SelectionController->m_Interactable);
    }
    // Practice is completed with true, and the roof further down with false, matching the two
    // kinds of completion.
    practice->GameComplete(true);
    for (const auto& piece : roof->m_TrussPieceController)
    {
        EXPECT_TRUE(piece->m_SelectionController->m_Interactable);
    }
    // Practice unlocks only the pieces. That submit and the board are still off here shows that it
    // is the roof's completion that brings them up.
    EXPECT_FALSE(submit->m_Interactable);
    EXPECT_FALSE(board->m_UIPages[0].m_UIResultRow[0]->GetObject().IsActiveSelf());
    roof->GameComplete(false);
    EXPECT_TRUE(submit->m_Interactable);
    EXPECT_TRUE(board->m_UIPages[0].m_UIResultRow[0]->GetObject().IsActiveSelf());
    // The board opens on its first page: the second page's row stays hidden and the forward arrow
    // leads to it.
    EXPECT_FALSE(board->m_UIPages[1].m_UIResultRow[0]->GetObject().IsActiveSelf());
    EXPECT_TRUE(board->m_ForwardArrow->IsActiveSelf());
}

TEST_F(ShippedLessonTest, TheScoreHooksFeedTheScoreLabels)
{
    ASSERT_NE(lesson, nullptr);
    auto* roof = Find<TrussPlacementController>("Roof");
    ASSERT_NE(roof, nullptr);
    // Nothing has been placed, so both scores are zero. The labels are never written here; their
    // text has to arrive through the score hooks.
    roof->SubmitResults();
    EXPECT_EQ(Find<Text>("Location Score")->GetText(), "0");
    EXPECT_EQ(Find<Text>("Order Score")->GetText(), "0");
}

} // namespace

namespace
{

TEST_F(ShippedLessonTest, TheFirstViewShowsTheVersion)
{
    auto* label = Find<Text>("Version Label");
    ASSERT_NE(label, nullptr);
    // Compared with the running application's version rather than a fixed text, so a new version
    // does not break the test.
    EXPECT_EQ(label->GetText(), "V:" + Application::GetVersion());
    // It stands in front of the trainee's starting view.
    const Camera* camera = Camera::GetMain(&world);
    ASSERT_NE(camera, nullptr);
    // The dot product is the distance along the viewing direction: a label 2 units ahead gives 2,
    // one behind the camera a negative number. It shows which side the label is on, not that it
    // lies within the field of view.
    EXPECT_GT(glm::dot(label->GetObject().GetPosition() - camera->GetPosition(), camera->GetForward()), 0.0f);
}

} // namespace
