#pragma once
// How the view is shown: mono (a desktop window) or stereo (a phone in a viewer: two eyes side
// by side, seen through lenses), and the gaze reticle at the centre of each eye.

#include "platform/core/Math.h"

namespace Platform
{

// The optics of a phone viewer, as viewer makers publish them.
struct ViewerProfile
{
    float m_FieldOfView = 80.0f; // vertical, degrees, of each eye's picture
    // Radial lens distortion: a point seen at tan-angle r shows the picture at
    // r * (1 + k1 r^2 + k2 r^4). Zero for both: no distortion pass effect.
    float m_K1 = 0.34f;
    float m_K2 = 0.55f;
};

struct ViewSettings
{
    bool m_Stereo = false;
    float m_EyeSeparation = 0.064f; // scene units (metres) between the two eyes
    ViewerProfile m_Viewer;
    bool m_ShowReticle = true;
    Colour m_ReticleColour{1.0f, 1.0f, 1.0f, 0.9f};
    float m_ReticleSize = 0.03f; // outer diameter as a share of the eye's height
};

} // namespace Platform
