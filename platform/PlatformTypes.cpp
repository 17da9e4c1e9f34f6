#include "platform/PlatformTypes.h"

#include "platform/ToolkitTypes.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

void RegisterPlatformTypes()
{
    World::SetRenderStep(&Camera::RenderAll);

    TypeRegistry& r = TypeRegistry::Get();
    r.SceneObjectType<SceneObject>("SceneObject").Operation<&SceneObject::SetActive>("SetActive");
    r.Component<SceneComponent>("SceneComponent").Operation<&SceneComponent::SetEnabled>("SetEnabled");
    r.Asset<DataAsset>("DataAsset");
    RegisterRenderTypes();

    r.Component<Camera>("Camera")
        .Base<SceneComponent>()
        .Field("m_FieldOfView", &Camera::m_FieldOfView)
        .Field("m_NearClip", &Camera::m_NearClip)
        .Field("m_FarClip", &Camera::m_FarClip)
        .Field("m_Depth", &Camera::m_Depth)
        .Field("m_BackgroundColour", &Camera::m_BackgroundColour)
        .Field("m_Orthographic", &Camera::m_Orthographic)
        .Field("m_OrthographicSize", &Camera::m_OrthographicSize)
        .Field("m_ViewportRect", &Camera::m_ViewportRect)
        .Field("m_ClearFlags", &Camera::m_ClearFlags)
        .Field("m_CullingMask", &Camera::m_CullingMask)
        .Field("m_TargetTexture", &Camera::m_TargetTexture)
        .Field("m_UseOcclusionCulling", &Camera::m_UseOcclusionCulling)
        .Field("m_AllowHDR", &Camera::m_AllowHDR)
        .Field("m_AllowMSAA", &Camera::m_AllowMSAA);

    r.Component<Collider>("Collider")
        .Base<SceneComponent>()
        .Field("m_IsTrigger", &Collider::m_IsTrigger)
        .Field("m_Center", &Collider::m_Center);
    r.Component<BoxCollider>("BoxCollider").Base<Collider>().Field("m_Size", &BoxCollider::m_Size);
    r.Component<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("m_Radius", &SphereCollider::m_Radius);

    r.Asset<Sprite>("Sprite")
        .Base<DataAsset>()
        .Field("m_Texture", &Sprite::m_Texture)
        .Field("m_Rect", &Sprite::m_Rect)
        .Field("m_TextureAsset", &Sprite::m_TextureAsset)
        .Field("m_Pivot", &Sprite::m_Pivot)
        .Field("m_PixelsPerUnit", &Sprite::m_PixelsPerUnit);
    r.Component<CanvasGroup>("CanvasGroup")
        .Base<SceneComponent>()
        .Field("m_Alpha", &CanvasGroup::m_Alpha)
        .Field("m_Interactable", &CanvasGroup::m_Interactable)
        .Field("m_BlocksRaycasts", &CanvasGroup::m_BlocksRaycasts)
        .Field("m_IgnoreParentGroups", &CanvasGroup::m_IgnoreParentGroups)
        .Operation<&CanvasGroup::SetAlpha>("SetAlpha");
    r.Component<Image>("Image")
        .Base<SceneComponent>()
        .Field("m_Colour", &Image::m_Colour)
        .Field("m_Sprite", &Image::m_Sprite)
        .Field("m_FillAmount", &Image::m_FillAmount)
        .Field("m_Type", &Image::m_Type)
        .Operation<&Image::SetFillAmount>("SetFillAmount")
        .Operation<&Image::SetSprite>("SetSprite");
    r.Component<Text>("Text")
        .Base<SceneComponent>()
        .Field("m_Text", &Text::m_Text)
        .Field("m_Colour", &Text::m_Colour)
        .Field("m_FontSize", &Text::m_FontSize)
        .Field("m_Font", &Text::m_Font)
        .Field("m_Alignment", &Text::m_Alignment)
        .Operation<&Text::SetText>("SetText");
    r.Component<Button>("Button")
        .Base<SceneComponent>()
        .Field("m_Interactable", &Button::m_Interactable)
        .Field("m_OnClick", &Button::m_OnClick)
        .Field("m_Transition", &Button::m_Transition)
        .Field("m_Colours", &Button::m_Colours)
        .Field("m_SpriteState", &Button::m_SpriteState)
        .Field("m_TargetGraphic", &Button::m_TargetGraphic)
        .Operation<&Button::Click>("Click")
        .Operation<&Button::SetInteractable>("SetInteractable");

    RegisterToolkitTypes();
}

} // namespace Platform
