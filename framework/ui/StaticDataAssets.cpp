/*
 * Describes the authored value assets to the type registry and draws the random number of the
 * float range asset. Each Describe gives its asset a name and the DataAsset base, then adds what
 * fields and operations it has; the classes with a lone m_Value share one template for this. The
 * Describe methods work only on the registry handed to them, while GetRandomValue depends on there
 * being a current world.
 */
#include "framework/ui/StaticDataAssets.h"

#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

// The asset keeps no world of its own, so the current one is looked up on every call. Each draw
// advances that world's generator, so results also depend on what else has drawn from it.
float StaticFloatRangeData::GetRandomValue() const
{
    Platform::World* world = Platform::World::Current();
    if (!world)
    {
        // Throwing keeps a missing world apart from a real draw; a fallback such as the minimum
        // would look like a valid result.
        throw std::logic_error(
            "StaticFloatRangeData.GetRandomValue: there is no world to draw a random value from");
    }
    return world->GetRandom().Range(m_MinimumValue, m_MaximumValue);
}

namespace
{
// The assets that hold one authored value, m_Value.
template <class T>
void DescribeValueAsset(Platform::TypeRegistry& registry, const char* name)
{
    // The type of Asset<T>(name) depends on T, so Base needs the `template` keyword; without it
    // the < would be read as less-than.
    auto type = registry.Asset<T>(name).template Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_Value);
}
} // namespace

void StaticAnimationCurveData::Describe(Platform::TypeRegistry& registry)
{
    // DataAsset needs no Platform:: here because the name is inherited from the base class. The
    // free template above is outside the class and has to spell it out.
    auto type = registry.Asset<StaticAnimationCurveData>("StaticAnimationCurveData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Curve);
    REFLECT_OPERATION(type, Evaluate);
}

void StaticButtonColoursData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticButtonColoursData>("StaticButtonColoursData").Base<DataAsset>();
    REFLECT_FIELD(type, m_ColourBlock);
}

void StaticColourData::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticColourData>(registry, "StaticColourData");
}

void StaticFloatData::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticFloatData>(registry, "StaticFloatData");
}

void StaticFloatRangeData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticFloatRangeData>("StaticFloatRangeData").Base<DataAsset>();
    REFLECT_FIELD(type, m_MinimumValue);
    REFLECT_FIELD(type, m_MaximumValue);
    REFLECT_OPERATION(type, GetRandomValue);
}

void StaticIntegerData::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticIntegerData>(registry, "StaticIntegerData");
}

void StaticQuaternionData::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticQuaternionData>(registry, "StaticQuaternionData");
}

void StaticRectData::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticRectData>(registry, "StaticRectData");
}

void StaticStringData::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticStringData>(registry, "StaticStringData");
}

void StaticTransformData::Describe(Platform::TypeRegistry& registry)
{
    // The rotation is registered as Euler angles, unlike StaticQuaternionData, which holds a
    // quaternion.
    auto type = registry.Asset<StaticTransformData>("StaticTransformData").Base<DataAsset>();
    REFLECT_FIELD(type, m_PositionValue);
    REFLECT_FIELD(type, m_RotationEulersValue);
    REFLECT_FIELD(type, m_ScaleValue);
}

void StaticVector2Data::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticVector2Data>(registry, "StaticVector2Data");
}

void StaticVector3Data::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticVector3Data>(registry, "StaticVector3Data");
}

void StaticVector4Data::Describe(Platform::TypeRegistry& registry)
{
    DescribeValueAsset<StaticVector4Data>(registry, "StaticVector4Data");
}

void StaticVoidData::Describe(Platform::TypeRegistry& registry)
{
    // There is nothing to add after the base, so the result of the chain is not kept.
    registry.Asset<StaticVoidData>("StaticVoidData").Base<DataAsset>();
}

namespace Corvane::DataObjects
{

void StaticBooleanData::Describe(Platform::TypeRegistry& registry)
{
    // The registered name includes the namespace, unlike those of the global assets above. It is a
    // plain string, so moving the class in C++ would not change it.
    DescribeValueAsset<StaticBooleanData>(registry, "Corvane::DataObjects::StaticBooleanData");
}

void StaticSpriteArray::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<StaticSpriteArray>("Corvane::DataObjects::StaticSpriteArray").Base<DataAsset>();
    REFLECT_FIELD(type, m_Sprites);
}

void StaticStringArray::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<StaticStringArray>("Corvane::DataObjects::StaticStringArray").Base<DataAsset>();
    REFLECT_FIELD(type, m_Strings);
}

void StaticTextureArray::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<StaticTextureArray>("Corvane::DataObjects::StaticTextureArray").Base<DataAsset>();
    REFLECT_FIELD(type, m_Textures);
}

} // namespace Corvane::DataObjects
