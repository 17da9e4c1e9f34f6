/*
 * Describes the rectangle offsets and the camera start-up settings to the reflection registry.
 * Each static Describe opens a record under the type's name and lists its fields on it, without
 * needing an instance.
 */
#include "framework/library/LibraryRecords.h"

#include "platform/reflect/TypeRegistry.h"

void Offsets::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<Offsets>("Offsets");
    REFLECT_FIELD(type, m_LeftOffset);
    REFLECT_FIELD(type, m_UpperOffset);
    REFLECT_FIELD(type, m_RightOffset);
    REFLECT_FIELD(type, m_LowerOffset);
}

// Lists all eleven data members; a member added to the struct stays out of this description until
// it gets a line here.
void CameraSettings::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<CameraSettings>("CameraSettings");
    REFLECT_FIELD(type, m_InitialViewportRect);
    REFLECT_FIELD(type, m_InitialCameraPosition);
    REFLECT_FIELD(type, m_InitialCameraName);
    REFLECT_FIELD(type, m_InitialCameraOrthographicSize);
    REFLECT_FIELD(type, m_InitialNearClippingPlane);
    REFLECT_FIELD(type, m_InitialFarClippingPlane);
    REFLECT_FIELD(type, m_InitialDepth);
    REFLECT_FIELD(type, m_InitialCameraIsOrthographic);
    REFLECT_FIELD(type, m_InitialUseOcclusionCulling);
    REFLECT_FIELD(type, m_InitialAllowHDR);
    REFLECT_FIELD(type, m_InitialAllowMSAA);
}
