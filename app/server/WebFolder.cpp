/*
 * Maps a request path to a regular file below a root folder and names the media type for a file.
 * The constructor resolves the root once, and each lookup resolves its own candidate, so both
 * sides of the containment check are free of links and dots. A lookup first rejects bad text, then
 * rebuilds the path segment by segment, and only then asks the file system.
 */
#include "app/server/WebFolder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace TrussTrainer::Server
{

namespace
{

// Whether `path` is `root` or below it; both canonical.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    // Comparing whole components keeps a sibling out: "/srv/web2" is not inside "/srv/web", though
    // its text begins with it.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
    {
        if (p == path.end() || *p != *r)
        {
            return false;
        }
    }
    return true;
}

} // namespace

WebFolder::WebFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    m_Root = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(m_Root, ec))
    {
        throw std::runtime_error("the web folder \"" + folder.string() +
                                 "\" does not exist or is not a folder");
    }
}

WebFolder::Lookup WebFolder::Find(std::string_view requestPath) const
{
    // The explicit length 2 is needed, as the literal begins with a NUL and would otherwise be
    // read as empty.
    if (requestPath.empty() || requestPath.front() != '/' ||
        requestPath.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos)
    {
        return {Outcome::BadPath, {}};
    }
    std::filesystem::path relative;
    std::size_t start = 1;
    while (start <= requestPath.size())
    {
        // The last segment has no slash after it, so npos is cut to the size. "/data/a.bin" gives
        // [1, 5) and [6, 11), then start is 12 and the loop ends.
        const std::size_t end = std::min(requestPath.find('/', start), requestPath.size());
        const std::string_view segment = requestPath.substr(start, end - start);
        if (segment == "..")
        {
            return {Outcome::BadPath, {}};
        }
        // Skipping empty segments makes "/" the root itself and "/data//" the same as "/data".
        if (!segment.empty() && segment != ".")
        {
            relative /= std::string(segment);
        }
        start = end + 1;
    }

    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(m_Root / relative, ec);
    if (ec)
    {
        return {Outcome::NotFound, {}};
    }
    if (!IsInside(file, m_Root))
    {
        return {Outcome::Outside, {}};
    }
    if (std::filesystem::is_directory(file, ec))
    {
        // The index file may itself be a link, so it is resolved and checked again.
        file = std::filesystem::canonical(file / "index.html", ec);
        if (ec)
        {
            return {Outcome::NotFound, {}};
        }
        if (!IsInside(file, m_Root))
        {
            return {Outcome::Outside, {}};
        }
    }
    if (!std::filesystem::is_regular_file(file, ec))
    {
        return {Outcome::NotFound, {}};
    }
    return {Outcome::Found, std::move(file)};
}

std::string WebFolder::MediaType(const std::filesystem::path& file)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".mp4", "video/mp4"},
    }};
    // Only the last extension counts, and case matters: "a.PNG" gets the fallback type.
    const std::string extension = file.extension().string();
    for (const auto& [name, type] : kTypes)
    {
        if (extension == name)
        {
            return std::string(type);
        }
    }
    return "application/octet-stream";
}

} // namespace TrussTrainer::Server
