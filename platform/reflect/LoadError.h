#pragma once
#include <stdexcept>

namespace Platform
{

// A file that cannot be loaded. The message names the file, the JSON path and what was expected.
class LoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Platform
