#pragma once
// Reading and writing object graphs in the binary object-graph format.
//
// The reader is made for files from anywhere: it never recurses, sizes nothing by a count that
// the rest of the file could not fill (a run of nulls fills up to 255 elements with two bytes)
// and keeps within the limits below, resolves every reference or refuses the file, refuses graphs
// that loop back into themselves or nest too deeply, and builds only the classes of an allow list
// (class name and member names). Any other type named anywhere in the file (a class record, a
// member's declared type, an array's element type) refuses the whole file with one error naming
// the type; nothing of it is returned.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/GraphSurrogates.h"
#include "platform/graph/ObjectGraph.h"

namespace Platform
{

// A file that is not an acceptable object graph; the message says what and at which byte.
class GraphFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// The classes a reader builds: each by its name, with the member names its records must carry.
class GraphAllowList
{
public:
    struct Entry
    {
        std::string className;
        std::vector<std::string> members;
    };
    void Allow(std::string className, std::vector<std::string> members);
    // The classes of the selector's surrogates.
    void Allow(const SurrogateSelector& selector);
    const Entry* Find(std::string_view className) const;
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
};

struct GraphLimits
{
    std::size_t maxRecords = 4'000'000;
    // Members and elements of all objects together (20 bytes of memory each).
    std::size_t maxValues = 4'000'000;
    // Levels below the root: inline records inside records, and the chain of members that the
    // graph's references form.
    std::size_t maxDepth = 64;
};

// Reads one graph from `bytes` (which the graph keeps). With a selector, records of the
// surrogates' classes become native values again. Throws GraphFormatError.
ObjectGraph ReadObjectGraph(std::string bytes, const GraphAllowList& allowed,
                            const SurrogateSelector* selector = nullptr, const GraphLimits& limits = {});

// The graph's bytes: the root first, every other class and array after it in the order they are
// first referenced, strings and native values inline, a repeated class by its metadata record.
// Throws std::invalid_argument (nothing written) for a value the format cannot hold: a native
// value without a surrogate in `selector`, a value of another type than its member declares,
// text that is not UTF-8.
std::string WriteObjectGraph(const ObjectGraph& graph, const SurrogateSelector* selector = nullptr);

} // namespace Platform
