/*
 * Holds what both builds of Files share: the two folder paths, the write probe, the write counter
 * and the path arithmetic that needs no file system. The folder paths start from the defaults that
 * the build supplies through FilesDetail, and setters replace them afterwards. The atomic write
 * reports each finished replacement back through CountWrite.
 */
#include "platform/io/Files.h"

#include "platform/io/FilesDetail.h"

namespace Platform
{

namespace
{
Files::WriteProbe g_WriteProbe = nullptr;
std::atomic<unsigned long> g_WriteCount{0};

std::string& PersistentDataPath()
{
    // Computed at the first call, even when that call comes from the setter.
    static std::string path = FilesDetail::DefaultPersistentDataPath();
    return path;
}

std::string& StreamingAssetsPath()
{
    static std::string path = FilesDetail::DefaultStreamingAssetsPath();
    return path;
}
} // namespace

FileError::FileError(const std::string& what, const std::string& path, std::string reason)
    : std::runtime_error("cannot " + what + " \"" + path + "\": " + reason), m_Reason(std::move(reason))
{
}

Files::WriteProbe FilesDetail::GetWriteProbe()
{
    return g_WriteProbe;
}

void FilesDetail::CountWrite()
{
    // Relaxed order is enough for a plain tally: no other data is published through it.
    g_WriteCount.fetch_add(1, std::memory_order_relaxed);
}

const std::string& Files::GetPersistentDataPath()
{
    return PersistentDataPath();
}
void Files::SetPersistentDataPath(std::string path)
{
    PersistentDataPath() = std::move(path);
}
const std::string& Files::GetStreamingAssetsPath()
{
    return StreamingAssetsPath();
}
void Files::SetStreamingAssetsPath(std::string path)
{
    StreamingAssetsPath() = std::move(path);
}

std::string Files::JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || (!name.empty() && name.front() == '/'))
    {
        return name;
    }
    if (folder.back() == '/')
    {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string Files::FileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Files::Stem(const std::string& path)
{
    std::string name = FileName(path);
    const std::size_t dot = name.rfind('.');
    // For ".." the last dot is at 1, so the dot == 0 test misses it and the name test must keep it
    // from becoming ".".
    if (dot == std::string::npos || dot == 0 || name == "..")
    {
        return name;
    }
    name.resize(dot);
    return name;
}

unsigned long Files::GetWriteCount()
{
    return g_WriteCount.load(std::memory_order_relaxed);
}

void Files::SetWriteProbeForTesting(WriteProbe probe)
{
    g_WriteProbe = probe;
}

} // namespace Platform
