#pragma once
// Animation curves: keys with in and out tangents, cubic Hermite between neighbouring keys,
// held at the first and last key's value outside them.

#include <string>
#include <vector>

#include "platform/reflect/FieldCodec.h"

namespace Platform
{

struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve
{
public:
    AnimationCurve() = default;
    // Keys are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // 0 with no keys; the only key's value with one; the first key's value for a NaN time.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& GetKeys() const { return m_Keys; }
    void AddKey(const Keyframe& key);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both ends: from 0 to 1 over 0..1 this is 3t² − 2t³.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> m_Keys;
};

// {"keys": [{"time": 0, "value": 0, "in": 0, "out": 0}, ...]}, or the shorthands
// "linear" and "easeInOut" for the 0..1 curves. Declared here, so that every use of a curve
// field sees it; defined in AnimationCurve.cpp.
template <>
struct CodecOf<AnimationCurve>
{
    static const FieldCodec& Get();
};

} // namespace Platform
