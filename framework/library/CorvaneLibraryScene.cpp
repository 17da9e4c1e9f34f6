// Scene-object, component, user-interface, animation, audio, camera and input helpers.

#include "framework/library/CorvaneLibrary.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

using namespace Platform;

namespace
{

// Turns a missing current world into a std::logic_error that names the calling operation, so
// callers can use the reference without a null check. CreateSceneObject depends on this; the child
// helpers take the world from the parent object and work without a current one.
World& RequireWorld(const char* operation)
{
    World* world = World::Current();
    if (!world)
    {
        throw std::logic_error(std::string(operation) + ": there is no world to make objects in");
    }
    return *world;
}

// Checks the whole list before the caller builds anything, so a bad entry cannot leave a
// half-built object behind. The position in the message counts from 0: a valid type followed by a
// null one reports "component type 1 (none)". An empty list passes.
void RequireComponentTypes(const char* operation, const std::vector<const TypeInfo*>& componentTypes)
{
    for (std::size_t i = 0; i < componentTypes.size(); ++i)
    {
        const TypeInfo* type = componentTypes[i];
        // The null test has to come first, because the other two tests read through the pointer.
        if (!type || type->GetKind() != TypeKind::Component || type->IsAbstract())
        {
            throw std::invalid_argument(std::string(operation) + ": component type " + std::to_string(i) +
                                        " (" + (type ? type->GetName() : std::string("none")) +
                                        ") is not a concrete component type");
        }
    }
}

// Expects types that have passed RequireComponentTypes, since nothing here tests for null or for
// the kind of type. Components are attached in list order, and a type listed twice is attached
// twice.
void AddComponents(SceneObject& object, const std::vector<const TypeInfo*>& componentTypes)
{
    for (const TypeInfo* type : componentTypes)
    {
        std::unique_ptr<Object> made = type->Create();
        // Ownership moves from the general Object pointer to a component pointer. The cast is
        // unchecked and holds only because the type's kind was verified beforehand.
        object.AttachComponent(std::unique_ptr<SceneComponent>(static_cast<SceneComponent*>(made.release())));
    }
}

// Returns the first component in list order whose type is, or derives from, the one asked for. One
// already marked for destruction is passed over, so EnsureHasComponent adds a fresh component
// instead of returning one that is about to go.
SceneComponent* FindComponentOfType(const SceneObject& object, const TypeInfo& type)
{
    for (const auto& component : object.GetAllComponents())
    {
        const TypeInfo* own = component->GetType();
        if (own && own->IsA(&type) && !component->IsDestroyRequested())
        {
            return component.get();
        }
    }
    return nullptr;
}

// Scenes are searched in index order and the first match wins, so a name found in scenes 0 and 2
// resolves to the object in scene 0.
const SceneObject* FindInOpenScenes(World& world, const std::string& name)
{
    SceneManager& scenes = world.Scenes();
    for (std::size_t i = 0; i < scenes.GetSceneCount(); ++i)
    {
        if (const SceneObject* found = scenes.GetSceneAt(i)->FindObject(name))
        {
            return found;
        }
    }
    return nullptr;
}

// Shared loop behind the three input queries; `test` decides which key state counts. Unlike the
// helpers that make objects, it answers false when there is no world, and an empty key list is
// false too.
template <class F>
bool AnyKey(const std::vector<KeyCode>& keycodes, F&& test)
{
    World* world = World::Current();
    if (!world)
    {
        return false;
    }
    bool any = false;
    for (KeyCode key : keycodes)
    {
        // After the first hit the short circuit stops further calls to `test`, though the loop
        // still runs to its end.
        any = any || test(world->GetInput(), key);
    }
    return any;
}

} // namespace

// --- Scene objects and components --------------------------------------------------------------

SceneObject* CorvaneLibrary::CreateSceneObject(const std::string& objectName, const Vec3& position)
{
    SceneObject* object = RequireWorld("CreateSceneObject").CreateObject(objectName);
    object->SetPosition(position);
    return object;
}

