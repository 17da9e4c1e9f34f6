/*
 * Checks how possessors move the real cameras that a manager keeps by layer. A test builds the
 * real cameras first, then a manager holding them as entries, then possessors, each with a camera
 * of its own that serves as a marker. Possessing a layer copies the marker's position to the
 * layer's real cameras and records the marker as their current camera. The static CameraManager
 * calls go through one shared instance, so a manager has to be awake before they are used.
 * Possessors act on their first frame, so tests run a Step before looking at the result.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "framework/camera/CameraManager.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using Corvane::CameraLayer;
using Corvane::CameraLayerNames;
using Corvane::CameraManager;
using Corvane::CameraPossessionType;
using Corvane::CameraPossessor;
using PlatformTests::Near;
using PlatformTests::SameRotation;

namespace
{

class CameraManagerTest : public TestSupport::WorldFixture
{
protected:
    Camera* RealCamera(const char* name, Vec3 position, Vec3 euler = Vec3(0.0f))
    {
        SceneObject* o = Make(name);
        o->SetPosition(position);
        o->SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }
    // A manager with the given entries, created with them in place.
    CameraManager* Manager(std::vector<CameraLayer> layers)
    {
        // The object stays inactive until the list is moved in, so the manager never wakes with an
        // empty list it was not meant to have.
        SceneObject* o = MakeInactive("Cameras");
        auto* manager = o->AddComponent<CameraManager>();
        manager->m_CameraLayers = std::move(layers);
        o->SetActive(true);
        return manager;
    }
    CameraPossessor* Possessor(const char* name, Vec3 position, CameraLayerNames layer,
                               CameraPossessionType type)
    {
        // The camera and the possessor sit on the same object, which is where the possessor looks
        // for its camera. Layer and type are set before the object wakes, because the first frame
        // acts on them.
        SceneObject* o = MakeInactive(name);
        o->SetPosition(position);
        o->AddComponent<Camera>();
        auto* possessor = o->AddComponent<CameraPossessor>();
        possessor->m_Layer = layer;
        possessor->m_PossessionType = type;
        o->SetActive(true);
        return possessor;
    }
};

TEST_F(CameraManagerTest, LastEntryOfALayerAnswersAndEveryEntryIsPossessed)
{
    Camera* back = RealCamera("Back", {0.0f, 0.0f, 0.0f});
    Camera* frontA = RealCamera("FrontA", {1.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f});
    Camera* frontB = RealCamera("FrontB", {2.0f, 0.0f, 0.0f});
    // Foreground appears twice on purpose: a lookup can return just one camera, while a possession
    // has to reach both.
    Manager({{CameraLayerNames::Background, back, nullptr},
             {CameraLayerNames::Foreground, frontA, nullptr},
             {CameraLayerNames::Foreground, frontB, nullptr}});
    EXPECT_EQ(CameraManager::GetCamera(CameraLayerNames::Foreground), frontB);
    EXPECT_EQ(CameraManager::GetCamera(CameraLayerNames::Background), back);
    // A layer without an entry gives null; it is not an error as long as a manager exists.
    EXPECT_EQ(CameraManager::GetCamera(CameraLayerNames::Fade), nullptr);

    SceneObject* marker = Make("Marker");
    marker->SetPosition({0.0f, 1.6f, -2.0f});
    marker->SetEulerAngles({30.0f, 0.0f, 0.0f});
    Camera* c = marker->AddComponent<Camera>();
    // Takes effect at once, without a frame in between. Both Foreground cameras jump to the marker
    // and the Background one stays at the origin.
    CameraManager::PossessCamera(CameraLayerNames::Foreground, c);
    EXPECT_TRUE(Near(frontA->GetObject().GetPosition(), {0.0f, 1.6f, -2.0f}));
    EXPECT_TRUE(Near(frontB->GetObject().GetPosition(), {0.0f, 1.6f, -2.0f}));
    EXPECT_TRUE(Near(back->GetObject().GetPosition(), {0.0f, 0.0f, 0.0f}));
    // Possessing moves; it never turns.
    EXPECT_TRUE(SameRotation(frontA->GetObject().GetRotation(), FromEuler({0.0f, 90.0f, 0.0f})));
    // The marker is pitched by 30 degrees, so an unturned FrontB shows that its rotation was not
    // copied.
    EXPECT_TRUE(SameRotation(frontB->GetObject().GetRotation(), IdentityRotation()));
    // The real camera is what GetCamera gives, never the possessor.
    EXPECT_EQ(CameraManager::GetCamera(CameraLayerNames::Foreground), frontB);
    // Each entry of the layer remembers the possessor, not just the one GetCamera answers with;
    // entries of other layers stay null.
    for (const CameraLayer& layer : CameraManager::GetInstance()->m_CameraLayers)
    {
        EXPECT_EQ(layer.m_CurrentCamera.Get(), layer.m_Layer == CameraLayerNames::Foreground ? c : nullptr);
    }
}

TEST_F(CameraManagerTest, PossessorsDisableTheirCameraOnTheirFirstFrameAndTheLastOneWins)
{
    Camera* middle = RealCamera("Middle", {0.0f, 0.0f, 0.0f});
    Manager({{CameraLayerNames::Middleground, middle, nullptr}});
    // Both possessors want the same layer, but only the AutoPossess one takes it by itself. The
    // other has to be told.
    CameraPossessor* automatic = Possessor("Auto", {0.0f, 1.6f, -2.0f}, CameraLayerNames::Middleground,
                                           CameraPossessionType::AutoPossess);
    CameraPossessor* waiting = Possessor("Wait", {5.0f, 0.0f, 0.0f}, CameraLayerNames::Middleground,
                                         CameraPossessionType::WaitForPossession);
    EXPECT_TRUE(automatic->GetCamera()->IsEnabled()); // nothing before the first frame
    // The first frame switches off both markers' own cameras, whatever their type, and leaves the
    // real camera on as the one that renders.
    Step();
    EXPECT_FALSE(automatic->GetCamera()->IsEnabled());
    EXPECT_FALSE(waiting->GetCamera()->IsEnabled());
    EXPECT_TRUE(middle->IsEnabled());
    EXPECT_TRUE(Near(middle->GetObject().GetPosition(), {0.0f, 1.6f, -2.0f}));
    // A reference into the manager's list, so the later check sees the new value. It holds only
    // while the list is not resized.
    const CameraLayer& layer = CameraManager::GetInstance()->m_CameraLayers.front();
    EXPECT_EQ(layer.m_CurrentCamera.Get(), automatic->GetCamera());

    // Possession works although the possessor's own camera is now disabled, since only its
    // position is needed. It replaces the automatic one without any release step.
    waiting->PossessCamera();
    EXPECT_TRUE(Near(middle->GetObject().GetPosition(), {5.0f, 0.0f, 0.0f}));
    EXPECT_EQ(layer.m_CurrentCamera.Get(), waiting->GetCamera());
}

TEST_F(CameraManagerTest, PossessorFindsItsCameraAgainWhenTheKeptOneIsGone)
{
    // An empty manager is enough here: the possessor waits, so no layer is taken.
    Manager({});
    CameraPossessor* p =
        Possessor("P", {0.0f, 0.0f, 0.0f}, CameraLayerNames::Fade, CameraPossessionType::WaitForPossession);
    Camera* first = p->GetCamera();
    // The possessor has already handed out this camera, so it must notice that the kept one is
    // gone and search its object again. After the Step the second camera is the only one left to
    // find.
    world.Destroy(first);
    Camera* second = p->GetObject().AddComponent<Camera>();
    Step();
    EXPECT_EQ(p->GetCamera(), second);
}

TEST_F(CameraManagerTest, CallsBeforeAnyManagerFailClearly)
{
    // With no manager both calls throw, which keeps this case apart from the null that GetCamera
    // returns for a layer without an entry.
    EXPECT_THROW(CameraManager::GetCamera(CameraLayerNames::Background), std::logic_error);
    EXPECT_THROW(CameraManager::PossessCamera(CameraLayerNames::Background, nullptr), std::logic_error);
}

TEST_F(CameraManagerTest, SceneFileWiresLayersAndPossessors)
{
    // The layer is written by its enum name, and "real" is an object id that has to resolve to the
    // Camera component on that object. The possessor gives no possession type, so the test also
    // relies on AutoPossess being the default.
    Scene* cameras = LoadSceneText("Cameras", R"({"objects": [
      {"id": "real", "components": [{"type": "Camera"}]},
      {"id": "manager", "components": [{"type": "Corvane::CameraManager", "fields": {
        "m_CameraLayers": [{"m_Layer": "Fade", "m_Camera": "real"}]}}]},
      {"id": "marker", "position": [3, 2, 1], "components": [
        {"type": "Camera"},
        {"type": "Corvane::CameraPossessor", "fields": {"m_Layer": "Fade"}}]},
      {"id": "target", "position": [1, 2, 3], "scale": [2, 2, 2],
       "components": [{"type": "Corvane::CameraTarget"}]}
    ]})");
    // Loading alone moves nothing; the marker takes the Fade layer on this first frame and brings
    // the real camera to (3, 2, 1).
    Step();
    Camera* real = CameraManager::GetCamera(CameraLayerNames::Fade);
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(Near(real->GetObject().GetPosition(), {3.0f, 2.0f, 1.0f}));

    const auto* target = cameras->FindObject("target")->GetComponent<Corvane::CameraTarget>();
    ASSERT_NE(target, nullptr);
    // The file sets neither field, so these are the component's defaults.
    EXPECT_FLOAT_EQ(target->m_OrthographicSize, 5.4f);
    EXPECT_TRUE(target->m_IsOrthographic);
    // Position and scale come from the target's own object, not from fields of the component.
    const Corvane::CameraInfo info = target->GetCameraInfo();
    EXPECT_TRUE(Near(info.m_Position, {1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(Near(info.m_Scale, {2.0f, 2.0f, 2.0f}));
}

} // namespace
