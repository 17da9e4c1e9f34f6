// Fuzz target of the object-graph reader, with the classes of the typed settings files. Any input
// must be refused with GraphFormatError or read; a graph that was read must write out again, read
// back the same, convert to typed settings or be refused with std::invalid_argument, and print
// as JSON. Anything else (a crash, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/InspectCommand.h"
#include "framework/io/CorvaneSerializationSurrogates.h"
#include "framework/io/TypedSettings.h"
#include "platform/graph/GraphFormat.h"
#include "platform/reflect/JsonText.h"

namespace
{
void Check(const std::string& bytes, const Platform::SurrogateSelector* selector)
{
    using namespace Corvane::CorvaneSettings;
    Platform::ObjectGraph graph;
    try
    {
        graph = Platform::ReadObjectGraph(bytes, Settings::GetAllowedClasses(), selector);
    }
    catch (const Platform::GraphFormatError&)
    {
        return;
    }
    const std::string again = Platform::WriteObjectGraph(graph, selector);
    const Platform::ObjectGraph back =
        Platform::ReadObjectGraph(again, Settings::GetAllowedClasses(), selector);
    if (!SameGraph(graph, back))
    {
        std::abort();
    }
    try
    {
        const SettingValues settings = Settings::FromGraph(graph);
        if (selector && !SameSettings(Settings::Read(Settings::Write(settings)), settings))
        {
            std::abort();
        }
    }
    catch (const std::invalid_argument&)
    {
    }
    (void)Platform::WriteJsonText(TrussTrainer::GraphToJson(graph), 2);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes, nullptr);
    Check(bytes, &Corvane::CorvaneSerialization::CorvaneSerializationSurrogates::SharedSelector());
    return 0;
}
