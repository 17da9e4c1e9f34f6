/*
 * Enters the global fade's two enums, its manager, the forwarding asset and the callback component
 * in the process-wide type registry. Each entry pairs a name with a member pointer or an enum
 * value, so renaming a member in code leaves the registered name as it was until the string is
 * changed too.
 */
#include "framework/fade/FadeTypes.h"

#include "framework/fade/FadeManager.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void RegisterFadeTypes()
{
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();
    r.Enum<GlobalFadeType>("Corvane::GlobalFadeType", {{"FadeToOpaque", GlobalFadeType::FadeToOpaque},
                                                       {"FadeToClear", GlobalFadeType::FadeToClear}});
    r.Enum<FadeStates>("Corvane::FadeStates", {{"IsFullyFadedOut", FadeStates::IsFullyFadedOut},
                                               {"IsFadingIn", FadeStates::IsFadingIn},
                                               {"IsFullyFadedIn", FadeStates::IsFullyFadedIn},
                                               {"IsFadingOut", FadeStates::IsFadingOut}});
    // The same seven fields, under the same names, as in FadeManager::Describe; a change to one
    // list has to be made in the other as well. The private state of a running fade appears in
    // neither.
    r.Component<FadeManager>("Corvane::FadeManager")
        .Base<Platform::SceneComponent>()
        .Field("m_CanvasGroup", &FadeManager::m_CanvasGroup)
        .Field("m_DefaultBackgroundParent", &FadeManager::m_DefaultBackgroundParent)
        .Field("m_LandscapeBackgroundParent", &FadeManager::m_LandscapeBackgroundParent)
        .Field("m_PortraitBackgroundParent", &FadeManager::m_PortraitBackgroundParent)
        .Field("m_UseOrientation", &FadeManager::m_UseOrientation)
        .Field("m_OnFadeToOpaqueFinished", &FadeManager::m_OnFadeToOpaqueFinished)
        .Field("m_OnFadeToClearFinished", &FadeManager::m_OnFadeToClearFinished);

    // Both forms of each fade carry its name; an authored listener picks one by its argument
    // (a number, or the id of a StaticFloatData).
    using FloatForm = void (FadeHelperObject::*)(float);
    using AssetForm = void (FadeHelperObject::*)(::StaticFloatData*);
    // FadeToOpaque and FadeToClear each name two functions, so their address is ambiguous until a
    // cast picks the form. The two ForceFully calls have one form each and need none.
    r.Asset<FadeHelperObject>("Corvane::FadeHelperObject")
        .Base<Platform::DataAsset>()
        .Operation<&FadeHelperObject::ForceFullyOpaque>("ForceFullyOpaque")
        .Operation<&FadeHelperObject::ForceFullyClear>("ForceFullyClear")
        .Operation<static_cast<FloatForm>(&FadeHelperObject::FadeToOpaque)>("FadeToOpaque")
        .Operation<static_cast<AssetForm>(&FadeHelperObject::FadeToOpaque)>("FadeToOpaque")
        .Operation<static_cast<FloatForm>(&FadeHelperObject::FadeToClear)>("FadeToClear")
        .Operation<static_cast<AssetForm>(&FadeHelperObject::FadeToClear)>("FadeToClear");

    // Only TriggerEvent is offered as an operation; Callback is reached through the fade hooks,
    // and Cleanup from Callback and OnDestroy.
    r.Component<FadeWithCallback>("Corvane::FadeWithCallback")
        .Base<Platform::SceneComponent>()
        .Field("m_FadeType", &FadeWithCallback::m_FadeType)
        .Field("m_Speed", &FadeWithCallback::m_Speed)
        .Field("m_CallbackEvents", &FadeWithCallback::m_CallbackEvents)
        .Operation<&FadeWithCallback::TriggerEvent>("TriggerEvent");
}

} // namespace Corvane
