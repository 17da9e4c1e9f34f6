#include "framework/io/JsonHelpers.h"

#include <stdexcept>

#include "platform/reflect/Codec.h"
#include "platform/reflect/JsonText.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

void JsonReader::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<JsonReader>("Corvane::IO::JsonReader").Base<Platform::SceneComponent>();
}

namespace
{

// One JSON document, parsed by the platform's reader; a JsonTextError names `source`.
Platform::Json ParseJsonDocument(std::string_view text, const std::string& source)
{
    try
    {
        return Platform::ParseJsonText(text);
    }
    catch (const Platform::JsonTextError& e)
    {
        throw Platform::JsonTextError(source + ": " + e.what());
    }
}

// Refuses what a plain record read from text cannot hold: references to objects and authored
// listeners have nothing to resolve against.
void RequireNothingToResolve(Platform::ReadContext& ctx)
{
    if (!ctx.Refs().empty())
    {
        ctx.FailAt(ctx.Refs().front().path, "a reference to an object cannot be read from JSON text");
    }
    for (const Platform::ReadContext::HookRequest& hook : ctx.Hooks())
    {
        if (!hook.listeners.empty())
        {
            ctx.FailAt(hook.path, "listeners cannot be read from JSON text");
        }
    }
}

} // namespace

namespace detail
{

void ReadJsonArray(std::string_view json, const Platform::FieldCodec& codec, void* list)
{
    // Read as the member "array" of the object {"array": json}, so that text after the array
    // is a member beside it and refused.
    const std::string source = "JsonHelper::getJsonArray";
    const Platform::Json document = ParseJsonDocument("{ \"array\": " + std::string(json) + "}", source);
    Platform::ReadContext ctx(source);
    for (auto it = document.begin(); it != document.end(); ++it)
    {
        if (it.key() != "array")
        {
            Platform::ReadContext::Scope scope(ctx, it.key());
            ctx.Fail("unknown member \"" + it.key() + "\" beside the array");
        }
    }
    Platform::ReadContext::Scope scope(ctx, "array");
    codec.Read(list, document["array"], ctx);
    RequireNothingToResolve(ctx);
}

void ReadJsonRecord(const std::string& text, const std::string& source, const Platform::FieldCodec& codec,
                    void* record)
{
    Platform::ReadContext ctx(source);
    codec.Read(record, ParseJsonDocument(text, source), ctx);
    RequireNothingToResolve(ctx);
}

} // namespace detail

} // namespace Corvane::IO
