/*
 * Reads an object-graph file and prints it as JSON through a command-line subcommand. Parsing the
 * command line fills in the file name; a run then loads the graph, converts it from the root down
 * and writes the text. The conversion takes two passes that share per-object tables: the first
 * counts how often an object is referenced, the second recurses between objects and their values
 * and uses the counts to decide where an id is needed.
 */
#include "app/InspectCommand.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "framework/io/IOFunctions.h"
#include "platform/reflect/JsonText.h"

namespace TrussTrainer
{

namespace
{
using Platform::GraphObjectKind;
using Platform::GraphPrimitive;
using Platform::GraphValue;
using Platform::GraphValueKind;
using Platform::Json;
using Platform::ObjectGraph;

Json FloatingJson(double value, bool single)
{
    // JSON has no number for NaN or the infinities, so they become strings; a reader of the output
    // must expect either type here.
    if (!std::isfinite(value))
    {
        return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    }
    if (!single)
    {
        return value;
    }
    // The fewest digits that read back as the same float ("0.1", not 0.10000000149011612).
    char text[32];
    const float f = static_cast<float>(value);
    const auto end = std::to_chars(text, text + sizeof text, f).ptr;
    // to_chars writes no terminating zero, so the text is cut at the returned end. Parsing it as a
    // double gives the double closest to the short decimal, not the widened float.
    return std::stod(std::string(text, end));
}

Json PrimitiveJson(const ObjectGraph& graph, const GraphValue& value)
{
    const std::uint64_t bits = value.GetBits();
    switch (value.GetPrimitiveType())
    {
    case GraphPrimitive::Boolean:
        return bits != 0;
    case GraphPrimitive::Byte:
    case GraphPrimitive::UInt16:
    case GraphPrimitive::UInt32:
    case GraphPrimitive::UInt64:
    case GraphPrimitive::DateTime:
        return bits;
    case GraphPrimitive::SByte:
        // Going through the unsigned type of the same width keeps only the low bits, and the
        // signed cast then restores the sign: bits 0xFF become 255, then -1. The 16- and 32-bit
        // cases work the same way.
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(bits));
    case GraphPrimitive::Int16:
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    case GraphPrimitive::Int32:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    case GraphPrimitive::Int64:
    case GraphPrimitive::TimeSpan:
        return static_cast<std::int64_t>(bits);
    case GraphPrimitive::Single:
        return FloatingJson(value.AsSingle(), true);
    case GraphPrimitive::Double:
    {
        double d = 0.0;
        // The stored bits are the double's own representation, so they are copied, not converted
        // as a number.
        std::memcpy(&d, &bits, sizeof d);
        return FloatingJson(d, false);
    }
    case GraphPrimitive::Char:
        return Platform::CharToUtf8(static_cast<std::uint32_t>(bits));
    case GraphPrimitive::Decimal:
        // Kept as text because a decimal can hold more digits than a double.
        return std::string(graph.DecimalText(value));
    }
    return nullptr;
}

// Serves one conversion of a graph that has at least one object and outlives the printer. Both
// tables are indexed by object index; m_Printed fills up as objects are written, so a second pass
// would find shared objects already marked.
class Printer
{
public:
    explicit Printer(const ObjectGraph& graph)
        : m_Graph(graph), m_Uses(graph.GetObjectCount(), 0), m_Printed(graph.GetObjectCount(), false)
    {
        // How often each object is reached; the reader refused loops and deep nesting, so the
        // walks below end and their recursion is shallow.
        std::vector<std::uint32_t> queue{graph.GetRoot()};
        // Nothing has to refer to the root, so its own printing counts as its first use.
        m_Uses[graph.GetRoot()] = 1;
        for (std::size_t head = 0; head < queue.size(); ++head)
        {
            const Platform::GraphObject& object = graph.GetObject(queue[head]);
            if (object.kind == GraphObjectKind::String)
            {
                continue;
            }
            for (std::uint32_t i = 0; i < object.count; ++i)
            {
                const GraphValue& value = graph.GetValue(queue[head], i);
                // Every reference is counted, but only the first one queues the object. With two
                // references to one string the count goes 0 to 1 and the string is queued, then 1
                // to 2 and it is not.
                if (value.GetKind() == GraphValueKind::Object && m_Uses[value.GetObject()]++ == 0)
                {
                    queue.push_back(value.GetObject());
                }
            }
        }
    }

