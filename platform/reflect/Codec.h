#pragma once
// Reading and writing registered values as JSON: the state of a read (the file, the JSON path of
// the value being read, the references and hooks left to resolve) and the helpers that the
// codecs of platform/reflect/FieldCodec.h share with codecs of other value types.

#include <cstddef>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"
#include "platform/event/EventHook.h"
#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/LoadError.h"
#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

// "a string", "an array", ... for messages.
std::string DescribeJson(const Json& json);

class ReadContext
{
public:
    explicit ReadContext(std::string file) : m_File(std::move(file)) {}

    const std::string& File() const { return m_File; }
    // JSON pointer of the value being read, "/" at the top.
    std::string Path() const;

    // Pushes one path segment for the lifetime of the scope.
    class Scope
    {
    public:
        Scope(ReadContext& ctx, std::string segment) : m_Ctx(ctx)
        {
            ctx.m_Path.push_back(std::move(segment));
        }
        Scope(ReadContext& ctx, std::size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { m_Ctx.m_Path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& m_Ctx;
    };

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailAt(const std::string& path, const std::string& message) const;
    [[noreturn]] void Expected(const std::string& what, const Json& got) const;

    // A reference to resolve once every object of the file exists. `key` is an authored id
    // (string) or an instance id (number).
    struct RefRequest
    {
        std::string path;
        Json key;
        const std::type_info* type;
        std::function<void(Object*)> assign;
    };
    // An event hook whose authored listeners are resolved once every object exists.
    struct HookRequest
    {
        std::string path;
        HookBase* hook;
        HookSignature signature;
        Json listeners;
    };
    std::vector<RefRequest>& Refs() { return m_Refs; }
    std::vector<HookRequest>& Hooks() { return m_Hooks; }

private:
    std::string m_File;
    std::vector<std::string> m_Path;
    std::vector<RefRequest> m_Refs;
    std::vector<HookRequest> m_Hooks;
};

// Writing needs no state yet; references are written as instance ids.
class WriteContext
{
};

void ReadRecordFields(const TypeInfo& type, void* instance, const Json& json, ReadContext& ctx);
void WriteRecordFields(const TypeInfo& type, const void* instance, Json& json, WriteContext& ctx);

namespace detail
{
// A number in the range of a float.
float ReadNumber(const Json& json, ReadContext& ctx);
// An array of exactly `count` such numbers; `what` describes it for the message.
void ReadFloats(float* out, std::size_t count, const Json& json, ReadContext& ctx, const char* what);
#ifndef TRUSS_NO_SCHEMA
Json FloatArraySchema(std::size_t count);
#endif
// The registered name of an object type, "object" for one that is not registered.
std::string DescribeObjectType(const std::type_info& type);
} // namespace detail

} // namespace Platform
