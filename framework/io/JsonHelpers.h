#pragma once
// Text-level JSON helpers: objects pulled out of a larger JSON text by the name of the member
// that holds them, and bare JSON arrays read into typed records.
//
// A member is found with a regular expression (RE2: matching takes time linear in the text, so a
// hostile handle or text cannot stall the caller), and the object that follows is taken by
// counting curly brackets. They are not a JSON parser: brackets inside string values count like
// any others, so an object whose strings hold a bracket is cut at the wrong place.
//
// The handle goes into the pattern unchanged, so its regular-expression characters keep their
// meaning: "a.b" also finds "a-b". The member patterns are
//   object member:  "handle"\s*:\s*\{
//   array member:   "handle"\s*:\s*\[\s*\{
//
// Failures: a handle that does not make a valid pattern throws std::invalid_argument with the
// engine's reason; a text that ends before an object (or the array) is closed throws
// std::out_of_range. Nothing partial is returned.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/LoadError.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::IO
{

namespace detail
{
// Reads the bare JSON array `json` into `list` with `codec`, the codec of the list's type; see
// JsonHelper::getJsonArray.
void ReadJsonArray(std::string_view json, const Platform::FieldCodec& codec, void* list);
// Reads the JSON object text `text` into `record` with `codec`; `source` names it in messages.
void ReadJsonRecord(const std::string& text, const std::string& source, const Platform::FieldCodec& codec,
                    void* record);
} // namespace detail

class JsonHelper
{
public:
    // The text of the object held by the first member named `handle`; absent when there is none.
    static std::optional<std::string> GetJsonObject(std::string_view jsonString, std::string_view handle);
    // The texts of the objects held by every member named `handle`, left to right; a member of
    // that name nested in an earlier result comes after it. Absent when there is none.
    static std::optional<std::vector<std::string>> GetJsonObjects(std::string_view jsonString,
                                                                  std::string_view handle);
    // The texts of the objects of the array held by the first member named `handle` whose array
    // starts with an object; anything between the objects that is not a "{" or the closing "]"
    // (commas, numbers, strings without brackets) is passed over. Absent when there is none.
    static std::optional<std::vector<std::string>> GetJsonObjectArray(std::string_view jsonString,
                                                                      std::string_view handle);

    // The elements of the bare JSON array `json`, read as the member "array" of the object
    // { "array": json}. Throws Platform::JsonTextError when that is not JSON, Platform::LoadError
    // (with the JSON path) when it does not read as an array of T.
    template <class T>
    static std::vector<T> getJsonArray(std::string_view json)
    {
        std::vector<T> array;
        detail::ReadJsonArray(json, Platform::CodecFor<std::vector<T>>(), &array);
        return array;
    }
};

// A component without fields that holds the typed reading of objects found by name.
class JsonReader final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // One T for each object that JsonHelper::GetJsonObjects(jsonString, keyword) finds, in the
    // same order; empty when it finds none. Throws as getJsonArray does, naming the object.
    template <class T>
    static std::vector<T> Processjson(std::string_view jsonString, std::string_view keyword)
    {
        const std::optional<std::vector<std::string>> texts = JsonHelper::GetJsonObjects(jsonString, keyword);
        if (!texts)
        {
            return {};
        }
        std::vector<T> records(texts->size());
        for (std::size_t i = 0; i < texts->size(); ++i)
        {
            detail::ReadJsonRecord((*texts)[i],
                                   "JsonReader::Processjson, object " + std::to_string(i) + " of \"" +
                                       std::string(keyword) + "\"",
                                   Platform::CodecFor<T>(), &records[i]);
        }
        return records;
    }
};

} // namespace Corvane::IO
