#include "framework/ui/StaticDataAssets.h"

#include <stdexcept>

#include "platform/scene/World.h"

float StaticFloatRangeData::GetRandomValue() const
{
    Platform::World* world = Platform::World::Current();
    if (!world)
    {
        throw std::logic_error(
            "StaticFloatRangeData.GetRandomValue: there is no world to draw a random value from");
    }
    return world->GetRandom().Range(m_MinimumValue, m_MaximumValue);
}
