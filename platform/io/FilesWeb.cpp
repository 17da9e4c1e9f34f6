// Platform::Files in the browser: a MemoryFileTree (see FilesWeb.h).
#ifdef __EMSCRIPTEN__

#include "platform/io/FilesWeb.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/io/FilesDetail.h"

// clang-format off
// The packages app/web/files.js has made ready: 0 the content, 1 the saved files.
EM_JS(int, truss_files_package_size, (int which), {
    const s = Module.trussStorage;
    return s && s.packages && s.packages[which] ? s.packages[which].byteLength : 0;
});
// Hands a package over once: the bytes are copied to `into`, which must have room for the size
// reported above, and the page's buffer is released. Asked again, truss_files_package_size gives
// 0.
EM_JS(void, truss_files_take_package, (int which, char* into), {
    const s = Module.trussStorage;
    HEAPU8.set(new Uint8Array(s.packages[which]), into);
    s.packages[which] = null;
});
// slice makes a copy outside the program's memory, so the script can keep the bytes after the tree
// has replaced or dropped them.
EM_JS(void, truss_files_store, (const char* path, const char* data, std::size_t size), {
    Module.trussStorage.put(UTF8ToString(path), HEAPU8.slice(data, data + size));
});
EM_JS(void, truss_files_forget, (const char* path), { Module.trussStorage.remove(UTF8ToString(path)); });
EM_JS(void, truss_files_commit, (), { Module.trussStorage.commit(); });
// clang-format on

namespace Platform
{

namespace
{
// The mutex guards both the tree and the unsaved set; the functions below take it before they
// touch either, and hold it until a change and its note are both made.
struct WebTree
{
    std::mutex mutex;
    MemoryFileTree tree;
    std::set<std::string> unsaved; // normal paths in the persistent folder
};

MemoryFileTree::Bytes TakePackage(int which)
{
    const int size = truss_files_package_size(which);
    // An absent or empty package gives Bytes without an owner, which Mount takes as nothing to
    // read.
    if (size <= 0)
    {
        return {};
    }
    std::shared_ptr<char> buffer(new char[static_cast<std::size_t>(size)], std::default_delete<char[]>());
    truss_files_take_package(which, buffer.get());
    const std::string_view view(buffer.get(), static_cast<std::size_t>(size));
    // Moving the owner does not move the buffer, so the view stays valid for as long as some copy
    // of the owner lives.
    return {std::move(buffer), view};
}

void Mount(MemoryFileTree& tree)
{
    if (MemoryFileTree::Bytes content = TakePackage(0); content.owner)
    {
        try
        {
            tree.AddPackage(content);
        }
        catch (const std::exception& e)
        {
            // Leaving here also skips the saved files: they are neither taken from the page nor
            // added.
            throw std::runtime_error(std::string("the content package app.data: ") + e.what());
        }
    }
    // The saved files one by one: one the tree cannot take is left out (and stays in the
    // browser's storage as it is), the others are read.
    const MemoryFileTree::Bytes saved = TakePackage(1);
    if (!saved.owner)
    {
        return;
    }
    std::vector<std::pair<std::string, MemoryFileTree::Bytes>> files;
    try
    {
        // An index that cannot be read costs all saved files but not the start: the error goes to
        // the console and the content stays mounted.
        files = MemoryFileTree::ReadPackage(saved);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "the saved files could not be read: %s\n", e.what()); // to the console
        return;
    }
    for (auto& [path, bytes] : files)
    {
        try
        {
            // Saved files come after the content, so one with the same path replaces the content's
            // file. They are added without NoteChange, since the browser already stores them.
            tree.Add(path, std::move(bytes));
        }
        catch (const FileError& e)
        {
            std::fprintf(stderr, "a saved file is left out: %s\n", e.what());
        }
    }
}

// The tree, filled from the page's packages at the first call (a content package that cannot be
// read is the first call's error; the tree is then empty).
WebTree& Web()
{
    static WebTree s_Web;
    static bool s_Mounted = false;
    if (!s_Mounted)
    {
        // Set before Mount, so that a failed mount is reported once and not tried again by the
        // next call.
        s_Mounted = true;
        Mount(s_Web.tree);
    }
    return s_Web;
}

// Notes a written or deleted file when it is in the persistent folder.
void NoteChange(WebTree& web, const std::string& path)
{
    const std::string normal = MemoryFileTree::Normalise(path, "find");
    const std::string folder = MemoryFileTree::Normalise(Files::GetPersistentDataPath(), "find");
    // The character after the folder must be a slash: with "/persistent", the path "/persistent/a"
    // counts but "/persistent2/a" does not. The root already ends in its slash, so there the
    // prefix is enough.
    if (normal.size() > folder.size() && normal.starts_with(folder) &&
        (folder == "/" || normal[folder.size()] == '/'))
    {
        web.unsaved.insert(normal);
    }
}
} // namespace

