/*
 * Evaluates keyed curves and converts them to and from JSON. The constructor and AddKey keep the
 * keys sorted by time, which Evaluate needs for its binary search. The codec builds curves through
 * the same constructor and factory functions, so curves loaded from data obey the same order.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>

#include "platform/reflect/Codec.h"

namespace Platform
{

// The sort is stable, so keys that share a time keep the order they were given in. Two such keys
// between others form a step: from that time on, the later one counts.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_Keys(std::move(keys))
{
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Inserts after any keys with the same time, which matches the order the constructor gives. No new
// sort is needed.
void AnimationCurve::AddKey(const Keyframe& key)
{
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    m_Keys.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const
{
    if (m_Keys.empty())
    {
        return 0.0f;
    }
    // If NaN went on, it would fail the next test too, and the search would then return the end,
    // which must not be read.
    if (!(time > m_Keys.front().time)) // also a time that is not a number
    {
        return m_Keys.front().value;
    }
    if (time >= m_Keys.back().time)
    {
        return m_Keys.back().value;
    }
    // The time now lies strictly between the first and last key, so the search finds a key that
    // has a neighbour before it.
    auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f)
    {
        return b.value;
    }
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The four weights blend two values and two slopes. Slopes are per unit of time while s runs
    // from 0 to 1, hence the factor dt. EaseInOut(0, 0, 1, 1) at 0.25 gives h01 = 0.15625, which
    // is the result.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1)
{
    // Two equal times would divide by zero, so the slope becomes 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1)
{
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value)
{
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

namespace
{

class CurveCodec final : public FieldCodec
{
public:
    void Read(void* value, const Json& j, ReadContext& ctx) const override;
    void Write(const void* value, Json& j, WriteContext& ctx) const override;
    std::string Describe() const override
    {
        return "a curve {\"keys\": [{\"time\", \"value\", \"in\", \"out\"}]}";
    }
#ifndef TRUSS_NO_SCHEMA
    Json Schema() const override
    {
        return {
            {"oneOf", Json::array({{{"enum", Json::array({"linear", "easeInOut"})}},
                                   {{"type", "object"}, {"properties", {{"keys", {{"type", "array"}}}}}}})}};
    }
#endif
};

// Relies on Expected and Fail not returning: the code after them assumes that the check passed, as
// where target is written through.
void CurveCodec::Read(void* value, const Json& j, ReadContext& ctx) const
{
    AnimationCurve& v = *static_cast<AnimationCurve*>(value);
    if (j.is_string())
    {
        const std::string name = j.get<std::string>();
        if (name == "linear")
        {
            v = AnimationCurve::Linear(0, 0, 1, 1);
            return;
        }
        if (name == "easeInOut")
        {
            v = AnimationCurve::EaseInOut(0, 0, 1, 1);
            return;
        }
        ctx.Expected(Describe() + " or \"linear\" or \"easeInOut\"", j);
    }
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array())
    {
        ctx.Expected(Describe(), j);
    }
    // Rejects extra members instead of skipping them, so a misspelt name is reported.
    for (auto it = j.begin(); it != j.end(); ++it)
    {
        if (it.key() != "keys")
        {
            ReadContext::Scope scope(ctx, it.key());
            ctx.Fail("unknown member \"" + it.key() + "\" of a curve (expected keys)");
        }
    }
    ReadContext::Scope scope(ctx, "keys");
    std::vector<Keyframe> keys;
    const Json& list = j["keys"];
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        ReadContext::Scope item(ctx, i);
        const Json& k = list[i];
        if (!k.is_object())
        {
            ctx.Expected("a key {\"time\", \"value\", \"in\", \"out\"}", k);
        }
        // Members left out of a key stay 0.
        Keyframe key;
        for (auto it = k.begin(); it != k.end(); ++it)
        {
            ReadContext::Scope member(ctx, it.key());
            float* target = it.key() == "time"    ? &key.time
                            : it.key() == "value" ? &key.value
                            : it.key() == "in"    ? &key.inTangent
                            : it.key() == "out"   ? &key.outTangent
                                                  : nullptr;
            if (!target)
            {
                ctx.Fail("unknown member \"" + it.key() + "\" of a key (expected time, value, in, out)");
            }
            *target = detail::ReadNumber(it.value(), ctx);
        }
        keys.push_back(key);
    }
    // Assigned only once the whole list is read. The constructor sorts, so the data may list keys
    // in any order.
    v = AnimationCurve(std::move(keys));
}

// Writes the keys form even for a curve read from a shorthand: "linear" comes back as two keys
// with slopes of 1.
void CurveCodec::Write(const void* value, Json& j, WriteContext&) const
{
    Json keys = Json::array();
    for (const Keyframe& k : static_cast<const AnimationCurve*>(value)->GetKeys())
    {
        keys.push_back({{"time", k.time}, {"value", k.value}, {"in", k.inTangent}, {"out", k.outTangent}});
    }
    j = {{"keys", keys}};
}

constexpr CurveCodec kCurve;

} // namespace

const FieldCodec& CodecOf<AnimationCurve>::Get()
{
    return kCurve;
}

} // namespace Platform
