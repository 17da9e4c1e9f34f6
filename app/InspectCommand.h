#pragma once
// `truss-trainer inspect FILE`: prints a typed settings file, or any object graph of the
// framework's classes, as JSON, for support staff reading a trainee's files. Any other file is
// refused with the reader's error.

#include <iosfwd>
#include <string>

#include "platform/graph/ObjectGraph.h"
#include "platform/reflect/Json.h"

namespace CLI
{
class App;
}

namespace TrussTrainer
{

// The graph as JSON, from its root: a class as {"class", "library", "members": {name: value}},
// an array as a JSON array, a string as a string, primitives as numbers, true/false, or strings
// (Char, Decimal). An object reached more than once carries "$id" (its id in the file) where it
// is first printed and is {"$ref": id} after.
Platform::Json GraphToJson(const Platform::ObjectGraph& graph);

// Prints the file as JSON on `out` and returns 0; returns 1 after one error line on `err` when the
// file cannot be read or is not an object graph this program reads.
int Inspect(const std::string& path, std::ostream& out, std::ostream& err);

class InspectCommand
{
public:
    explicit InspectCommand(CLI::App& app);
    bool Parsed() const;
    int Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* m_Command = nullptr;
    std::string m_File;
};

} // namespace TrussTrainer
