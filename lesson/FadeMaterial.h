#pragma once
// Fades the colour alpha of the materials of a set of meshes from m_StartAlpha to m_EndAlpha,
// once, after Trigger(), then fires m_FadeCompleteEvent. Each renderer gets its own material copy,
// so that the shared material (and every other mesh drawn with it) keeps its colour. The fade
// time is never reset: a later Trigger() completes at once, fires the hook again and leaves the
// end colour.

#include <vector>

#include "framework/core/Hooks.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneComponent.h"

class FadeMaterial : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<Platform::MeshRenderer>> m_MeshRenderer; // the first one gives the colour
    bool m_FadeStarted = false;                                        // the fade is running
    float m_FadeDuration = 0.0f;                                       // seconds
    float m_StartAlpha = 0.0f;
    float m_EndAlpha = 0.0f;
    float m_FadeTime = 0.0f;                        // seconds faded so far; never reset
    Corvane::Events::VoidEvent m_FadeCompleteEvent; // fired when the fade ends
    Platform::Colour m_InitialColor;                // the first material's colour at m_StartAlpha
    Platform::Colour m_FadedColor;                  // the same colour at m_EndAlpha

    // Starts the fade.
    void Trigger() { m_FadeStarted = true; }

protected:
    void OnCreate() override;
    void OnFrame() override;
};
