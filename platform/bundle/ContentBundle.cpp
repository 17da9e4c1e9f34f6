/*
 * Loads zip archives of content in the background and publishes the scenes in them to the scene
 * catalogue. LoadFromFileAsync starts a read that opens the archive, checks its directory and
 * parses its scene entries; Poll later joins the finished thread and has Finish build the bundle,
 * register its scenes and complete the request. The worker touches just its own Read record, so
 * bundles and the catalogue change solely on the thread that calls Poll or unloads. Other entries
 * stay in the open archive and are read on demand through ReadEntry. Release undoes Finish: it
 * unregisters the scenes and destroys the bundle.
 */
#include "platform/bundle/ContentBundle.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/bundle/ZipReader.h"
#include "platform/core/Log.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/JsonText.h"

namespace Platform
{

namespace
{
constexpr const char* kSceneSuffix = ".scene.json";

// The scene name of an entry "folder/<name>.scene.json"; empty for other entries.
std::string SceneNameOf(const std::string& entry)
{
    const std::string suffix = kSceneSuffix;
    const std::size_t slash = entry.rfind('/');
    const std::string file = slash == std::string::npos ? entry : entry.substr(slash + 1);
    // "scenes/Main.scene.json" gives "Main". A file called just ".scene.json" has no name left and
    // counts as no scene; the size test also keeps the subtraction from wrapping below zero.
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    {
        return {};
    }
    return file.substr(0, file.size() - suffix.size());
}

// What a background read hands to Finish: the archive, still open for later reads, and the scenes
// already parsed, in directory order.
struct Unpacked
{
    std::shared_ptr<detail::BundleArchive> archive;
    std::vector<std::pair<std::string, std::shared_ptr<const Json>>> scenes;
};
} // namespace

namespace detail
{
// An open archive and what its directory says about each file entry. The sizes are checked
// against the archive's real size and the entry limit when it is opened, so that a forged size
// field is refused before anything is allocated for it.
class BundleArchive
{
public:
    using Entry = ZipReader::Entry;

    // Throws std::runtime_error with the reason (the caller adds the file name).
    BundleArchive(const std::string& path, std::uint64_t maxEntryBytes) : m_Zip(path)
    {
        for (const Entry& entry : m_Zip.Entries())
        {
            // Names ending in a slash are folders and are skipped. The test for an empty name
            // comes first because back() on an empty string is undefined.
            if (entry.name.empty() || entry.name.back() != '/')
            {
                Check(entry, maxEntryBytes);
                m_Entries.push_back(entry);
            }
        }
    }

    const std::vector<Entry>& Entries() const { return m_Entries; }

    // The bytes of one entry, read and checked now. Throws std::runtime_error naming the entry.
    std::string Read(const Entry& entry)
    {
        try
        {
            return m_Zip.Read(entry);
        }
        catch (const std::runtime_error& e)
        {
            throw std::runtime_error("entry \"" + entry.name + "\": " + e.what());
        }
    }

private:
    void Check(const Entry& entry, std::uint64_t maxEntryBytes) const
    {
        const auto refuse = [&](const std::string& what)
        { throw std::runtime_error("entry \"" + entry.name + "\": " + what); };
        const std::uint64_t archiveBytes = m_Zip.ArchiveSize();
        // This comes before the bound below, which multiplies compressedSize: by then it is known
        // to be no larger than the archive.
        if (entry.compressedSize > archiveBytes)
        {
            refuse("its compressed size field says " + std::to_string(entry.compressedSize) +
                   " bytes, more than the whole archive (" + std::to_string(archiveBytes) + " bytes)");
        }
        const bool stored = entry.method == ZipReader::kStored;
        // A stored entry cannot be larger than its bytes in the archive: 100 bytes there with a
        // size field of 101 is refused. A compressed one may grow by the reader's expansion factor
        // plus 64.
        const std::uint64_t most =
            stored ? entry.compressedSize : entry.compressedSize * ZipReader::kMaxExpansion + 64;
        if (entry.size > most)
        {
            refuse("its size field says " + std::to_string(entry.size) + " bytes, more than its " +
                   std::to_string(entry.compressedSize) + " bytes in the archive can hold");
        }
        // An entry of exactly the limit is accepted.
        if (entry.size > maxEntryBytes)
        {
            refuse("it has " + std::to_string(entry.size) + " bytes, more than the limit of " +
                   std::to_string(maxEntryBytes) + " bytes");
        }
    }