SceneObject*
CorvaneLibrary::CreateSceneObjectWithComponents(const std::string& objectName, const Vec3& position,
                                                const std::vector<const TypeInfo*>& componentTypes)
{
    RequireComponentTypes("CreateSceneObjectWithComponents", componentTypes);
    SceneObject* object = CreateSceneObject(objectName, position);
    AddComponents(*object, componentTypes);
    // Assignment waits until every component is attached, so a field that searches its own object
    // can also find components that come later in the list.
    AutoAssignSceneObject(*object);
    return object;
}

SceneObject* CorvaneLibrary::AttachNewChild(const std::string& objectName, SceneObject& parent,
                                            const Vec3& relativePosition)
{
    // The child is made in the parent's own world, which need not be the current one.
    SceneObject* child = parent.GetWorld().CreateObject(objectName, &parent);
    // The offset is local to the parent: with an unrotated, unscaled parent at (10, 0, 0), an
    // offset of (1, 0, 0) puts the child at (11, 0, 0).
    child->SetLocalPosition(relativePosition);
    return child;
}

SceneObject* CorvaneLibrary::AttachNewChildWithComponents(const std::string& objectName, SceneObject& parent,
                                                          const Vec3& relativePosition,
                                                          const std::vector<const TypeInfo*>& componentTypes)
{
    RequireComponentTypes("AttachNewChildWithComponents", componentTypes);
    SceneObject* child = AttachNewChild(objectName, parent, relativePosition);
    AddComponents(*child, componentTypes);
    AutoAssignSceneObject(*child);
    return child;
}

SceneObject* CorvaneLibrary::InstantiateObject(const SceneObject& theObject, SceneObject* parentTransform)
{
    // The copy is made in the world that holds the original, whichever world is current.
    return theObject.GetWorld().Instantiate(theObject, parentTransform);
}

SceneComponent* CorvaneLibrary::EnsureHasComponent(SceneObject* objectToCheck, const TypeInfo& componentType)
{
    if (!objectToCheck)
    {
        return nullptr;
    }
    if (SceneComponent* existing = FindComponentOfType(*objectToCheck, componentType))
    {
        return existing;
    }
    // The type is checked only once a component has to be made. An abstract base type therefore
    // works while the object has a component derived from it, and throws std::invalid_argument
    // when it has none.
    RequireComponentTypes("EnsureHasComponent", {&componentType});
    AddComponents(*objectToCheck, {&componentType});
    // Relies on AttachComponent putting the new component at the end of the list.
    return objectToCheck->GetAllComponents().back().get();
}

void CorvaneLibrary::AutoAssignSceneObject(SceneObject& objectToAutoAssign)
{
    // By index: an assignment never adds components, but the list is read afresh anyway.
    const auto& components = objectToAutoAssign.GetAllComponents();
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        AutoAssignComponent(*components[i]);
    }
}

// Fills each registered field from the object its marker names. The exact text "Self" means the
// component's own object and skips the scene search, so a scene object that happens to be called
// "Self" cannot be reached this way.
void CorvaneLibrary::AutoAssignComponent(SceneComponent& componentToAutoAssign)
{
    for (const Corvane::AutoAssignFields::Field* field :
         Corvane::AutoAssignFields::FieldsOf(componentToAutoAssign))
    {
        const SceneObject* source =
            field->marker.m_ObjectToSearch == "Self"
                ? &componentToAutoAssign.GetObject()
                : FindInOpenScenes(componentToAutoAssign.GetWorld(), field->marker.m_ObjectToSearch);
        // A name that matches nothing is not an error; the field keeps the value it had.
        if (source)
        {
            field->assign(componentToAutoAssign, *source);
        }
    }
}

// The two children are siblings, so the event object is reached through `parentObject` and not
// through the returned canvas. Existing children are not looked for: each call makes a new pair.
SceneObject* CorvaneLibrary::CreatePersistentCanvas(SceneObject& parentObject, CanvasRenderMode renderMode,
                                                    std::int32_t sortingOrder)
{
    SceneObject* canvasObject = AttachNewChild("PersistentCanvas", parentObject, Vec3(0.0f));
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->m_RenderMode = renderMode;
    canvas->m_SortingOrder = sortingOrder;
    canvasObject->AddComponent<GraphicRaycaster>();
    SceneObject* events = AttachNewChild("EventSystem", parentObject, Vec3(0.0f));
    events->AddComponent<EventSystem>();
    events->AddComponent<StandaloneInputModule>();
    return canvasObject;
}

