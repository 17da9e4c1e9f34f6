#pragma once
// The folder of the web build that the server hands to phones: request paths are looked up in
// it and never lead out of it, neither by ".." nor by a symbolic link.

#include <filesystem>
#include <string>
#include <string_view>

namespace TrussTrainer::Server
{

class WebFolder
{
public:
    // Throws std::runtime_error when `folder` is not a readable folder.
    explicit WebFolder(const std::filesystem::path& folder);

    enum class Outcome
    {
        Found,    // `file` is a regular file inside the folder
        BadPath,  // a ".." segment, a NUL or a backslash: 400
        Outside,  // it leads out of the folder through a link: 403
        NotFound, // 404
    };

    struct Lookup
    {
        Outcome outcome = Outcome::NotFound;
        std::filesystem::path file;
    };

    // Finds the file of a decoded request path ("/", "/app.js", "/data/a.bin"). A folder stands
    // for its "index.html".
    Lookup Find(std::string_view requestPath) const;

    const std::filesystem::path& GetRoot() const { return m_Root; }

    // The media type of a file name by its extension; "application/octet-stream" when unknown.
    static std::string MediaType(const std::filesystem::path& file);

private:
    std::filesystem::path m_Root; // canonical
};

} // namespace TrussTrainer::Server
