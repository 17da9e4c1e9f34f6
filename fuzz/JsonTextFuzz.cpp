// Fuzz target of the JSON reader and writer (platform/reflect/JsonText.h). Any input must be
// refused with JsonTextError or read; the document library must agree (except for what it takes
// for the end of the text, a NUL byte, and for nesting beyond the bound, which it has not), and a
// document read must be written as the library writes it and read back to the same text.
// Anything else (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/reflect/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Platform::Json;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json document;
    try
    {
        document = Platform::ParseJsonText(text);
    }
    catch (const Platform::JsonTextError& e)
    {
        const bool tooDeep = std::string(e.what()).rfind("JSON nested deeper", 0) == 0;
        if (!tooDeep && text.find('\0') == std::string::npos && Json::accept(text))
        {
            std::abort(); // refused what the library reads
        }
        return 0;
    }
    const std::string written = Platform::WriteJsonText(document);
    if (text.find('\0') == std::string::npos && written != Json::parse(text).dump())
    {
        std::abort();
    }
    if (Platform::WriteJsonText(Platform::ParseJsonText(written)) != written ||
        Platform::WriteJsonText(document, 2) != document.dump(2))
    {
        std::abort();
    }
    return 0;
}