// The root's own tag is not tested. If the root holds a tagged A with a tagged child B, and an
// untagged C with a tagged child D, destruction is requested for A and D; B gets no request of its
// own because the walk does not enter A.
void CorvaneLibrary::DeleteAllChildrenWithTag(SceneObject& root, const std::string& tag)
{
    // Destruction waits for the end of the frame, so the child count holds during the walk.
    for (std::size_t i = 0; i < root.GetChildCount(); ++i)
    {
        SceneObject* child = root.GetChild(i);
        if (child->CompareTag(tag))
        {
            child->GetWorld().Destroy(child);
        }
        else
        {
            DeleteAllChildrenWithTag(*child, tag);
        }
    }
}

void CorvaneLibrary::DeleteAllEditorOnlyChildren(SceneObject& root)
{
    DeleteAllChildrenWithTag(root, "EditorOnly");
}

// Walks up the parents and puts each name in front. For "Hand" below "Arm" below "Body" the path
// grows from "Hand/" to "Arm/Hand/" to "Body/Arm/Hand/". A slash inside a name is not escaped.
std::string CorvaneLibrary::GetObjectHierarchyPath(const SceneObject& theObject)
{
    std::string path = theObject.GetName() + "/";
    for (const SceneObject* ancestor = theObject.GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        path = ancestor->GetName() + "/" + path;
    }
    return path;
}

// The action runs on a child before its own children are visited, so with `allChildren` any
// children it adds there are visited as well. It must leave the child alive and in its place among
// its siblings, because the child is used again afterwards and the walk goes on by index.
void CorvaneLibrary::PerformActionOnChildren(SceneObject& root, bool allChildren,
                                             const std::function<void(SceneObject&)>& action)
{
    for (std::size_t i = 0; i < root.GetChildCount(); ++i)
    {
        SceneObject& child = *root.GetChild(i);
        // Calling an empty std::function would throw std::bad_function_call; with this test an
        // empty action makes the walk do nothing.
        if (action)
        {
            action(child);
        }
        if (allChildren && child.GetChildCount() > 0)
        {
            PerformActionOnChildren(child, true, action);
        }
    }
}

// --- User-interface pieces -----------------------------------------------------------------------

Button* CorvaneLibrary::AttachButtonComponentNoTransition(SceneObject& object, const Vec2& sizeDelta,
                                                          Sprite* image, ImageType imageType,
                                                          const Colour& color)
{
    // The image is attached first because the button needs it as its target graphic.
    Image* graphic = AttachImageComponent(object, sizeDelta, image, imageType, color);
    auto* button = object.AddComponent<Button>();
    button->m_Transition = ButtonTransition::None;
    button->m_TargetGraphic = graphic;
    return button;
}

Button* CorvaneLibrary::AttachButtonComponentTwoStateTransition(SceneObject& object, const Vec2& sizeDelta,
                                                                Sprite* defaultSprite, Sprite* pressedSprite,
                                                                ImageType imageType, const Colour& color)
{
    Image* graphic = AttachImageComponent(object, sizeDelta, defaultSprite, imageType, color);
    auto* button = object.AddComponent<Button>();
    button->m_Transition = ButtonTransition::SpriteSwap;
    // Resetting the whole state first leaves the pressed sprite as the only one chosen here; the
    // other states hold their defaults.
    button->m_SpriteState = SpriteState{};
    button->m_SpriteState.m_PressedSprite = pressedSprite;
    button->m_TargetGraphic = graphic;
    return button;
}

