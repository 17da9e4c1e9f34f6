/*
 * Registers the offsets and camera settings records with the global type registry in one call.
 * Each record is opened by name and its fields are chained on as pairs of a name and a member
 * pointer.
 */
#include "framework/library/LibraryTypes.h"

#include "framework/library/LibraryRecords.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void RegisterLibraryTypes()
{
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();
    // The member pointers are checked by the compiler but the strings are not, so renaming a
    // member means changing its string by hand. These names match those in Offsets::Describe.
    r.Record<Offsets>("Offsets")
        .Field("m_LeftOffset", &Offsets::m_LeftOffset)
        .Field("m_UpperOffset", &Offsets::m_UpperOffset)
        .Field("m_RightOffset", &Offsets::m_RightOffset)
        .Field("m_LowerOffset", &Offsets::m_LowerOffset);
    // The record name and field list repeat CameraSettings::Describe, so a change to one belongs
    // in the other too.
    r.Record<CameraSettings>("CameraSettings")
        .Field("m_InitialViewportRect", &CameraSettings::m_InitialViewportRect)
        .Field("m_InitialCameraPosition", &CameraSettings::m_InitialCameraPosition)
        .Field("m_InitialCameraName", &CameraSettings::m_InitialCameraName)
        .Field("m_InitialCameraOrthographicSize", &CameraSettings::m_InitialCameraOrthographicSize)
        .Field("m_InitialNearClippingPlane", &CameraSettings::m_InitialNearClippingPlane)
        .Field("m_InitialFarClippingPlane", &CameraSettings::m_InitialFarClippingPlane)
        .Field("m_InitialDepth", &CameraSettings::m_InitialDepth)
        .Field("m_InitialCameraIsOrthographic", &CameraSettings::m_InitialCameraIsOrthographic)
        .Field("m_InitialUseOcclusionCulling", &CameraSettings::m_InitialUseOcclusionCulling)
        .Field("m_InitialAllowHDR", &CameraSettings::m_InitialAllowHDR)
        .Field("m_InitialAllowMSAA", &CameraSettings::m_InitialAllowMSAA);
}

} // namespace Corvane
