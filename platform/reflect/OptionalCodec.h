#pragma once
// Fields that may hold no value at all, as distinct from an empty one: std::optional<T> reads
// JSON null as "none" and anything else as a T; it writes "none" as null.

#include <optional>

#include "platform/reflect/Codec.h"

namespace Platform
{

template <class T>
struct ValueCodec<std::optional<T>>
{
    static void Read(std::optional<T>& v, const Json& j, ReadContext& ctx)
    {
        if (j.is_null())
        {
            v.reset();
            return;
        }
        v.emplace();
        ValueCodec<T>::Read(*v, j, ctx);
    }
    static void Write(const std::optional<T>& v, Json& j, WriteContext& ctx)
    {
        if (v)
        {
            ValueCodec<T>::Write(*v, j, ctx);
        }
        else
        {
            j = nullptr;
        }
    }
    static std::string Describe() { return ValueCodec<T>::Describe() + " or null"; }
    static Json Schema() { return {{"oneOf", Json::array({ValueCodec<T>::Schema(), {{"type", "null"}}})}}; }
};

} // namespace Platform