Image* CorvaneLibrary::AttachImageComponent(SceneObject& object, const Vec2& sizeDelta, Sprite* image,
                                            ImageType imageType, const Colour& /*color*/)
{
    auto* graphic = object.AddComponent<Image>();
    graphic->m_Type = imageType;
    // Reuses the object's rectangle transform or adds one, and overwrites its size either way. The
    // address passed is never null, so the helper's "none for no object" result cannot occur.
    EnsureHasComponent<RectTransform>(&object)->m_SizeDelta = sizeDelta;
    graphic->SetSprite(image);
    return graphic;
}

Text* CorvaneLibrary::AttachTextComponent(SceneObject& object, const std::string& text, Font* font,
                                          const Colour& color, std::int32_t fontSize, const Vec2& sizeDelta,
                                          TextAnchor anchor)
{
    auto* label = object.AddComponent<Text>();
    label->m_FontSize = static_cast<float>(fontSize);
    EnsureHasComponent<RectTransform>(&object)->m_SizeDelta = sizeDelta;
    label->SetText(text);
    label->m_Font = font;
    // Unlike the image and button helpers, this one does apply its colour argument.
    label->SetColour(color);
    label->m_Alignment = anchor;
    return label;
}

CanvasGroup* CorvaneLibrary::AttachCanvasGroupComponent(SceneObject& object, float startingAlpha,
                                                        bool interactable, bool blockRaycasts)
{
    auto* group = object.AddComponent<CanvasGroup>();
    group->SetAlpha(startingAlpha);
    group->m_Interactable = interactable;
    group->m_BlocksRaycasts = blockRaycasts;
    return group;
}

void CorvaneLibrary::EnableCanvasGroup(CanvasGroup& canvasGroup, float alpha)
{
    canvasGroup.SetAlpha(alpha);
    canvasGroup.m_Interactable = true;
    canvasGroup.m_BlocksRaycasts = true;
}

// Alpha is independent of the two switches: disabling with an alpha of 0.5 leaves the group half
// visible while it takes no input and lets ray casts through.
void CorvaneLibrary::DisableCanvasGroup(CanvasGroup& canvasGroup, float alpha)
{
    canvasGroup.SetAlpha(alpha);
    canvasGroup.m_Interactable = false;
    canvasGroup.m_BlocksRaycasts = false;
}

