/*
 * Exercises the static helpers of CorvaneLibrary against a live world: objects built from type
 * lists, hierarchy walks, interface pieces, sprites, animation, cameras, input and scene loading.
 * The fixture registers a probe component and marks its fields, so that the first test can watch
 * automatic assignment. Destruction waits for the end of the frame, so tests keep Ref handles and
 * call Step before checking what is gone. Some helpers take arguments they do not apply, and the
 * tests hold them to that.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/library/CorvaneLibrary.h"
#include "platform/app/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"

using namespace Platform;
using L = CorvaneLibrary;

namespace
{

// A component whose fields are filled by automatic assignment.
class AssignProbe final : public SceneComponent
{
public:
    Ref<BoxCollider> m_OwnBox;       // "Self"
    Ref<SphereCollider> m_FarSphere; // "Far"
    Ref<SphereCollider> m_Missing;   // "Nowhere": stays as it is
};

class LibrarySceneTest : public TestSupport::WorldFixture
{
protected:
    LibrarySceneTest()
    {
        // GoogleTest builds the fixture anew for each test while the registry is shared, so this
        // registration and the markers below are repeated and have to tolerate it.
        TypeRegistry::Get().Component<AssignProbe>("LibraryAssignProbe").Base<SceneComponent>();
        Corvane::AutoAssignFields::Mark<&AssignProbe::m_OwnBox>("m_OwnBox", AutoAssign("Self"));
        // Far gets a box of its own in the first test, so if this marker won, m_OwnBox would point
        // to that box.
        Corvane::AutoAssignFields::Mark<&AssignProbe::m_OwnBox>("m_OwnBox", AutoAssign("Far")); // ignored
        Corvane::AutoAssignFields::Mark<&AssignProbe::m_FarSphere>("m_FarSphere", AutoAssign("Far"));
        Corvane::AutoAssignFields::Mark<&AssignProbe::m_Missing>("m_Missing", AutoAssign("Nowhere"));
    }
    static const TypeInfo* TypeOf(const char* name) { return TypeRegistry::Get().Find(name); }
};

TEST_F(LibrarySceneTest, ObjectsWithComponentsAreAutoAssignedFromSelfAndByName)
{
    SceneObject* far = Make("Far");
    far->AddComponent<BoxCollider>(); // not the probe's own box
    auto* farSphere = far->AddComponent<SphereCollider>();

    // The types are looked up by registered name; the probe can be found because the fixture
    // registered it.
    SceneObject* made = L::CreateSceneObjectWithComponents(
        "Made", {1.0f, 2.0f, 3.0f}, {TypeOf("BoxCollider"), TypeOf("LibraryAssignProbe")});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "Made");
    EXPECT_EQ(made->GetPosition(), Vec3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(made->GetAllComponents().size(), 2u);
    auto* probe = made->GetComponent<AssignProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_OwnBox.Get(), made->GetComponent<BoxCollider>()); // the first marker counts
    EXPECT_EQ(probe->m_FarSphere.Get(), farSphere);
    // No object is called "Nowhere", so the field is left unassigned and creation still succeeds.
    EXPECT_FALSE(probe->m_Missing.IsAssigned());

    // A bad type list makes nothing.
    const std::size_t roots = scene->GetRootCount();
    // BoxCollider is valid and Sprite is not a component. The unchanged root count below shows
    // that a bad entry late in the list leaves no half-built object behind.
    EXPECT_THROW(
        L::CreateSceneObjectWithComponents("Bad", Vec3(0.0f), {TypeOf("BoxCollider"), TypeOf("Sprite")}),
        std::invalid_argument);
    EXPECT_THROW(L::CreateSceneObjectWithComponents("Bad", Vec3(0.0f), {nullptr}), std::invalid_argument);
    EXPECT_EQ(scene->GetRootCount(), roots);

    // The probe comes before the box it needs, so assignment has to wait until all the components
    // have been added.
    SceneObject* child = L::AttachNewChildWithComponents(
        "Child", *made, {0.0f, 1.0f, 0.0f}, {TypeOf("LibraryAssignProbe"), TypeOf("BoxCollider")});
    EXPECT_EQ(child->GetParent(), made);
    // The given position is relative to the parent: (1, 2, 3) plus (0, 1, 0) gives (1, 3, 3).
    EXPECT_EQ(child->GetPosition(), Vec3(1.0f, 3.0f, 3.0f));
    EXPECT_EQ(child->GetComponent<AssignProbe>()->m_OwnBox.Get(), child->GetComponent<BoxCollider>());

    EXPECT_EQ(L::EnsureHasComponent(nullptr, *TypeOf("BoxCollider")), nullptr);
    EXPECT_EQ(L::EnsureHasComponent(made, *TypeOf("BoxCollider")), made->GetComponent<BoxCollider>());
    // A derived component satisfies a request for its base type: the box counts as a Collider, so
    // nothing is added.
    EXPECT_EQ(L::EnsureHasComponent(made, *TypeOf("Collider")), made->GetComponent<BoxCollider>());
    // made has no sphere yet, so this call adds one; the template form below then finds that same
    // component.
    SceneComponent* added = L::EnsureHasComponent(made, *TypeOf("SphereCollider"));
    EXPECT_EQ(added, made->GetComponent<SphereCollider>());
    EXPECT_EQ(L::EnsureHasComponent<SphereCollider>(made), added);
}

TEST_F(LibrarySceneTest, HierarchyPathsWalksAndTaggedDeletion)
{
    SceneObject* root = Make("R");
    // The tree is R with children C and D, and O below C.
    SceneObject* c = L::AttachNewChild("C", *root, {0.0f, 0.0f, 1.0f});
    SceneObject* o = L::AttachNewChild("O", *c, Vec3(0.0f));
    SceneObject* d = L::AttachNewChild("D", *root, Vec3(0.0f));
    EXPECT_EQ(L::GetObjectHierarchyPath(*root), "R/");
    EXPECT_EQ(L::GetObjectHierarchyPath(*o), "R/C/O/");

    std::vector<std::string> visited;
    L::PerformActionOnChildren(*root, true, [&](SceneObject& s) { visited.push_back(s.GetName()); });
    // Depth first: O is visited right after its parent C and before C's sibling D. Without
    // recursion only the direct children C and D are visited.
    EXPECT_EQ(visited, (std::vector<std::string>{"C", "O", "D"}));
    visited.clear();
    L::PerformActionOnChildren(*root, false, [&](SceneObject& s) { visited.push_back(s.GetName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"C", "D"}));
    L::PerformActionOnChildren(*root, true, nullptr); // no action: nothing happens

    // Tagged objects anywhere below go at the end of the frame; objects of other tags stay.
    o->SetTag("Temp");
    d->SetTag("Temp");
    SceneObject* editorOnly = L::AttachNewChild("E", *c, Vec3(0.0f));
    editorOnly->SetTag("EditorOnly");
    // A Ref turns false once its object is destroyed, so it can be asked after the deletion, when
    // the raw pointers must no longer be used.
    Ref<SceneObject> oRef(o), dRef(d), cRef(c), eRef(editorOnly);
    L::DeleteAllChildrenWithTag(*root, "Temp");
    // Still alive: the deletion is only scheduled until the Step below.
    EXPECT_TRUE(oRef);
    Step();
    EXPECT_FALSE(oRef);
    EXPECT_FALSE(dRef);
    EXPECT_TRUE(cRef);
    // E lies below the same root but has another tag; it goes with the editor-only call that
    // follows.
    EXPECT_TRUE(eRef);
    L::DeleteAllEditorOnlyChildren(*root);
    Step();
    EXPECT_FALSE(eRef);
    EXPECT_TRUE(cRef);

    SceneObject* copy = L::InstantiateObject(*c, root);
    EXPECT_EQ(copy->GetParent(), root);
    // The copy keeps the local position of C, (0, 0, 1), under the parent it is given.
    EXPECT_EQ(copy->GetLocalPosition(), Vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(LibrarySceneTest, ComponentArraysDestroyTheirObjects)
{
    SceneObject* a = Make("A");
    SceneObject* b = Make("B");
    // The null entry is there on purpose: the helpers have to carry it along and pass over it.
    std::vector<Ref<BoxCollider>> boxes{a->AddComponent<BoxCollider>(), nullptr};
    boxes = L::AddToComponentArray(b->AddComponent<BoxCollider>(), boxes);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(L::ArrayContains(boxes, Ref<BoxCollider>(b->GetComponent<BoxCollider>())));

    // Index 2 is the box of B. The true asks for the component itself to be destroyed, not just
    // dropped from the array, which leaves the box of A and the null.
    std::vector<Ref<BoxCollider>> fewer = L::RemoveFromComponentArray(2, true, boxes);
    EXPECT_EQ(fewer.size(), 2u);
    Step();
    EXPECT_EQ(b->GetComponent<BoxCollider>(), nullptr); // removed and destroyed
    // Entry 1 is the null one; with false the entry is dropped and nothing is destroyed.
    EXPECT_EQ(L::RemoveFromComponentArray(1, false, fewer).size(), 1u);

    Ref<SceneObject> aRef(a), bRef(b);
    // The array holds a component, yet its whole object A is destroyed. B survives because its box
    // is no longer in the array.
    L::DestroyArraySceneObjects(fewer);
    // Null stands for having no array. The element type is spelled out because nullptr gives
    // nothing to deduce it from.
    L::DestroyArraySceneObjects<Ref<BoxCollider>>(nullptr);
    // Elements that are neither objects nor components are accepted and ignored.
    const std::vector<int> numbers{1, 2};
    L::DestroyArraySceneObjects(numbers);
    Step();
    EXPECT_FALSE(aRef);
    EXPECT_TRUE(bRef);
}

TEST_F(LibrarySceneTest, UserInterfacePieces)
{
    auto* sprite = world.Assets().Create<Sprite>("up");
    auto* pressed = world.Assets().Create<Sprite>("down");
    SceneObject* object = Make("Button");
    Button* button = L::AttachButtonComponentNoTransition(*object, {40.0f, 20.0f}, sprite, ImageType::Sliced,
                                                          Colour{1.0f, 0.0f, 0.0f, 1.0f});
    auto* image = object->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(button->m_Transition, ButtonTransition::None);
    // The button needs the Image on its own object as its target; the helper creates that Image
    // and links the two.
    EXPECT_EQ(button->m_TargetGraphic.Get(), image);
    EXPECT_EQ(image->GetSprite(), sprite);
    EXPECT_EQ(image->m_Type, ImageType::Sliced);
    EXPECT_EQ(image->GetColour(), Colour{}); // the colour argument is not applied
    EXPECT_EQ(object->GetComponent<RectTransform>()->m_SizeDelta, Vec2(40.0f, 20.0f));

    SceneObject* twoState = Make("TwoState");
    // The normal sprite goes to the Image and the pressed one to the button's swap state; the
    // highlighted slot stays empty.
    Button* swap = L::AttachButtonComponentTwoStateTransition(*twoState, {10.0f, 10.0f}, sprite, pressed,
                                                              ImageType::Simple, {});
    EXPECT_EQ(swap->m_Transition, ButtonTransition::SpriteSwap);
    EXPECT_EQ(swap->m_SpriteState.m_PressedSprite.Get(), pressed);
    EXPECT_FALSE(swap->m_SpriteState.m_HighlightedSprite.IsAssigned());
    EXPECT_EQ(twoState->GetComponent<Image>()->GetSprite(), sprite);

    auto* font = world.Assets().Create<Font>("font");
    Text* text = L::AttachTextComponent(*Make("Label"), "Hi", font, {0.0f, 0.0f, 1.0f, 1.0f}, 24,
                                        {200.0f, 30.0f}, TextAnchor::MiddleCenter);
    EXPECT_EQ(text->GetText(), "Hi");
    EXPECT_EQ(text->m_Font.Get(), font);
    EXPECT_EQ(text->m_Colour, (Colour{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(text->m_FontSize, 24.0f);
    EXPECT_EQ(text->m_Alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(text->GetObject().GetComponent<RectTransform>()->m_SizeDelta, Vec2(200.0f, 30.0f));

    // After the alpha come the interactable flag and the raycast flag, in that order; they differ
    // here so that a swap would show.
    CanvasGroup* group = L::AttachCanvasGroupComponent(*Make("Group"), 0.5f, false, true);
    EXPECT_EQ(group->m_Alpha, 0.5f);
    EXPECT_FALSE(group->m_Interactable);
    EXPECT_TRUE(group->m_BlocksRaycasts);
    L::EnableCanvasGroup(*group, 1.0f);
    EXPECT_TRUE(group->m_Interactable && group->m_BlocksRaycasts && group->m_Alpha == 1.0f);
    // Disabling clears both flags but takes the alpha as given, so a disabled group can stay
    // partly visible at 0.25.
    L::DisableCanvasGroup(*group, 0.25f);
    EXPECT_TRUE(!group->m_Interactable && !group->m_BlocksRaycasts && group->m_Alpha == 0.25f);

    SceneObject* holder = Make("Holder");
    // Makes two children of the holder, the canvas and the event system, and returns the canvas.
    SceneObject* canvasObject = L::CreatePersistentCanvas(*holder, CanvasRenderMode::ScreenSpaceCamera, 7);
    // An ASSERT, since the checks below ask for children 0 and 1.
    ASSERT_EQ(holder->GetChildCount(), 2u);
    EXPECT_EQ(holder->GetChild(0)->GetName(), "PersistentCanvas");
    EXPECT_EQ(canvasObject, holder->GetChild(0));
    EXPECT_EQ(canvasObject->GetLocalPosition(), Vec3(0.0f));
    auto* canvas = canvasObject->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->m_RenderMode, CanvasRenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->m_SortingOrder, 7);
    EXPECT_NE(holder->GetChild(0)->GetComponent<GraphicRaycaster>(), nullptr);
    EXPECT_EQ(holder->GetChild(1)->GetName(), "EventSystem");
    EXPECT_NE(holder->GetChild(1)->GetComponent<StandaloneInputModule>(), nullptr);
    // The event system that was just made is also the current one, so input reaches the new canvas
    // without further set-up.
    EXPECT_EQ(EventSystem::GetCurrent(), holder->GetChild(1)->GetComponent<EventSystem>());
}

TEST_F(LibrarySceneTest, SpritesRectanglesAndRandomPositions)
{
    EXPECT_EQ(L::GenerateSpriteFromTexture(nullptr), nullptr);
    auto* texture = world.Assets().Create<Texture>("tex");
    texture->m_Width = 256;
    texture->m_Height = 128;
    // The sprite belongs to the caller through a unique_ptr, while the texture stays with the
    // world's assets and must outlive its use.
    std::unique_ptr<Sprite> sprite = L::GenerateSpriteFromTexture(texture);
    EXPECT_EQ(sprite->m_Rect, (Rect{0.0f, 0.0f, 256.0f, 128.0f}));
    EXPECT_EQ(sprite->m_Pivot, Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->m_PixelsPerUnit, 100.0f);
    EXPECT_EQ(L::GetSpriteUVs(*sprite), (Rect{0.0f, 0.0f, 1.0f, 1.0f}));
    sprite->m_Rect = {64.0f, 32.0f, 128.0f, 64.0f};
    // Each side is divided by the texture size: 64 / 256 and 32 / 128 give 0.25, 128 / 256 and 64
    // / 128 give 0.5.
    EXPECT_EQ(L::GetSpriteUVs(*sprite), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
    // A sprite without a texture has no size to divide by, so it is refused.
    EXPECT_THROW(L::GetSpriteUVs(Sprite()), std::invalid_argument);

    auto* rect = Make("Rect")->AddComponent<RectTransform>();
    L::SetRectTransformRect(*rect, {10.0f, 20.0f, 40.0f, 10.0f});
    EXPECT_EQ(rect->m_SizeDelta, Vec2(40.0f, 10.0f));
    // The rectangle's y is its top edge and it extends downwards: x is 10 + 40 / 2 = 30 and y is
    // 20 - 10 / 2 = 15.
    EXPECT_EQ(rect->GetObject().GetPosition(), Vec3(30.0f, 15.0f, 0.0f));
    // The position is random, so many draws are held against the bounds: x from 10 to 50, y from
    // 20 - 10 = 10 to 20, with z passed through as given.
    for (int i = 0; i < 100; ++i)
    {
        const Vec3 p = L::GetRandomPositionFromRectTransform(*rect, 4.0f);
        EXPECT_TRUE(p.x >= 10.0f && p.x <= 50.0f && p.y >= 10.0f && p.y <= 20.0f && p.z == 4.0f)
            << p.x << ", " << p.y;
    }
    // All four numbers are doubled, giving 2, 4, 6, 8. Unlike SetRectTransformRect, the scaled x
    // and y become the position directly, without moving to the centre.
    L::SetRectTransformFromUnscaledRect(*rect, {1.0f, 2.0f, 3.0f, 4.0f}, 2.0f);
    EXPECT_EQ(rect->m_SizeDelta, Vec2(6.0f, 8.0f));
    EXPECT_EQ(rect->GetObject().GetPosition(), Vec3(2.0f, 4.0f, 0.0f));

    SceneObject* ul = Make("UL");
    SceneObject* ur = Make("UR");
    SceneObject* lr = Make("LR");
    SceneObject* ll = Make("LL");
    ul->SetPosition({0.0f, 10.0f, 0.0f});
    ur->SetPosition({8.0f, 10.0f, 0.0f});
    lr->SetPosition({99.0f, 99.0f, 0.0f}); // not consulted
    ll->SetPosition({0.0f, 4.0f, 0.0f});
    // The corners span 0 to 8 in x and 4 to 10 in y. Offsets of 1 on each side give x = 0 + 1, y =
    // 10 - 1, width 8 - 2 = 6 and height 6 - 2 = 4.
    EXPECT_EQ(L::GetFillWithinRectTransforms(Offsets(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, *ul, *ur, *lr, *ll),
              (Rect{1.0f, 9.0f, 6.0f, 4.0f}));
}

TEST_F(LibrarySceneTest, AnimationsOverridesAudioAndRenderers)
{
    auto clip = [&](const char* name)
    {
        auto* c = world.Assets().Create<AnimationClip>(name);
        c->SetName(name);
        return c;
    };
    AnimationClip* walk = clip("walk");
    AnimationClip* run = clip("run_fast");
    AnimationClip* idle = clip("idle");
    auto* from = Make("From")->AddComponent<Animation>();
    auto* to = Make("To")->AddComponent<Animation>();
    from->AddClip(walk, "Walk");
    from->AddClip(run, "Run");
    to->AddClip(idle, "Idle");
    // The target already uses the name Walk for another clip, so appending has to replace that
    // clip and add Run: 2 + 1 = 3 clips.
    to->AddClip(idle, "Walk");
    L::AppendAnimations(*from, *to);
    EXPECT_EQ(to->GetClipCount(), 3u);
    EXPECT_EQ(to->GetClip("Walk"), walk);
    EXPECT_EQ(to->GetClip("Run"), run);
    // The texts say what to keep, and part of a name is enough: "run" fits run_fast and "idl" fits
    // idle. walk fits neither and is removed. With no texts at all, as below, everything goes.
    L::ClearAnimations({"run", "idl"}, *to);
    EXPECT_EQ(to->GetClipCount(), 2u);
    EXPECT_EQ(to->GetClip("Walk"), nullptr);
    L::ClearAnimations({}, *to);
    EXPECT_EQ(to->GetClipCount(), 0u);

    auto* controller = world.Assets().Create<AnimatorController>("controller");
    controller->m_Clips = {walk, run};
    std::unique_ptr<AnimatorOverrideController> overridden = AnimatorOverrideController::Create(controller);
    overridden->ApplyOverrides({{walk, idle}});
    EXPECT_EQ(overridden->GetAnimationClips(), (std::vector<AnimationClip*>{idle, run}));
    auto* animator = Make("Animated")->AddComponent<Animator>();
    // The animator takes ownership, so from here on the controller is reached through the
    // animator.
    animator->InstallController(std::move(overridden));
    L::ResetAllAnimatorOverrides(*animator);
    auto* reset = dynamic_cast<AnimatorOverrideController*>(animator->GetController());
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->m_Controller.Get(), controller);
    // The same base controller is still wrapped, but the replacement of walk by idle is gone.
    EXPECT_EQ(reset->GetAnimationClips(), (std::vector<AnimationClip*>{walk, run}));
    auto* bare = Make("Bare")->AddComponent<Animator>();
    // An animator without a controller has nothing to reset and must not be given one.
    L::ResetAllAnimatorOverrides(*bare);
    EXPECT_EQ(bare->GetController(), nullptr);

    auto* sound = world.Assets().Create<AudioClip>("beep");
    sound->m_Length = 0.1f;
    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    L::PlayClip(*source, sound, 0.4f, 2.0f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->m_Clip.Get(), sound);
    EXPECT_EQ(source->m_Volume, 0.4f);
    EXPECT_EQ(source->m_Pitch, 1.0f); // the pitch argument is not applied
    // The clip lasts 0.1 and each step advances 0.05, so playback ends well within ten steps.
    EXPECT_TRUE(StepUntil([&] { return !source->IsPlaying(); }, 10, 0.05f));

    MaterialPropertyBlock block;
    block.SetColour("_Color", {1.0f, 0.0f, 0.0f, 1.0f});
    auto* kept = Make("R1")->AddComponent<MeshRenderer>();
    auto* gone = Make("R2")->AddComponent<MeshRenderer>();
    // One live renderer, one that is destroyed before the call, and one null: the block must reach
    // the first and pass over the others.
    std::vector<Ref<Renderer>> renderers{kept, gone, nullptr};
    world.Destroy(&gone->GetObject());
    // Lets the destruction take effect, so that the helper meets a Ref whose object is really
    // gone.
    Step();
    L::ApplyPropertyBlockToRenderers(block, &renderers);
    L::ApplyPropertyBlockToRenderers(block, nullptr);
    EXPECT_EQ(kept->GetPropertyBlock(), block);
}

TEST_F(LibrarySceneTest, CameraSettingsAndProjection)
{
    auto* camera = MakeMainCamera()->GetComponent<Camera>();
    // The short form gives position, name, projection and size; the checks below fix what the rest
    // defaults to.
    const CameraSettings brief({1.0f, 2.0f, 3.0f}, "Overview", true, 7.0f);
    EXPECT_EQ(brief.m_InitialNearClippingPlane, 0.3f);
    EXPECT_EQ(brief.m_InitialFarClippingPlane, 1000.0f);
    EXPECT_EQ(brief.m_InitialDepth, 0);
    EXPECT_EQ(brief.m_InitialViewportRect, (Rect{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(brief.m_InitialUseOcclusionCulling || brief.m_InitialAllowHDR || brief.m_InitialAllowMSAA);

    // The three flags after the size are occlusion culling, HDR and MSAA. MSAA is the one left
    // off, so mixing it up with another would show.
    const CameraSettings full({0.0f, 0.0f, -5.0f}, "Full", false, 3.0f, true, true, false, 0.5f, 50.0f, 2,
                              {0.0f, 0.0f, 0.5f, 1.0f});
    L::AssignCameraSettings(*camera, full);
    EXPECT_EQ(camera->GetObject().GetPosition(), Vec3(0.0f, 0.0f, -5.0f));
    EXPECT_EQ(camera->GetObject().GetName(), "Full");
    EXPECT_FALSE(camera->m_Orthographic);
    // The size is stored even though the camera is not orthographic.
    EXPECT_EQ(camera->m_OrthographicSize, 3.0f);
    EXPECT_TRUE(camera->m_UseOcclusionCulling && camera->m_AllowHDR && !camera->m_AllowMSAA);
    EXPECT_EQ(camera->m_NearClip, 0.5f);
    EXPECT_EQ(camera->m_FarClip, 50.0f);
    EXPECT_EQ(camera->m_Depth, 2.0f);
    EXPECT_EQ(camera->m_ViewportRect, (Rect{0.0f, 0.0f, 0.5f, 1.0f}));

    // Full viewport again: with the half-width view from the settings above, the middle of the
    // screen would no longer be the middle of the camera's view.
    camera->m_ViewportRect = {0.0f, 0.0f, 1.0f, 1.0f};
    Screen::SetSize(1920, 1080);
    const Plane wall({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 5.0f});
    // The camera at z = -5 looks along +z, so the ray through the middle of the 1920 by 1080
    // screen meets the wall at z = 5, 10 units ahead.
    const Vec3 centre = L::GetProjectedWorldPosition(wall, {960.0f, 540.0f, 0.0f}, *camera);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
    // The top edge of a 60 degree view: y = 10 * tan(30 degrees) at 10 units ahead.
    const Vec3 top = L::GetProjectedWorldPosition(wall, {960.0f, 1080.0f, 0.0f}, *camera);
    EXPECT_NEAR(top.y, 10.0f * std::tan(glm::radians(30.0f)), 1e-3f);
    const Plane behind({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -10.0f});
    // The ray goes forwards and the plane lies behind the camera, so there is no hit. The result
    // is the zero vector, which a caller cannot tell from a real hit at the origin.
    EXPECT_EQ(L::GetProjectedWorldPosition(behind, {960.0f, 540.0f, 0.0f}, *camera), Vec3(0.0f));
    // The plane x = 3 runs parallel to the central ray, so they do not meet and the answer is zero
    // again.
    const Plane floorAlong({1.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f});
    EXPECT_EQ(L::GetProjectedWorldPosition(floorAlong, {960.0f, 540.0f, 0.0f}, *camera), Vec3(0.0f));
}

TEST_F(LibrarySceneTest, InputScenesOrientationAndActivationReadiness)
{
    auto input = std::make_unique<ScriptedInput>();
    // The world takes ownership on the next line; this raw pointer stays usable for scripting
    // while the source remains installed.
    ScriptedInput* script = input.get();
    world.GetInput().SetSource(std::move(input));
    // The tap is set for the frame that the next Step runs; in the current frame it would already
    // be too late.
    const std::uint64_t next = world.Time().frameCount + 1;
    script->TapKey(next, KeyCode::Space);
    const std::vector<KeyCode> keys{KeyCode::Return, KeyCode::Space};
    Step();
    // One key of the list is enough: Space is down while Return is not, as the call with Return
    // alone confirms.
    EXPECT_TRUE(L::InputStarted(keys));
    EXPECT_TRUE(L::InputIsPressed(keys));
    EXPECT_FALSE(L::InputEnded(keys));
    EXPECT_FALSE(L::InputStarted({KeyCode::Return}));
    // The tap lasts one frame, so this frame reports the end of the press and no longer the press
    // itself.
    Step();
    EXPECT_FALSE(L::InputStarted(keys));
    EXPECT_FALSE(L::InputIsPressed(keys));
    EXPECT_TRUE(L::InputEnded(keys));

    // Each pair holds the expected landscape and portrait answers. AutoRotation and Unknown are
    // neither, so "not portrait" must not be read as landscape.
    const std::pair<ScreenOrientation, std::pair<bool, bool>> orientations[] = {
        {ScreenOrientation::Portrait, {false, true}},
        {ScreenOrientation::PortraitUpsideDown, {false, true}},
        {ScreenOrientation::LandscapeLeft, {true, false}},
        {ScreenOrientation::LandscapeRight, {true, false}},
        {ScreenOrientation::AutoRotation, {false, false}},
        {ScreenOrientation::Unknown, {false, false}}};
    for (const auto& [orientation, expected] : orientations)
    {
        Screen::SetOrientation(orientation);
        EXPECT_EQ(L::GetOrientationIsLandscape(), expected.first) << static_cast<int>(orientation);
        EXPECT_EQ(L::GetOrientationIsPortrait(), expected.second) << static_cast<int>(orientation);
    }
    // Leaves a landscape orientation behind, which the allocation check below expects.
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);

    EXPECT_TRUE(L::GetSceneIsLoaded(scene->GetName()));
    EXPECT_FALSE(L::GetSceneIsLoaded("Elsewhere"));
    world.Scenes().RegisterSceneSource(
        "Elsewhere", [] { return Json::parse(R"({"objects": []})"); }, "elsewhere.scene.json");
    AsyncHandle load = world.Scenes().LoadSceneAsync("Elsewhere");
    // With activation held back the load stops at 0.9, and that is the state the helper reports as
    // ready. Without this the scene could activate before the test looked.
    load->SetAllowSceneActivation(false);
    // The load has only just been requested, so it is not ready yet.
    EXPECT_FALSE(L::CheckAsyncOperationIsReadyToActivate(load));
    ASSERT_TRUE(StepUntil([&] { return L::CheckAsyncOperationIsReadyToActivate(load); }, 20));
    EXPECT_FLOAT_EQ(load->GetProgress(), 0.9f);
    {
        // The block ends the counter before the steps that follow, which may allocate while they
        // load and activate the scene.
        TestSupport::AllocationCounter allocations; // both are asked every frame by their callers
        EXPECT_TRUE(L::CheckAsyncOperationIsReadyToActivate(load));
        EXPECT_TRUE(L::GetOrientationIsLandscape());
        EXPECT_EQ(allocations.Count(), 0u);
    }
    EXPECT_FALSE(load->IsDone());
    // An empty handle counts as not ready, so callers may ask before a load has been started.
    EXPECT_FALSE(L::CheckAsyncOperationIsReadyToActivate(AsyncHandle()));
    // Releases the last part of the load; a few steps later it is done and its scene counts as
    // loaded.
    load->SetAllowSceneActivation(true);
    ASSERT_TRUE(StepUntil([&] { return load->IsDone(); }, 20));
    EXPECT_TRUE(L::GetSceneIsLoaded("Elsewhere"));
}

} // namespace