    ZipReader m_Zip;
    std::vector<Entry> m_Entries;
};
} // namespace detail

namespace
{
// Runs on the background thread. Throws std::runtime_error with the reason. Only the scene
// entries are read now, one at a time; the others are read when asked for.
Unpacked Unpack(const std::string& path, std::uint64_t maxEntryBytes)
{
    Unpacked out;
    out.archive = std::make_shared<detail::BundleArchive>(path, maxEntryBytes);
    for (const detail::BundleArchive::Entry& entry : out.archive->Entries())
    {
        const std::string scene = SceneNameOf(entry.name);
        if (scene.empty())
        {
            continue;
        }
        // Kept outside the try block, since errors from Read already name the entry; the catch
        // below adds the name to parse errors.
        const std::string bytes = out.archive->Read(entry);
        try
        {
            out.scenes.emplace_back(scene, std::make_shared<const Json>(ParseJsonText(bytes)));
        }
        catch (const JsonTextError& e)
        {
            throw std::runtime_error("entry \"" + entry.name + "\": " + e.what());
        }
    }
    return out;
}
} // namespace

// Shared between the worker and the polling thread. The worker writes `result` or `error` and then
// sets `finished`; the other side must not look at them before it has seen that flag. Each Read
// lives on the heap, so the worker's pointer stays good while m_Reads grows or shrinks.
struct ContentBundles::Read
{
    std::shared_ptr<BundleRequest> request;
    std::thread thread;
    std::atomic<bool> finished{false};
    Unpacked result;
    std::string error;
};

ContentBundle::~ContentBundle() = default;

std::vector<std::string> ContentBundle::GetEntryNames() const
{
    return m_EntryOrder;
}

std::string ContentBundle::ReadEntry(const std::string& entry) const
{
    // m_Entries maps a name to its index in the archive's entry list, which does not change after
    // opening. An unknown name throws std::out_of_range, a failed read std::runtime_error.
    auto it = m_Entries.find(entry);
    if (it == m_Entries.end())
    {
        throw std::out_of_range("content bundle \"" + m_Path + "\" has no entry \"" + entry + "\"");
    }
    try
    {
        return m_Archive->Read(m_Archive->Entries()[it->second]);
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error("content bundle \"" + m_Path + "\": " + e.what());
    }
}

void ContentBundle::Unload()
{
    if (m_Owner)
    {
        // No member may be touched after this call.
        m_Owner->Release(*this); // destroys this bundle
    }
}

ContentBundles::ContentBundles(SceneCatalogue& scenes) : m_Scenes(scenes) {}

ContentBundles::~ContentBundles()
{
    UnloadAll();
}

std::shared_ptr<BundleRequest> ContentBundles::LoadFromFileAsync(const std::string& path)
{
    auto request = std::shared_ptr<BundleRequest>(new BundleRequest());
    request->m_Path = path;
    auto read = std::make_unique<Read>();
    read->request = request;
    Read* raw = read.get();
    // The path and the limit are copied, so the worker never reaches back into this object or the
    // caller's string.
    auto unpack = [raw, path, limit = m_MaxEntryBytes]
    {
        // An exception that left a thread's function would end the program, so its text is kept
        // for Finish to report.
        try
        {
            raw->result = Unpack(path, limit);
        }
        catch (const std::exception& e)
        {
            raw->error = e.what();
        }
        // The release order pairs with the acquire in Poll and WaitForReads: whoever sees true
        // also sees the result or error written before it. The notify wakes WaitForReads.
        raw->finished.store(true, std::memory_order_release);
        raw->finished.notify_all();
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads reads here; the next poll finishes the request, as it
    // finishes a background read that a headless frame has waited for.
    unpack();
#else
    read->thread = std::thread(unpack);
#endif
    m_Reads.push_back(std::move(read));
    return request;
}

void ContentBundles::Poll()
{
    for (std::size_t i = 0; i < m_Reads.size();)
    {
        Read& read = *m_Reads[i];
        if (!read.finished.load(std::memory_order_acquire))
        {
            ++i;
            continue;
        }
        // The worker may still be inside notify_all after setting the flag, so it is joined before
        // its Read is destroyed. A read done without a thread has nothing to join.
        if (read.thread.joinable())
        {
            read.thread.join();
        }
        // The read leaves the list before Finish runs, so the list is consistent during whatever
        // completing the request sets off. The index stays put, as the next read has moved into
        // its place.
        std::unique_ptr<Read> owned = std::move(m_Reads[i]);
        m_Reads.erase(m_Reads.begin() + static_cast<std::ptrdiff_t>(i));
        Finish(*owned);
    }
}

// Blocks until each read has its result but finishes no request; that is left to the next Poll.
void ContentBundles::WaitForReads() const
{
    for (const auto& read : m_Reads)
    {
        read->finished.wait(false, std::memory_order_acquire);
    }
}

void ContentBundles::Finish(Read& read)
{
    BundleRequest& request = *read.request;
    // An empty error text means success. On failure no bundle is made and no scene is registered.
    if (!read.error.empty())
    {
        Log::Error("Content bundle \"" + request.m_Path + "\" could not be loaded: " + read.error);
        request.Fail(read.error);
        return;
    }
    std::unique_ptr<ContentBundle> bundle(new ContentBundle());
    bundle->m_Owner = this;
    bundle->m_Path = request.m_Path;
    bundle->SetName(request.m_Path);
    bundle->m_Archive = std::move(read.result.archive);
    const auto& entries = bundle->m_Archive->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        bundle->m_EntryOrder.push_back(entries[i].name);
        // When two entries share a name, emplace keeps the first, so ReadEntry returns that one,
        // while m_EntryOrder lists both.
        bundle->m_Entries.emplace(entries[i].name, i);
    }
    for (auto& [name, document] : read.result.scenes)
    {
        bundle->m_SceneNames.push_back(name);
        // The lambda's copy of this pointer keeps the parsed document alive after the Read is
        // gone. Each call returns a fresh copy, so a caller's changes do not reach the next load.
        std::shared_ptr<const Json> doc = document;
        m_Scenes.RegisterSceneSource(
            name, [doc] { return *doc; }, request.m_Path + "/" + name + kSceneSuffix);
    }
    bundle->m_Loaded = true;
    request.m_Bundle = Ref<ContentBundle>(bundle.get());
    // The list takes ownership before Complete, so the bundle is already held and marked loaded
    // when the request reports success.
    m_Bundles.push_back(std::move(bundle));
    request.Complete();
}

void ContentBundles::Release(ContentBundle& bundle)
{
    auto it =
        std::find_if(m_Bundles.begin(), m_Bundles.end(), [&](const auto& b) { return b.get() == &bundle; });
    // A bundle that is not in the list is left alone.
    if (it == m_Bundles.end())
    {
        return;
    }
    for (const std::string& name : bundle.m_SceneNames)
    {
        m_Scenes.UnregisterScene(name);
    }
    bundle.m_Loaded = false;
    // Moved out before the erase, so the bundle is destroyed at the end of this function, when the
    // list no longer holds it.
    std::unique_ptr<ContentBundle> owned = std::move(*it);
    m_Bundles.erase(it);
}

void ContentBundles::UnloadAll()
{
    for (auto& read : m_Reads)
    {
        // Destroying a joinable std::thread ends the program, so running reads are waited for.
        // They are then dropped without Finish and register no scenes.
        if (read->thread.joinable())
        {
            read->thread.join();
        }
    }
    m_Reads.clear();
    while (!m_Bundles.empty())
    {
        // Release erases the bundle from the list, which is what ends this loop.
        Release(*m_Bundles.back());
    }
}

} // namespace Platform