// The caller owns the returned sprite. A 256 by 128 texture gives the rectangle (0, 0, 256, 128),
// which at 100 pixels per unit measures 2.56 by 1.28 units.
std::unique_ptr<Sprite> CorvaneLibrary::GenerateSpriteFromTexture(Texture* texture)
{
    if (!texture)
    {
        return nullptr;
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->SetName(texture->GetName());
    sprite->m_Texture = texture->m_File;
    sprite->m_TextureAsset = texture;
    sprite->m_Rect = {0.0f, 0.0f, static_cast<float>(texture->m_Width),
                      static_cast<float>(texture->m_Height)};
    sprite->m_Pivot = {0.5f, 0.5f};
    sprite->m_PixelsPerUnit = 100.0f;
    return sprite;
}

void CorvaneLibrary::ApplyPropertyBlockToRenderers(const MaterialPropertyBlock& block,
                                                   const std::vector<Ref<Renderer>>* renderers)
{
    if (!renderers)
    {
        return;
    }
    for (const Ref<Renderer>& renderer : *renderers)
    {
        // References that no longer lead to a renderer are skipped, so a list with gaps is
        // acceptable.
        if (Renderer* alive = renderer.Get())
        {
            alive->SetPropertyBlock(block);
        }
    }
}

// --- Animation, audio, camera, input ---------------------------------------------------------------

void CorvaneLibrary::AppendAnimations(const Animation& animationsToAppend, Animation& animationsToAddTo)
{
    const std::vector<AnimationState> states = animationsToAppend.m_States; // the target may be the source
    for (const AnimationState& state : states)
    {
        // The clip is added under the name of its state, which can differ from the clip's own
        // name, the one ClearAnimations compares.
        animationsToAddTo.AddClip(state.m_Clip.Get(), state.m_Name);
    }
}

// Matching is by case-sensitive substring of the clip's name: keeping "Run" keeps "RunFast" and
// "PreRun" but removes "run". An empty list removes every state, while an empty entry in the list
// matches every name.
void CorvaneLibrary::ClearAnimations(const std::vector<std::string>& animationsToKeep,
                                     Animation& animationsToClear)
{
    std::erase_if(animationsToClear.m_States,
                  [&animationsToKeep](const AnimationState& state)
                  {
                      const AnimationClip* clip = state.m_Clip.Get();
                      const std::string name = clip ? clip->GetName() : std::string();
                      bool kept = false;
                      for (const std::string& keep : animationsToKeep)
                      {
                          kept = kept || name.find(keep) != std::string::npos;
                      }
                      return !kept;
                  });
}

// Builds a new override controller from the animator's present one, empties every replacement clip
// and installs the result. When no override controller can be made, the animator is left as it
// was.
void CorvaneLibrary::ResetAllAnimatorOverrides(Animator& animator)
{
    std::unique_ptr<AnimatorOverrideController> overrides =
        AnimatorOverrideController::Create(animator.GetController());
    if (!overrides)
    {
        return;
    }
    std::vector<AnimationClipPair> pairs = overrides->GetOverrides();
    for (AnimationClipPair& pair : pairs)
    {
        pair.m_OverrideClip.Reset();
    }
    // `pairs` is a separate list, so the cleared clips reach the controller only through this
    // call. It comes before the install because the move then gives the controller to the animator
    // and leaves `overrides` empty.
    overrides->ApplyOverrides(pairs);
    animator.InstallController(std::move(overrides));
}

// Clip and volume are set before Play so that playback starts with them. Both stay on the source
// afterwards, so a later Play without new values uses them again.
void CorvaneLibrary::PlayClip(AudioSource& source, AudioClip* clip, float volume, float /*pitch*/)
{
    source.m_Clip = clip;
    source.m_Volume = volume;
    source.Play();
}

void CorvaneLibrary::AssignCameraSettings(Camera& cameraToAffect, const CameraSettings& cameraSettings)
{
    cameraToAffect.GetObject().SetPosition(cameraSettings.m_InitialCameraPosition);
    cameraToAffect.m_Orthographic = cameraSettings.m_InitialCameraIsOrthographic;
    cameraToAffect.m_OrthographicSize = cameraSettings.m_InitialCameraOrthographicSize;
    // This renames the scene object that carries the camera. Later lookups by name, including the
    // auto-assign search, have to use the new name.
    cameraToAffect.GetObject().SetName(cameraSettings.m_InitialCameraName);
    cameraToAffect.m_UseOcclusionCulling = cameraSettings.m_InitialUseOcclusionCulling;
    cameraToAffect.m_AllowHDR = cameraSettings.m_InitialAllowHDR;
    cameraToAffect.m_AllowMSAA = cameraSettings.m_InitialAllowMSAA;
    cameraToAffect.m_NearClip = cameraSettings.m_InitialNearClippingPlane;
    cameraToAffect.m_FarClip = cameraSettings.m_InitialFarClippingPlane;
    cameraToAffect.m_Depth = static_cast<float>(cameraSettings.m_InitialDepth);
    cameraToAffect.m_ViewportRect = cameraSettings.m_InitialViewportRect;
}

// One key is enough, whatever the others are doing: with A already held, pressing B makes this
// true again for the list {A, B}.
bool CorvaneLibrary::InputStarted(const std::vector<KeyCode>& keycodes)
{
    return AnyKey(keycodes, [](const Input& input, KeyCode key) { return input.GetKeyDown(key); });
}

bool CorvaneLibrary::InputIsPressed(const std::vector<KeyCode>& keycodes)
{
    return AnyKey(keycodes, [](const Input& input, KeyCode key) { return input.GetKey(key); });
}

// True as soon as one listed key is released, even if another is still down, so InputEnded and
// InputIsPressed can both be true for the same list in one frame.
bool CorvaneLibrary::InputEnded(const std::vector<KeyCode>& keycodes)
{
    return AnyKey(keycodes, [](const Input& input, KeyCode key) { return input.GetKeyUp(key); });
}
