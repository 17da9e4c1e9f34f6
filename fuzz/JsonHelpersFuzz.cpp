// Fuzz target of the JSON helpers. An input is a handle and a text: the bytes before the first
// line break are the handle, the rest the text (without a line break, the whole input is the
// text and the handle is "a"). Every helper runs on them; the failures they document
// (std::invalid_argument for a handle that is no pattern, std::out_of_range for a text that ends
// too early, JsonTextError and LoadError for text that does not read as records) are expected.
// Anything else escaping, a crash, a sanitizer report or a broken result is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "framework/io/JsonHelpers.h"
#include "framework/io/SettingsList.h"
#include "platform/reflect/JsonText.h"

namespace
{

using Corvane::IO::JsonHelper;
using Corvane::IO::JsonReader;

// Every object text the helpers return is "{", then text through the "}" that closes it.
void RequireObject(const std::string& object)
{
    std::size_t open = 0;
    std::size_t close = 0;
    for (char c : object)
    {
        open += c == '{' ? 1 : 0;
        close += c == '}' ? 1 : 0;
    }
    if (object.size() < 2 || object.front() != '{' || object.back() != '}' || open != close)
    {
        std::abort();
    }
}

template <class F>
void Expecting(F&& f)
{
    try
    {
        f();
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::out_of_range&)
    {
    }
    catch (const Platform::JsonTextError&)
    {
    }
    catch (const Platform::LoadError&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TrussTrainer::RegisterAllTypes();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view handle = newline == std::string_view::npos ? "a" : input.substr(0, newline);
    const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);

    std::optional<std::string> first;
    bool firstDone = false;
    Expecting(
        [&]
        {
            first = JsonHelper::GetJsonObject(text, handle);
            firstDone = true;
            if (first)
            {
                RequireObject(*first);
            }
        });
    Expecting(
        [&]
        {
            const auto all = JsonHelper::GetJsonObjects(text, handle);
            for (const std::string& object : all.value_or(std::vector<std::string>{}))
            {
                RequireObject(object);
            }
            // The first of all the objects is the one object.
            if (!firstDone || first.has_value() != all.has_value() || (first && all->front() != *first))
            {
                std::abort();
            }
        });
    Expecting(
        [&]
        {
            const auto array = JsonHelper::GetJsonObjectArray(text, handle);
            if (array && array->empty())
            {
                std::abort();
            }
            for (const std::string& object : array.value_or(std::vector<std::string>{}))
            {
                RequireObject(object);
            }
        });
    Expecting([&] { JsonReader::Processjson<Corvane::IO::IntSetting>(text, handle); });
    Expecting([&] { JsonHelper::getJsonArray<Corvane::IO::StringSetting>(text); });
    return 0;
}
