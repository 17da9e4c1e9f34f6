/*
 * Keeps a file tree in memory as a sorted map from normal absolute paths to nodes, each a folder
 * or a file's bytes. Paths given by callers are normalised before the lookup, and failures carry
 * the system's error texts so that they read like those of the disk. File bytes are a view plus a
 * shared owner, which lets many files point into one package buffer without copying. A package is
 * first split into files by ReadPackage and then added as a whole by AddPackage. Nothing here
 * locks; FilesWeb.cpp does so around its calls.
 */
#include "platform/io/MemoryFileTree.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Platform
{

namespace
{
const char kPackageMagic[] = "TRUSSPK1";
// Leaves out the literal's closing zero, which gives 8.
constexpr std::size_t kMagicSize = sizeof kPackageMagic - 1;

// Expects a normal path, which has at least one slash: "/a/b" gives "/a", and both "/a" and "/"
// give "/". The result points into the argument.
std::string_view ParentOf(std::string_view normal)
{
    const std::size_t slash = normal.rfind('/');
    return slash == 0 ? std::string_view("/") : normal.substr(0, slash);
}

// Reads the lowest byte first: 2C 01 00 00 is 300. The caller must have checked that four bytes
// are there. Going through unsigned char keeps bytes from 80 up from being sign-extended.
std::uint32_t U32(std::string_view bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
} // namespace

// Builds the one spelling under which a path is stored: "/a/./b//../c" becomes "/a/c". The result
// starts with a slash and ends in one only when it is the root. `what` is the operation named in
// the error.
std::string MemoryFileTree::Normalise(const std::string& path, const char* what)
{
    if (path.empty() || path.front() != '/')
    {
        throw FileError(what, path, "bad path (not absolute)");
    }
    std::string normal;
    std::size_t at = 0;
    while (at < path.size())
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
        {
            end = path.size();
        }
        const std::string_view part(path.data() + at, end - at);
        if (part == "..")
        {
            if (normal.empty())
            {
                throw FileError(what, path, "bad path (above the root)");
            }
            // A non-empty `normal` starts with a slash, so rfind finds one; cutting there removes
            // the last part, and "/a" becomes empty, meaning the root.
            normal.resize(normal.rfind('/'));
        }
        else if (!part.empty() && part != ".")
        {
            normal += '/';
            normal += part;
        }
        at = end + 1;
    }
    return normal.empty() ? "/" : normal;
}

const MemoryFileTree::Node* MemoryFileTree::Find(const std::string& normal) const
{
    // The root is not in the map, so it exists in an empty tree too and cannot be replaced or
    // erased.
    static const Node s_Root{true, {}};
    if (normal == "/")
    {
        return &s_Root;
    }
    const auto found = m_Nodes.find(normal);
    return found == m_Nodes.end() ? nullptr : &found->second;
}

bool MemoryFileTree::IsFile(const std::string& path) const
{
    try
    {
        const Node* node = Find(Normalise(path, "find"));
        return node && !node->folder;
    }
    catch (const FileError&)
    {
        return false; // a bad path names nothing
    }
}

bool MemoryFileTree::IsFolder(const std::string& path) const
{
    try
    {
        const Node* node = Find(Normalise(path, "find"));
        return node && node->folder;
    }
    catch (const FileError&)
    {
        return false; // a bad path names nothing
    }
}

MemoryFileTree::Bytes MemoryFileTree::Read(const std::string& path) const
{
    const std::string normal = Normalise(path, "open");
    const Node* node = Find(normal);
    if (!node)
    {
        throw FileError("open", path, std::strerror(MissingReason(normal)));
    }
    if (node->folder)
    {
        throw FileError("open", path, std::strerror(EISDIR));
    }
    return node->bytes;
}

std::vector<std::string> MemoryFileTree::ListFiles(const std::string& folder) const
{
    const std::string normal = Normalise(folder, "list the folder");
    const Node* node = Find(normal);
    if (!node)
    {
        throw FileError("list the folder", folder, std::strerror(MissingReason(normal)));
    }
    if (!node->folder)
    {
        throw FileError("list the folder", folder, std::strerror(ENOTDIR));
    }
    // The closing slash keeps "/ab" out of the listing of "/a".
    const std::string prefix = normal == "/" ? normal : normal + "/";
    std::vector<std::string> names;
    // Sorted order puts all paths with the prefix side by side, so the walk stops at the first one
    // without it. Files in deeper folders are passed too, and the test for a slash in the rest of
    // the name drops them.
    for (auto at = m_Nodes.lower_bound(prefix); at != m_Nodes.end() && at->first.starts_with(prefix); ++at)
    {
        const std::string_view name = std::string_view(at->first).substr(prefix.size());
        if (!at->second.folder && name.find('/') == std::string_view::npos)
        {
            names.emplace_back(name);
        }
    }
    return names; // in the map's order, which is the names' order
}

int MemoryFileTree::MissingReason(const std::string& normal) const
{
    // A file on the way makes it "not a folder", as on the disk.
    for (std::string_view up = ParentOf(normal); up != "/"; up = ParentOf(up))
    {
        const Node* node = Find(std::string(up));
        if (node)
        {
            // The nearest ancestor that exists decides. For "/a/f/x" a file at "/a/f" gives
            // ENOTDIR, while a folder there, or nothing on the way, gives ENOENT.
            return node->folder ? ENOENT : ENOTDIR;
        }
    }
    return ENOENT;
}

void MemoryFileTree::CreateFolders(const std::string& normal, const std::string& path)
{
    std::size_t at = 0;
    while (at != std::string::npos)
    {
        // Takes one more part each round: "/a/b" gives "/a", then, with no slash left, the whole
        // path, after which the loop ends.
        at = normal.find('/', at + 1);
        const std::string up = normal.substr(0, at);
        if (up.empty() || up == "/")
        {
            continue;
        }
        const auto found = m_Nodes.find(up);
        if (found == m_Nodes.end())
        {
            m_Nodes.emplace(up, Node{true, {}});
        }
        else if (!found->second.folder)
        {
            // npos means the file stands at the last part itself, otherwise on the way to it.
            // Since entries have their parent folders in the map, a file in the way is met before
            // any folder is created, so a failure leaves the tree unchanged.
            throw FileError("create the folder", path,
                            std::strerror(at == std::string::npos ? EEXIST : ENOTDIR));
        }
    }
}

void MemoryFileTree::CreateFolder(const std::string& path)
{
    CreateFolders(Normalise(path, "create the folder"), path);
}

void MemoryFileTree::Write(const std::string& path, std::string_view text)
{
    const std::string normal = Normalise(path, "create");
    const Node* parent = Find(std::string(ParentOf(normal)));
    if (!parent)
    {
        throw FileError("create", path, std::strerror(MissingReason(normal)));
    }
    if (!parent->folder)
    {
        throw FileError("create", path, std::strerror(ENOTDIR));
    }
    const Node* node = Find(normal);
    if (node && node->folder)
    {
        throw FileError("create", path, std::strerror(EISDIR));
    }
    // A new buffer for each write: Bytes handed out earlier keep the old text. The view is taken
    // before the move, which passes on the ownership but leaves the string in place.
    auto copy = std::make_shared<const std::string>(text);
    const std::string_view view(*copy);
    m_Nodes[normal] = Node{false, Bytes{std::move(copy), view}};
}

void MemoryFileTree::Add(const std::string& path, Bytes bytes)
{
    const std::string normal = Normalise(path, "create");
    if (normal == "/")
    {
        throw FileError("create", path, std::strerror(EISDIR));
    }
    // Unlike Write, this creates the missing folders, and it takes over the bytes given instead of
    // copying them.
    CreateFolders(std::string(ParentOf(normal)), path);
    const Node* node = Find(normal);
    if (node && node->folder)
    {
        throw FileError("create", path, std::strerror(EISDIR));
    }
    m_Nodes[normal] = Node{false, std::move(bytes)};
}

void MemoryFileTree::Delete(const std::string& path)
{
    const std::string normal = Normalise(path, "delete");
    const auto found = m_Nodes.find(normal);
    // The root needs its own test because the map does not hold it. A missing file passes both
    // tests and is left without an error.
    if (normal == "/" || (found != m_Nodes.end() && found->second.folder))
    {
        throw FileError("delete", path, std::strerror(EISDIR));
    }
    if (found != m_Nodes.end())
    {
        m_Nodes.erase(found);
    }
}

std::vector<std::pair<std::string, MemoryFileTree::Bytes>> MemoryFileTree::ReadPackage(const Bytes& package)
{
    const std::string_view bytes = package.view;
    if (bytes.size() < kMagicSize + 4 || bytes.substr(0, kMagicSize) != kPackageMagic)
    {
        throw std::runtime_error("not a content package (it does not start with \"" +
                                 std::string(kPackageMagic) + "\")");
    }
    // After the magic come the file count and, for each file, the name's length, the name and the
    // file's size; the contents follow back to back in the same order.
    const std::uint32_t count = U32(bytes, kMagicSize);
    std::size_t at = kMagicSize + 4;
    std::vector<std::pair<std::string, std::uint32_t>> index;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // With fewer than 4 bytes left the length is taken as 0, and the next test then fails
        // because 8 are needed. The 64-bit type keeps length + 8 from wrapping.
        const std::uint64_t length = bytes.size() - at < 4 ? 0 : U32(bytes, at);
        if (bytes.size() - at < length + 8)
        {
            throw std::runtime_error("the package's index ends inside the entry of file " +
                                     std::to_string(i + 1));
        }
        const std::size_t name = at + 4;
        // For the name "/a" this moves on by 4 + 2 + 4 = 10 bytes, so the size just passed is at
        // `at` - 4.
        at = name + static_cast<std::size_t>(length) + 4;
        index.emplace_back(std::string(bytes.substr(name, static_cast<std::size_t>(length))),
                           U32(bytes, at - 4));
        total += index.back().second;
    }
    // An exact match ensures that each substr below lies within the package, and also refuses
    // surplus bytes at the end.
    if (total != bytes.size() - at)
    {
        throw std::runtime_error("the package's index lists " + std::to_string(total) +
                                 " bytes of files, but " + std::to_string(bytes.size() - at) + " follow it");
    }
    std::vector<std::pair<std::string, Bytes>> files;
    for (auto& [path, size] : index)
    {
        // Each file shares the package's owner, so the whole buffer stays in memory as long as one
        // of its files is in use.
        files.emplace_back(std::move(path), Bytes{package.owner, bytes.substr(at, size)});
        at += size;
    }
    return files;
}

std::vector<std::string> MemoryFileTree::AddPackage(const Bytes& package)
{
    // Into a copy first, so that a bad entry leaves the tree as it was.
    MemoryFileTree next = *this;
    std::vector<std::string> paths;
    for (auto& [path, bytes] : ReadPackage(package))
    {
        try
        {
            next.Add(path, std::move(bytes));
        }
        catch (const FileError& e)
        {
            // `paths` holds only the files already added, so its size plus one is the number of
            // the failing file, counted from 1.
            throw std::runtime_error("the package's file " + std::to_string(paths.size() + 1) + ": " +
                                     e.what());
        }
        paths.push_back(std::move(path));
    }
    m_Nodes = std::move(next.m_Nodes);
    return paths;
}

} // namespace Platform
