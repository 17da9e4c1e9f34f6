#pragma once
// The colours a button shows in each of its states, and how it moves between them.

#include "platform/core/Math.h"

namespace Platform
{

class TypeRegistry;

struct ColourBlock
{
    static void Describe(TypeRegistry& registry);

    Colour m_NormalColour;
    Colour m_HighlightedColour;
    Colour m_PressedColour;
    Colour m_SelectedColour;
    Colour m_DisabledColour;
    float m_ColourMultiplier = 1.0f; // the state colour is multiplied by this, then clamped to 0..1
    float m_FadeDuration = 0.1f;     // seconds from one state colour to the next

    friend bool operator==(const ColourBlock&, const ColourBlock&) = default;
};

} // namespace Platform