    Json Object(std::uint32_t index)
    {
        const Platform::GraphObject& object = m_Graph.GetObject(index);
        // An object reached once gets no id, which keeps the common case short.
        const bool shared = m_Uses[index] > 1;
        if (shared && m_Printed[index])
        {
            return {{"$ref", object.id}};
        }
        m_Printed[index] = true;
        Json json;
        switch (object.kind)
        {
        case GraphObjectKind::String:
            json = std::string(m_Graph.GetString(index));
            if (shared)
            {
                // A bare string or array has no place for an id, so a shared one is wrapped in an
                // object that carries both.
                json = {{"$id", object.id}, {"string", json}};
            }
            return json;
        case GraphObjectKind::Array:
            json = Json::array();
            for (std::uint32_t i = 0; i < object.count; ++i)
            {
                json.push_back(Value(m_Graph.GetValue(index, i)));
            }
            if (shared)
            {
                json = {{"$id", object.id}, {"elements", json}};
            }
            return json;
        case GraphObjectKind::Class:
            break;
        }
        const Platform::ClassLayout& layout = m_Graph.GetLayout(object.layout);
        if (shared)
        {
            json["$id"] = object.id;
        }
        json["class"] = std::string(m_Graph.Text(layout.name));
        if (!layout.system)
        {
            json["library"] = std::string(m_Graph.Text(layout.library));
        }
        // Starting from an empty object makes a class without members print as {} and not as null.
        Json members = Json::object();
        for (std::uint32_t i = 0; i < layout.memberCount; ++i)
        {
            // The member layout and the value at the same index belong together: the layout gives
            // the name, the graph the value.
            members[std::string(m_Graph.Text(m_Graph.GetMemberLayout(layout, i).name))] =
                Value(m_Graph.GetValue(index, i));
        }
        json["members"] = std::move(members);
        return json;
    }

private:
    // Calls back into Object for references, so nested objects are printed in place, depth first.
    Json Value(const GraphValue& value)
    {
        switch (value.GetKind())
        {
        case GraphValueKind::Null:
            return nullptr;
        case GraphValueKind::Primitive:
            return PrimitiveJson(m_Graph, value);
        case GraphValueKind::Object:
            return Object(value.GetObject());
        case GraphValueKind::Native:
        {
            Json json = Json::array();
            // A native type other than the two named here is read as four components.
            const std::size_t count = value.GetNativeType() == Platform::NativeType::Vector2   ? 2
                                      : value.GetNativeType() == Platform::NativeType::Vector3 ? 3
                                                                                               : 4;
            for (std::size_t i = 0; i < count; ++i)
            {
                json.push_back(FloatingJson(value.GetComponents()[i], true));
            }
            return json;
        }
        }
        return nullptr;
    }

    const ObjectGraph& m_Graph;
    std::vector<std::uint32_t> m_Uses;
    std::vector<bool> m_Printed;
};
} // namespace

Json GraphToJson(const ObjectGraph& graph)
{
    // The printer indexes its tables with the root at once, so an empty graph has to be answered
    // before one is made.
    if (graph.GetObjectCount() == 0)
    {
        return nullptr;
    }
    return Printer(graph).Object(graph.GetRoot());
}

int Inspect(const std::string& path, std::ostream& out, std::ostream& err)
{
    try
    {
        const ObjectGraph graph = Corvane::IO::IOFunctions::LoadObjectFromFile(path);
        // The whole text is built before the first character is written, so a failed conversion
        // leaves `out` untouched.
        out << Platform::WriteJsonText(GraphToJson(graph), 2) << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        err << "truss-trainer inspect: " << e.what() << "\n";
        return 1;
    }
}

InspectCommand::InspectCommand(CLI::App& app)
{
    m_Command = app.add_subcommand(
        "inspect",
        "Print a typed settings file, or another object-graph file of the framework's classes, as JSON");
    // The parser writes into m_File through a reference, so this object must stay at the same
    // address until parsing is done.
    m_Command->add_option("file", m_File, "The file")->required();
}

bool InspectCommand::Parsed() const
{
    return m_Command->parsed();
}

int InspectCommand::Run(std::ostream& out, std::ostream& err) const
{
    return Inspect(m_File, out, err);
}

} // namespace TrussTrainer
