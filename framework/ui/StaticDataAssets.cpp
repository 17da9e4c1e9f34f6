#include "framework/ui/StaticDataAssets.h"

#include <stdexcept>

#include "platform/reflect/OptionalCodec.h"
#include "platform/reflect/TypeRegistry.h"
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

void StaticAnimationCurveData::Describe(Platform::TypeRegistry& registry)
{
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
    auto type = registry.Asset<StaticColourData>("StaticColourData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticFloatData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticFloatData>("StaticFloatData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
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
    auto type = registry.Asset<StaticIntegerData>("StaticIntegerData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticQuaternionData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticQuaternionData>("StaticQuaternionData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticRectData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticRectData>("StaticRectData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticStringData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticStringData>("StaticStringData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticTransformData::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticTransformData>("StaticTransformData").Base<DataAsset>();
    REFLECT_FIELD(type, m_PositionValue);
    REFLECT_FIELD(type, m_RotationEulersValue);
    REFLECT_FIELD(type, m_ScaleValue);
}

void StaticVector2Data::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticVector2Data>("StaticVector2Data").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticVector3Data::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticVector3Data>("StaticVector3Data").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticVector4Data::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StaticVector4Data>("StaticVector4Data").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
}

void StaticVoidData::Describe(Platform::TypeRegistry& registry)
{
    registry.Asset<StaticVoidData>("StaticVoidData").Base<DataAsset>();
}

namespace Corvane::DataObjects
{

void StaticBooleanData::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<StaticBooleanData>("Corvane::DataObjects::StaticBooleanData").Base<DataAsset>();
    REFLECT_FIELD(type, m_Value);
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
