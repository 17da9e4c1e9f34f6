/*
 * Registers the static data assets with the shared type registry in a single pass. Each chained
 * statement names an asset and its DataAsset base, then adds pointers to its fields and, for the
 * curve and the float range, an operation. The names and members match those in the classes' own
 * Describe methods, so a rename has to be made in both places.
 */
#include "framework/ui/UITypes.h"

#include "framework/ui/StaticDataAssets.h"
#include "platform/reflect/OptionalCodec.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::UI
{

// There is no once-only guard here: every call runs all the registrations again and relies on the
// registry to accept a name it already holds.
void RegisterUITypes()
{
    using namespace Corvane::DataObjects;
    using Platform::DataAsset;
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();

    // Fields go in as ordinary member pointers, while the operation is a template argument and so
    // is fixed at compile time. The strings are separate from the C++ names and do not follow a
    // rename.
    r.Asset<StaticAnimationCurveData>("StaticAnimationCurveData")
        .Base<DataAsset>()
        .Field("m_Curve", &StaticAnimationCurveData::m_Curve)
        .Operation<&StaticAnimationCurveData::Evaluate>("Evaluate");
    // The using-directive shortens only the C++ name; the registered string still has to carry the
    // full namespace.
    r.Asset<StaticBooleanData>("Corvane::DataObjects::StaticBooleanData")
        .Base<DataAsset>()
        .Field("m_Value", &StaticBooleanData::m_Value);
    r.Asset<StaticButtonColoursData>("StaticButtonColoursData")
        .Base<DataAsset>()
        .Field("m_ColourBlock", &StaticButtonColoursData::m_ColourBlock);
    r.Asset<StaticColourData>("StaticColourData")
        .Base<DataAsset>()
        .Field("m_Value", &StaticColourData::m_Value);
    r.Asset<StaticFloatData>("StaticFloatData").Base<DataAsset>().Field("m_Value", &StaticFloatData::m_Value);
    r.Asset<StaticFloatRangeData>("StaticFloatRangeData")
        .Base<DataAsset>()
        .Field("m_MinimumValue", &StaticFloatRangeData::m_MinimumValue)
        .Field("m_MaximumValue", &StaticFloatRangeData::m_MaximumValue)
        .Operation<&StaticFloatRangeData::GetRandomValue>("GetRandomValue");
    r.Asset<StaticIntegerData>("StaticIntegerData")
        .Base<DataAsset>()
        .Field("m_Value", &StaticIntegerData::m_Value);
    r.Asset<StaticQuaternionData>("StaticQuaternionData")
        .Base<DataAsset>()
        .Field("m_Value", &StaticQuaternionData::m_Value);
    r.Asset<StaticRectData>("StaticRectData").Base<DataAsset>().Field("m_Value", &StaticRectData::m_Value);
    r.Asset<StaticSpriteArray>("Corvane::DataObjects::StaticSpriteArray")
        .Base<DataAsset>()
        .Field("m_Sprites", &StaticSpriteArray::m_Sprites);
    r.Asset<StaticStringArray>("Corvane::DataObjects::StaticStringArray")
        .Base<DataAsset>()
        .Field("m_Strings", &StaticStringArray::m_Strings);
    r.Asset<StaticStringData>("StaticStringData")
        .Base<DataAsset>()
        .Field("m_Value", &StaticStringData::m_Value);
    r.Asset<StaticTextureArray>("Corvane::DataObjects::StaticTextureArray")
        .Base<DataAsset>()
        .Field("m_Textures", &StaticTextureArray::m_Textures);
    r.Asset<StaticTransformData>("StaticTransformData")
        .Base<DataAsset>()
        .Field("m_PositionValue", &StaticTransformData::m_PositionValue)
        .Field("m_RotationEulersValue", &StaticTransformData::m_RotationEulersValue)
        .Field("m_ScaleValue", &StaticTransformData::m_ScaleValue);
    r.Asset<StaticVector2Data>("StaticVector2Data")
        .Base<DataAsset>()
        .Field("m_Value", &StaticVector2Data::m_Value);
    r.Asset<StaticVector3Data>("StaticVector3Data")
        .Base<DataAsset>()
        .Field("m_Value", &StaticVector3Data::m_Value);
    r.Asset<StaticVector4Data>("StaticVector4Data")
        .Base<DataAsset>()
        .Field("m_Value", &StaticVector4Data::m_Value);
    // A marker asset has no fields, so its chain ends at the base.
    r.Asset<StaticVoidData>("StaticVoidData").Base<DataAsset>();
}

} // namespace Corvane::UI
