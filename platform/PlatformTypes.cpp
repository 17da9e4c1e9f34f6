/*
 * Sets the engine layer up in one call: it plugs rendering and physics into the world, then fills
 * the type registry. RegisterPlatformTypes hands World its two step functions, fetches the shared
 * TypeRegistry and passes it by reference to the static Describe of one type after another. The
 * sequence of those calls carries meaning, so a new type goes after its base and not simply
 * wherever there is room.
 */
#include "platform/PlatformTypes.h"

#include "platform/anim/Animator.h"
#include "platform/anim/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/image/Texture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColourBlock.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/WidgetStyles.h"
#include "platform/ui/Widgets.h"
#include "platform/video/VideoPlayer.h"

namespace Platform
{

// Keeps no record of earlier calls. A second call sets the same two steps and runs each Describe
// again, so it relies on the registry accepting a type that it already holds.
void RegisterPlatformTypes()
{
    // Both steps are passed as function addresses with no camera or physics object bound to them,
    // so none has to exist when this runs.
    World::SetRenderStep(&Camera::RenderAll);
    World::SetPhysicsStep(&PhysicsWorld::Step);

    // Each class describes itself beside its definition. Bases come before the types derived
    // from them, and this order is the order of the file schema.
    TypeRegistry& registry = TypeRegistry::Get();
    // The roots come first. For example, AnimatorController is reached through DataAsset, then
    // RuntimeAnimatorController, then itself, and the calls below keep that sequence.
    SceneObject::Describe(registry);
    SceneComponent::Describe(registry);
    DataAsset::Describe(registry);
    RenderTexture::Describe(registry);
    Mesh::Describe(registry);
    Material::Describe(registry);
    MeshFilter::Describe(registry);
    Light::Describe(registry);
    Camera::Describe(registry);
    Collider::Describe(registry);
    BoxCollider::Describe(registry);
    SphereCollider::Describe(registry);
    Rigidbody::Describe(registry);
    Collider2D::Describe(registry);
    BoxCollider2D::Describe(registry);
    CircleCollider2D::Describe(registry);
    Sprite::Describe(registry);
    CanvasGroup::Describe(registry);
    Image::Describe(registry);
    Text::Describe(registry);
    Selectable::Describe(registry);
    Button::Describe(registry);
    EventTrigger::Describe(registry);
    InputField::Describe(registry);
    Toggle::Describe(registry);
    Slider::Describe(registry);
    DropdownOption::Describe(registry);
    Dropdown::Describe(registry);
    DropdownItem::Describe(registry);
    Scrollbar::Describe(registry);
    ScrollRect::Describe(registry);
    RectMask2D::Describe(registry);
    VerticalLayoutGroup::Describe(registry);
    Texture::Describe(registry);
    Font::Describe(registry);
    ColourBlock::Describe(registry);
    SpriteState::Describe(registry);
    RectTransform::Describe(registry);
    Canvas::Describe(registry);
    GraphicRaycaster::Describe(registry);
    CanvasScaler::Describe(registry);
    EventSystem::Describe(registry);
    StandaloneInputModule::Describe(registry);
    Renderer::Describe(registry);
    MeshRenderer::Describe(registry);
    AnimationClip::Describe(registry);
    AnimationState::Describe(registry);
    Animation::Describe(registry);
    StateMachineBehaviour::Describe(registry);
    AnimatorState::Describe(registry);
    // AnimatorController and AnimatorOverrideController both name this type as their base, so it
    // has to stay ahead of the two.
    RuntimeAnimatorController::Describe(registry);
    AnimatorController::Describe(registry);
    AnimationClipPair::Describe(registry);
    AnimatorOverrideController::Describe(registry);
    Animator::Describe(registry);
    AudioClip::Describe(registry);
    AudioMixerGroup::Describe(registry);
    AudioSource::Describe(registry);
    AudioListener::Describe(registry);
    VideoClip::Describe(registry);
    VideoPlayer::Describe(registry);
}

} // namespace Platform
