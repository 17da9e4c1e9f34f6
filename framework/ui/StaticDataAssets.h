#pragma once
// Authored constants: each asset holds one value (or a small fixed group of values) stored once
// in the project and referenced by many components or passed as the argument of an authored
// hook. Code reads the public fields directly; the defaults are those of a new asset.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/image/Texture.h"
#include "platform/scene/DataAsset.h"
#include "platform/ui/ColourBlock.h"
#include "platform/ui/Widgets.h"

namespace Corvane::DataObjects
{

class StaticBooleanData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    bool m_Value = true;
};

// No array until one is authored (distinct from an authored empty array).
class StaticSpriteArray final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::optional<std::vector<Platform::Ref<Platform::Sprite>>> m_Sprites;
};

// Always an array; empty on creation.
class StaticStringArray final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<std::string> m_Strings;
};

// No array until one is authored.
class StaticTextureArray final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::optional<std::vector<Platform::Ref<Platform::Texture>>> m_Textures;
};

} // namespace Corvane::DataObjects

class StaticAnimationCurveData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::AnimationCurve m_Curve;

    // The curve's value at time `alpha`.
    float Evaluate(float alpha) const { return m_Curve.Evaluate(alpha); }
};

class StaticButtonColoursData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::ColourBlock m_ColourBlock; // every colour white, multiplier 1, fade 0.1 s
};

class StaticColourData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Colour m_Value{1.0f, 1.0f, 1.0f, 1.0f};
};

class StaticFloatData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_Value = 1.0f;
};

class StaticFloatRangeData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_MinimumValue = 0.0f;
    float m_MaximumValue = 1.0f;

    // Uniform in [minimum, maximum], both ends included, from the current world's shared
    // random generator. Throws std::logic_error when there is no world.
    float GetRandomValue() const;
};

class StaticIntegerData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::int32_t m_Value = 1;
};

class StaticQuaternionData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Quat m_Value = Platform::IdentityRotation();
};

class StaticRectData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Rect m_Value{0.0f, 0.0f, 1.0f, 1.0f};
};

class StaticStringData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Value;
};

class StaticTransformData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Vec3 m_PositionValue{0.0f, 0.0f, 0.0f};
    Platform::Vec3 m_RotationEulersValue{0.0f, 0.0f, 0.0f}; // degrees
    Platform::Vec3 m_ScaleValue{1.0f, 1.0f, 1.0f};
};

class StaticVector2Data final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Vec2 m_Value{1.0f, 1.0f};
};

class StaticVector3Data final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Vec3 m_Value{1.0f, 1.0f, 1.0f};
};

class StaticVector4Data final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Vec4 m_Value{1.0f, 1.0f, 1.0f, 1.0f};
};

// A marker asset that carries no value.
class StaticVoidData final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);
};
