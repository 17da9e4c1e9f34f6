/*
 * Turns vectors, rotations and colours into named float members for the object-graph serialiser
 * and back again. Each surrogate is a pair: GetObjectData sets the record's type and adds its
 * members, and SetObjectData builds a value from the same names. The selector ties each surrogate
 * to a native value type, and readers and writers reach them through it. Member names and type
 * names are therefore the stored format, and a change to one side of a pair has to be made on the
 * other.
 */
#include "framework/io/CorvaneSerializationSurrogates.h"

namespace Corvane::CorvaneSerialization
{

using Platform::GraphValue;
using Platform::SerializationInfo;
using Platform::StreamingContext;
using Platform::SurrogateSelector;

class CorvaneSerializationSurrogates::Vector3SerializationSurrogate final
    : public Platform::SerializationSurrogate
{
public:
    void GetObjectData(const GraphValue& obj, SerializationInfo& info, StreamingContext) const override
    {
        const Platform::Vec3 v = obj.AsVector3();
        info.SetType("Platform::Vec3", "Platform");
        info.AddValue("x", v.x);
        info.AddValue("y", v.y);
        info.AddValue("z", v.z);
    }
    // The object passed in is ignored and a new value is returned, so the caller has to use the
    // result; nothing is filled in place.
    GraphValue SetObjectData(const GraphValue&, const SerializationInfo& info, StreamingContext,
                             const SurrogateSelector*) const override
    {
        // Members are fetched by name, so the order in which they were added does not matter here,
        // but the names must match those GetObjectData wrote.
        return GraphValue::Vector3({info.GetSingle("x"), info.GetSingle("y"), info.GetSingle("z")});
    }
};

class CorvaneSerializationSurrogates::Vector2SerializationSurrogate final
    : public Platform::SerializationSurrogate
{
public:
    void GetObjectData(const GraphValue& obj, SerializationInfo& info, StreamingContext) const override
    {
        const Platform::Vec2 v = obj.AsVector2();
        info.SetType("Platform::Vec2", "Platform");
        info.AddValue("x", v.x);
        info.AddValue("y", v.y);
    }
    GraphValue SetObjectData(const GraphValue&, const SerializationInfo& info, StreamingContext,
                             const SurrogateSelector*) const override
    {
        return GraphValue::Vector2({info.GetSingle("x"), info.GetSingle("y")});
    }
};

class CorvaneSerializationSurrogates::QuaternionSerializationSurrogate final
    : public Platform::SerializationSurrogate
{
public:
    void GetObjectData(const GraphValue& obj, SerializationInfo& info, StreamingContext) const override
    {
        const Platform::Quat q = obj.AsQuaternion();
        info.SetType("Platform::Quat", "Platform");
        info.AddValue("x", q.x);
        info.AddValue("y", q.y);
        info.AddValue("z", q.z);
        info.AddValue("w", q.w);
    }
    GraphValue SetObjectData(const GraphValue&, const SerializationInfo& info, StreamingContext,
                             const SurrogateSelector*) const override
    {
        // The constructor takes w first, whereas the record lists w last. A record of x 0, y 0, z
        // 0, w 1 has to become Quat(1, 0, 0, 0); passing the members in record order would yield a
        // different rotation.
        return GraphValue::Quaternion(Platform::Quat(info.GetSingle("w"), info.GetSingle("x"),
                                                     info.GetSingle("y"), info.GetSingle("z")));
    }
};

class CorvaneSerializationSurrogates::ColourSerializationSurrogate final
    : public Platform::SerializationSurrogate
{
public:
    void GetObjectData(const GraphValue& obj, SerializationInfo& info, StreamingContext) const override
    {
        const Platform::Colour c = obj.AsColour();
        // The four channels are stored as they are, with no clamping or conversion to bytes here,
        // so r 1, g 0.5, b 0, a 1 is written with just those numbers.
        info.SetType("Platform::Colour", "Platform");
        info.AddValue("r", c.r);
        info.AddValue("g", c.g);
        info.AddValue("b", c.b);
        info.AddValue("a", c.a);
    }
    GraphValue SetObjectData(const GraphValue&, const SerializationInfo& info, StreamingContext,
                             const SurrogateSelector*) const override
    {
        return GraphValue::Colour(
            {info.GetSingle("r"), info.GetSingle("g"), info.GetSingle("b"), info.GetSingle("a")});
    }
};

std::unique_ptr<SurrogateSelector> CorvaneSerializationSurrogates::GetSurrogateSelector()
{
    auto selector = std::make_unique<SurrogateSelector>();
    // With every context state selected, the choice of surrogate depends on the value type alone.
    const StreamingContext all{Platform::StreamingContextStates::All};
    // Ownership of each surrogate moves into the selector, so they need no other holder.
    selector->AddSurrogate(Platform::NativeType::Vector3, all,
                           std::make_unique<Vector3SerializationSurrogate>());
    selector->AddSurrogate(Platform::NativeType::Vector2, all,
                           std::make_unique<Vector2SerializationSurrogate>());
    selector->AddSurrogate(Platform::NativeType::Quaternion, all,
                           std::make_unique<QuaternionSerializationSurrogate>());
    selector->AddSurrogate(Platform::NativeType::Colour, all,
                           std::make_unique<ColourSerializationSurrogate>());
    return selector;
}

const SurrogateSelector& CorvaneSerializationSurrogates::SharedSelector()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it. The language makes this initialisation happen once
    // even when threads race, and the const result keeps callers from adding surrogates to the
    // shared selector.
    static const std::unique_ptr<SurrogateSelector> selector = GetSurrogateSelector();
    return *selector;
}

} // namespace Corvane::CorvaneSerialization
