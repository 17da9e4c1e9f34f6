/*
 * Describes a group of asset, component, record and enum types to the shared registry in chained
 * calls, all inside one function. Assets and components name a base and then list their fields as
 * pairs of text and member pointer; records list fields alone, and enums pair each text with its
 * value. One chain also attaches a check that can reject an object, and another registers callable
 * operations. The text is what the registry is given as the name, so it has to be kept in step
 * with the members by hand.
 */
#include "platform/ToolkitTypes.h"

#include "platform/anim/Animator.h"
#include "platform/anim/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColourBlock.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

// Runs straight through without branches. The chains that serve as bases for others here, Renderer
// and RuntimeAnimatorController, stand before the chains that name them.
void RegisterToolkitTypes()
{
    // Has to stay a reference: the chains below write into the shared registry, and a copy would
    // be filled and then dropped at the end of the function.
    TypeRegistry& r = TypeRegistry::Get();

    // --- Textures and widget styles ----------------------------------------------------------
    r.Asset<Texture>("Texture")
        .Base<DataAsset>()
        .Field("m_File", &Texture::m_File)
        .Field("m_Width", &Texture::m_Width)
        .Field("m_Height", &Texture::m_Height);
    // The file is the one field given for a font, while a texture also carries its width and
    // height.
    r.Asset<Font>("Font").Base<DataAsset>().Field("m_File", &Font::m_File);
    // Records have no Base call, unlike the assets and components around them; the chain consists
    // of the fields alone.
    r.Record<ColourBlock>("ColourBlock")
        .Field("m_NormalColour", &ColourBlock::m_NormalColour)
        .Field("m_HighlightedColour", &ColourBlock::m_HighlightedColour)
        .Field("m_PressedColour", &ColourBlock::m_PressedColour)
        .Field("m_SelectedColour", &ColourBlock::m_SelectedColour)
        .Field("m_DisabledColour", &ColourBlock::m_DisabledColour)
        .Field("m_ColourMultiplier", &ColourBlock::m_ColourMultiplier)
        .Field("m_FadeDuration", &ColourBlock::m_FadeDuration);
    r.Record<SpriteState>("SpriteState")
        .Field("m_HighlightedSprite", &SpriteState::m_HighlightedSprite)
        .Field("m_PressedSprite", &SpriteState::m_PressedSprite)
        .Field("m_SelectedSprite", &SpriteState::m_SelectedSprite)
        .Field("m_DisabledSprite", &SpriteState::m_DisabledSprite);
    // The list is written out by hand, so a value added to TextAnchor has no text here until its
    // pair is added as well.
    r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                      {"UpperCenter", TextAnchor::UpperCenter},
                                      {"UpperRight", TextAnchor::UpperRight},
                                      {"MiddleLeft", TextAnchor::MiddleLeft},
                                      {"MiddleCenter", TextAnchor::MiddleCenter},
                                      {"MiddleRight", TextAnchor::MiddleRight},
                                      {"LowerLeft", TextAnchor::LowerLeft},
                                      {"LowerCenter", TextAnchor::LowerCenter},
                                      {"LowerRight", TextAnchor::LowerRight}});
    r.Enum<ImageType>("ImageType", {{"Simple", ImageType::Simple},
                                    {"Sliced", ImageType::Sliced},
                                    {"Tiled", ImageType::Tiled},
                                    {"Filled", ImageType::Filled}});
    // Text and enumerator are independent of each other. Renaming an enumerator in C++ can leave
    // the text as it is, whereas editing the text changes the name the value is registered under.
    r.Enum<ButtonTransition>("ButtonTransition", {{"None", ButtonTransition::None},
                                                  {"ColourTint", ButtonTransition::ColourTint},
                                                  {"SpriteSwap", ButtonTransition::SpriteSwap},
                                                  {"Animation", ButtonTransition::Animation}});

    // --- Layout and input routing ------------------------------------------------------------
    r.Component<RectTransform>("RectTransform")
        .Base<SceneComponent>()
        .Field("m_SizeDelta", &RectTransform::m_SizeDelta)
        .Field("m_Pivot", &RectTransform::m_Pivot);
    r.Enum<CanvasRenderMode>("CanvasRenderMode",
                             {{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
                              {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera},
                              {"WorldSpace", CanvasRenderMode::WorldSpace}});
    r.Component<Canvas>("Canvas")
        .Base<SceneComponent>()
        .Field("m_RenderMode", &Canvas::m_RenderMode)
        .Field("m_SortingOrder", &Canvas::m_SortingOrder);
    r.Component<GraphicRaycaster>("GraphicRaycaster")
        .Base<SceneComponent>()
        .Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics);
    // No fields are listed, but the entry still makes the type known by name together with its
    // base.
    r.Component<EventSystem>("EventSystem").Base<SceneComponent>();
    r.Component<StandaloneInputModule>("StandaloneInputModule")
        .Base<SceneComponent>()
        .Field("m_InputActionsPerSecond", &StandaloneInputModule::m_InputActionsPerSecond)
        .Field("m_RepeatDelay", &StandaloneInputModule::m_RepeatDelay);

    // --- Renderers ---------------------------------------------------------------------------
    r.Component<Renderer>("Renderer").Base<SceneComponent>().Field("m_Material", &Renderer::m_Material);
    // Adds no field of its own. The material is registered on Renderer, the base named here, so
    // the Renderer chain must stay above this one.
    r.Component<MeshRenderer>("MeshRenderer").Base<Renderer>();

    // --- Animation ---------------------------------------------------------------------------
    r.Asset<AnimationClip>("AnimationClip")
        .Base<DataAsset>()
        .Field("m_Length", &AnimationClip::m_Length)
        .Field("m_Loop", &AnimationClip::m_Loop);
    r.Record<AnimationState>("AnimationState")
        .Field("m_Name", &AnimationState::m_Name)
        .Field("m_Clip", &AnimationState::m_Clip);
    r.Component<Animation>("Animation").Base<SceneComponent>().Field("m_States", &Animation::m_States);
    // A base without fields: it links DataAsset to the two kinds of controller registered below,
    // which hold the data.
    r.Asset<RuntimeAnimatorController>("RuntimeAnimatorController").Base<DataAsset>();
    r.Asset<AnimatorController>("AnimatorController")
        .Base<RuntimeAnimatorController>()
        .Field("m_Clips", &AnimatorController::m_Clips);
    r.Record<AnimationClipPair>("AnimationClipPair")
        .Field("m_OriginalClip", &AnimationClipPair::m_OriginalClip)
        .Field("m_OverrideClip", &AnimationClipPair::m_OverrideClip);
    // The check refuses an override controller placed on top of another. Lookups read the
    // replacements of the outer one only and take the original clips from the innermost
    // controller, so the inner replacements would be silently lost. A controller that wrapped
    // itself would make those lookups recurse without end.
    r.Asset<AnimatorOverrideController>("AnimatorOverrideController")
        .Base<RuntimeAnimatorController>()
        .Field("m_Controller", &AnimatorOverrideController::m_Controller)
        .Field("m_Overrides", &AnimatorOverrideController::m_Overrides)
        .Validate(
            [](const AnimatorOverrideController& c)
            {
                // The cast yields null for a null pointer as well as for any other kind of
                // controller, so an override controller whose m_Controller is not set passes the
                // check.
                if (dynamic_cast<const AnimatorOverrideController*>(c.m_Controller.Get()))
                {
                    throw std::invalid_argument(
                        "m_Controller must be a state machine, not another override controller");
                }
            });
    r.Component<Animator>("Animator").Base<SceneComponent>().Field("m_Controller", &Animator::m_Controller);

    // --- Audio -------------------------------------------------------------------------------
    r.Asset<AudioClip>("AudioClip")
        .Base<DataAsset>()
        .Field("m_File", &AudioClip::m_File)
        .Field("m_Length", &AudioClip::m_Length);
    // Besides its fields this type registers two operations by name. Their member functions are
    // template arguments, so they are fixed at compile time, while the fields are passed as
    // ordinary arguments.
    r.Component<AudioSource>("AudioSource")
        .Base<SceneComponent>()
        .Field("m_Clip", &AudioSource::m_Clip)
        .Field("m_Volume", &AudioSource::m_Volume)
        .Field("m_Pitch", &AudioSource::m_Pitch)
        .Field("m_Loop", &AudioSource::m_Loop)
        .Operation<&AudioSource::Play>("Play")
        .Operation<&AudioSource::Stop>("Stop");
}

} // namespace Platform
