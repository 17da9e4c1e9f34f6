#pragma once
// The truss-trainer command line.

#include <iosfwd>
#include <string>
#include <vector>

namespace TrussTrainer
{

// Runs the command line; returns the process exit code.
int RunApp(int argc, char** argv);

// `truss-trainer validate FILE...`: checks scene and asset files. Asset files among them are
// loaded first, so that scenes may reference them, together with the shipped content's assets.
// Prints one line per file; stops at, and returns 1 for, the first bad file.
int Validate(const std::vector<std::string>& files, const std::string& contentDir, std::ostream& out,
             std::ostream& err);

// Registers every reflected type of the application.
void RegisterAllTypes();

} // namespace TrussTrainer
