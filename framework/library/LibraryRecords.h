#pragma once
// The small value records of the utility library: argument-parsing results, rectangle offsets
// and a camera's start-up settings.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace Platform
{
class TypeRegistry;
}

// The result of reading one launch-argument parameter. The default (no text, false) means the
// parameter was not found.
struct ArgResult
{
    std::optional<std::string> m_Value;
    bool m_IsValidResult = false;
};

// Insets from the four edges of a rectangle, in unscaled units.
struct Offsets
{
    static void Describe(Platform::TypeRegistry& registry);

    float m_LeftOffset = 0.0f;
    float m_UpperOffset = 0.0f;
    float m_RightOffset = 0.0f;
    float m_LowerOffset = 0.0f;

    Offsets() = default;
    Offsets(float left, float upper, float right, float lower)
        : m_LeftOffset(left), m_UpperOffset(upper), m_RightOffset(right), m_LowerOffset(lower)
    {
    }
    friend bool operator==(const Offsets&, const Offsets&) = default;
};

// How a camera starts: applied by CorvaneLibrary::AssignCameraSettings.
struct CameraSettings
{
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Rect m_InitialViewportRect{0.0f, 0.0f, 1.0f, 1.0f}; // viewport units
    Platform::Vec3 m_InitialCameraPosition{0.0f};
    std::string m_InitialCameraName;
    float m_InitialCameraOrthographicSize = 5.0f;
    float m_InitialNearClippingPlane = 0.3f;
    float m_InitialFarClippingPlane = 1000.0f;
    std::int32_t m_InitialDepth = 0;
    bool m_InitialCameraIsOrthographic = false;
    bool m_InitialUseOcclusionCulling = false;
    bool m_InitialAllowHDR = false;
    bool m_InitialAllowMSAA = false;

    // Serialised records start from these defaults (those of the short form below, at the
    // origin, unnamed, perspective, orthographic size 5).
    CameraSettings() = default;
    // Occlusion culling, HDR and MSAA off, depth 0, planes 0.3 and 1000, the whole viewport.
    CameraSettings(const Platform::Vec3& position, std::string name, bool IsOrthographic,
                   float orthographicSize)
        : m_InitialCameraPosition(position), m_InitialCameraName(std::move(name)),
          m_InitialCameraOrthographicSize(orthographicSize), m_InitialCameraIsOrthographic(IsOrthographic)
    {
    }
    CameraSettings(const Platform::Vec3& position, std::string name, bool IsOrthographic,
                   float orthographicSize, bool useOcclusionCulling, bool allowHDR, bool allowMSAA,
                   float nearClippingPlane, float farClippingPlane, std::int32_t depth,
                   const Platform::Rect& viewportRect)
        : m_InitialViewportRect(viewportRect), m_InitialCameraPosition(position),
          m_InitialCameraName(std::move(name)), m_InitialCameraOrthographicSize(orthographicSize),
          m_InitialNearClippingPlane(nearClippingPlane), m_InitialFarClippingPlane(farClippingPlane),
          m_InitialDepth(depth), m_InitialCameraIsOrthographic(IsOrthographic),
          m_InitialUseOcclusionCulling(useOcclusionCulling), m_InitialAllowHDR(allowHDR),
          m_InitialAllowMSAA(allowMSAA)
    {
    }
};
