#pragma once
// Content bundles: zip archives of scene files (and other entries) that the application loads
// at run time from its streaming assets folder.
//
// A load reads and unpacks the archive on a background thread; the world's poll step (frame
// step 3) finishes it on the main thread: the bundle object is made, its scenes ("<name>.scene.json"
// entries, in any folder of the archive) join the scene catalogue under <name>, and the
// request completes. A file that cannot be read or is not a valid archive, an entry whose size
// fields do not fit the archive's real size or pass the entry limit, or a scene entry that
// cannot be read or is not valid JSON, fails the request: it is logged, and the request yields
// no bundle. Only the scene entries are read at load, one at a time; the bundle keeps the
// archive open and reads any other entry when it is asked for.
//
// Unloading a bundle takes its scenes out of the catalogue and destroys the bundle object (a
// Ref to it reads null afterwards). Scenes already open stay open; their objects were built
// from copies of the scene documents.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bundle/SceneCatalogue.h"
#include "platform/core/Object.h"
#include "platform/event/AsyncOperation.h"

namespace Platform
{

class ContentBundles;
namespace detail
{
class BundleArchive;
}

class ContentBundle final : public Object
{
public:
    ~ContentBundle() override;

    // The archive file it was loaded from.
    const std::string& GetPath() const { return m_Path; }
    // The names of the scenes it holds, in archive order.
    const std::vector<std::string>& GetSceneNames() const { return m_SceneNames; }
    // Every entry name of the archive, in archive order.
    std::vector<std::string> GetEntryNames() const;
    bool Contains(const std::string& entry) const { return m_Entries.count(entry) != 0; }
    // The bytes of one entry, read from the archive now. Throws std::out_of_range when there is
    // no such entry, std::runtime_error naming the bundle and the entry when it cannot be read.
    std::string ReadEntry(const std::string& entry) const;
    bool IsLoaded() const { return m_Loaded; }

    // Takes the bundle's scenes out of the catalogue and destroys the bundle.
    void Unload();

private:
    friend class ContentBundles;
    ContentBundle() = default;

    ContentBundles* m_Owner = nullptr;
    std::string m_Path;
    std::shared_ptr<detail::BundleArchive> m_Archive;
    std::map<std::string, std::size_t> m_Entries; // name -> position in the archive's entries
    std::vector<std::string> m_EntryOrder;
    std::vector<std::string> m_SceneNames;
    bool m_Loaded = false;
};

// The load of one bundle file. Done once the bundle is loaded or the load has failed.
class BundleRequest final : public AsyncOperation
{
public:
    // The loaded bundle; null while loading, after a failure and once the bundle is unloaded.
    ContentBundle* GetBundle() const { return m_Bundle.Get(); }
    const std::string& GetPath() const { return m_Path; }

private:
    friend class ContentBundles;
    std::string m_Path;
    Ref<ContentBundle> m_Bundle;
};

// A world's loaded bundles and the loads in flight. Main thread only (the reads run on
// background threads of their own).
class ContentBundles
{
public:
    explicit ContentBundles(SceneCatalogue& scenes);
    ~ContentBundles();
    ContentBundles(const ContentBundles&) = delete;
    ContentBundles& operator=(const ContentBundles&) = delete;

    // Starts reading the archive at `path` in the background.
    std::shared_ptr<BundleRequest> LoadFromFileAsync(const std::string& path);
    // Finishes the reads that are complete (the world's poll step).
    void Poll();
    bool IsBusy() const { return !m_Reads.empty(); }
    // Blocks until every read in flight has finished in the background; the next Poll then
    // completes them. For deterministic tests and tools, never for the frame loop.
    void WaitForReads() const;
    std::size_t GetLoadedCount() const { return m_Bundles.size(); }
    // The largest entry a bundle may hold (uncompressed); a bundle with a larger one fails to
    // load. Applies to the loads started after the call.
    static constexpr std::uint64_t kDefaultMaxEntryBytes = 256ull * 1024 * 1024;
    void SetMaxEntryBytes(std::uint64_t bytes) { m_MaxEntryBytes = bytes; }
    // Unloads every bundle (shutdown); waits for reads in flight and drops them.
    void UnloadAll();

private:
    friend class ContentBundle;
    struct Read;

    void Finish(Read& read);
    void Release(ContentBundle& bundle);

    SceneCatalogue& m_Scenes;
    std::vector<std::unique_ptr<Read>> m_Reads;
    std::vector<std::unique_ptr<ContentBundle>> m_Bundles;
    std::uint64_t m_MaxEntryBytes = kDefaultMaxEntryBytes;
};

} // namespace Platform