std::string FilesDetail::DefaultPersistentDataPath()
{
    return "/persistent";
}

std::string FilesDetail::DefaultStreamingAssetsPath()
{
    return "/StreamingAssets";
}

bool Files::IsFolder(const std::string& path)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    return web.tree.IsFolder(path);
}

std::vector<std::string> Files::ListFiles(const std::string& folder)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    return web.tree.ListFiles(folder);
}

void Files::CreateFolder(const std::string& path)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    web.tree.CreateFolder(path);
}

bool Files::Exists(const std::string& path)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    return web.tree.IsFile(path);
}

std::optional<std::uint64_t> Files::FileSize(const std::string& path)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    // Asked first because Read throws for a missing file, a folder or a bad path, where the answer
    // here is none.
    if (!web.tree.IsFile(path))
    {
        return std::nullopt;
    }
    return web.tree.Read(path).view.size();
}

std::string Files::ReadAllText(const std::string& path)
{
    return std::string(WebFiles::Read(path).view);
}

void Files::WriteAllTextAtomic(const std::string& path, std::string_view text)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    // One replacement in memory: the file holds the old or the new text, never a part.
    const std::size_t slash = path.rfind('/');
    // For "/a" the parent is the root, which needs no creating. A path without a slash is left for
    // Write to refuse as not absolute.
    if (slash != std::string::npos && slash > 0)
    {
        web.tree.CreateFolder(path.substr(0, slash));
    }
    web.tree.Write(path, text);
    // After the write, so that a write that throws is neither noted nor counted.
    NoteChange(web, path);
    FilesDetail::CountWrite();
}

void Files::WriteAllText(const std::string& path, std::string_view text)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    // Creates no folder: the tree throws when the parent is missing, as opening the file does on
    // the disk.
    web.tree.Write(path, text);
    NoteChange(web, path);
}

void Files::Delete(const std::string& path)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    // Must be asked before the deletion. Deleting a missing file then marks nothing as unsaved.
    const bool existed = web.tree.IsFile(path);
    web.tree.Delete(path);
    if (existed)
    {
        NoteChange(web, path);
    }
}

MemoryFileTree::Bytes WebFiles::Read(const std::string& path)
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    // The result shares ownership of the bytes, so it stays usable after the lock is released and
    // after the file is replaced or deleted.
    return web.tree.Read(path);
}

bool WebFiles::HasUnsavedChanges()
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    return !web.unsaved.empty();
}

void WebFiles::SaveChanges()
{
    WebTree& web = Web();
    const std::lock_guard lock(web.mutex);
    for (const std::string& path : web.unsaved)
    {
        // The set holds paths only, not what happened to them; the tree's present state decides. A
        // file written and then deleted is therefore forgotten, and one deleted and then written
        // again is stored.
        if (web.tree.IsFile(path))
        {
            const std::string_view bytes = web.tree.Read(path).view;
            truss_files_store(path.c_str(), bytes.data(), bytes.size());
        }
        else
        {
            truss_files_forget(path.c_str());
        }
    }
    // Cleared under the same lock as the loop, so no change can slip in between and be lost. The
    // single commit follows all the puts and removals.
    web.unsaved.clear();
    truss_files_commit();
}

struct FileReader::Source
{
    // Keeps the content as it was at opening; a later write to the same path does not change what
    // the reader returns.
    MemoryFileTree::Bytes bytes;
};

FileReader::FileReader(const std::string& path)
    : m_Path(path), m_Source(std::make_unique<Source>(Source{WebFiles::Read(path)}))
{
    m_Size = m_Source->bytes.view.size();
}

FileReader::~FileReader() = default;

std::size_t FileReader::ReadAt(std::uint64_t offset, void* into, std::size_t size) const
{
    const std::string_view bytes = m_Source->bytes.view;
    // Keeps the subtraction below from wrapping. With 10 bytes, offset 8 and size 5, the count is
    // 2; at offset 10 it is 0.
    if (offset >= bytes.size())
    {
        return 0;
    }
    const std::size_t count = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(into, bytes.data() + offset, count);
    return count;
}

} // namespace Platform

#endif
