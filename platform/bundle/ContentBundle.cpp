#include "platform/bundle/ContentBundle.h"

#include <algorithm>
#include <stdexcept>

#include <zip.h>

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
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    {
        return {};
    }
    return file.substr(0, file.size() - suffix.size());
}

struct Unpacked
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::pair<std::string, std::shared_ptr<const Json>>> scenes;
};

// Runs on the background thread. Throws std::runtime_error naming the file and the reason.
Unpacked Unpack(const std::string& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
    {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error(why);
    }
    struct Closer
    {
        zip_t* a;
        ~Closer() { zip_discard(a); }
    } closer{archive};

    Unpacked out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
        {
            throw std::runtime_error(zip_strerror(archive));
        }
        const std::string name = st.name;
        if (!name.empty() && name.back() == '/')
        {
            continue; // a folder
        }
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file)
        {
            throw std::runtime_error("entry \"" + name + "\": " + zip_strerror(archive));
        }
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        const zip_int64_t read = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
        const bool ok = read == static_cast<zip_int64_t>(bytes.size());
        std::string why = ok ? std::string() : zip_file_strerror(file);
        zip_fclose(file);
        if (!ok)
        {
            throw std::runtime_error("entry \"" + name + "\": " + why);
        }
        const std::string scene = SceneNameOf(name);
        if (!scene.empty())
        {
            try
            {
                out.scenes.emplace_back(scene, std::make_shared<const Json>(ParseJsonText(bytes)));
            }
            catch (const JsonTextError& e)
            {
                throw std::runtime_error("entry \"" + name + "\": " + e.what());
            }
        }
        out.entries.emplace_back(name, std::move(bytes));
    }
    return out;
}
} // namespace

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

const std::string& ContentBundle::ReadEntry(const std::string& entry) const
{
    auto it = m_Entries.find(entry);
    if (it == m_Entries.end())
    {
        throw std::out_of_range("content bundle \"" + m_Path + "\" has no entry \"" + entry + "\"");
    }
    return it->second;
}

void ContentBundle::Unload()
{
    if (m_Owner)
    {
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
    auto unpack = [raw, path]
    {
        try
        {
            raw->result = Unpack(path);
        }
        catch (const std::exception& e)
        {
            raw->error = e.what();
        }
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
        if (read.thread.joinable())
        {
            read.thread.join();
        }
        std::unique_ptr<Read> owned = std::move(m_Reads[i]);
        m_Reads.erase(m_Reads.begin() + static_cast<std::ptrdiff_t>(i));
        Finish(*owned);
    }
}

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
    for (auto& [name, bytes] : read.result.entries)
    {
        bundle->m_EntryOrder.push_back(name);
        bundle->m_Entries.emplace(name, std::move(bytes));
    }
    for (auto& [name, document] : read.result.scenes)
    {
        bundle->m_SceneNames.push_back(name);
        std::shared_ptr<const Json> doc = document;
        m_Scenes.RegisterSceneSource(
            name, [doc] { return *doc; }, request.m_Path + "/" + name + kSceneSuffix);
    }
    bundle->m_Loaded = true;
    request.m_Bundle = Ref<ContentBundle>(bundle.get());
    m_Bundles.push_back(std::move(bundle));
    request.Complete();
}

void ContentBundles::Release(ContentBundle& bundle)
{
    auto it =
        std::find_if(m_Bundles.begin(), m_Bundles.end(), [&](const auto& b) { return b.get() == &bundle; });
    if (it == m_Bundles.end())
    {
        return;
    }
    for (const std::string& name : bundle.m_SceneNames)
    {
        m_Scenes.UnregisterScene(name);
    }
    bundle.m_Loaded = false;
    std::unique_ptr<ContentBundle> owned = std::move(*it);
    m_Bundles.erase(it);
}

void ContentBundles::UnloadAll()
{
    for (auto& read : m_Reads)
    {
        if (read->thread.joinable())
        {
            read->thread.join();
        }
    }
    m_Reads.clear();
    while (!m_Bundles.empty())
    {
        Release(*m_Bundles.back());
    }
}

} // namespace Platform
