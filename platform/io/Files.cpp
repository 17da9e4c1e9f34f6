#include "platform/io/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace Platform
{

namespace
{
Files::WriteProbe g_WriteProbe = nullptr;
std::atomic<unsigned long> g_WriteCount{0};

std::string DefaultPersistentDataPath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
    {
        return Files::JoinPath(xdg, "truss-trainer");
    }
    const char* home = std::getenv("HOME");
    return Files::JoinPath(Files::JoinPath(home && *home ? home : ".", ".local/share"), "truss-trainer");
}

std::string DefaultStreamingAssetsPath()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::current_path() : exe.parent_path();
    return (folder / "StreamingAssets").string();
}

std::string& PersistentDataPath()
{
    static std::string path = DefaultPersistentDataPath();
    return path;
}

std::string& StreamingAssetsPath()
{
    static std::string path = DefaultStreamingAssetsPath();
    return path;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error)
{
    throw std::runtime_error("cannot " + what + " \"" + path + "\": " + std::strerror(error));
}

void WriteFully(int fd, const char* data, std::size_t size, const std::string& path)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            Fail("write", path, errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}
} // namespace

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

bool Files::Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string Files::ReadAllText(const std::string& path)
{
    // Plain reads, so that an error in the middle (EIO) is an error and not an early end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        Fail("open", path, errno);
    }
    std::string text;
    char chunk[64 * 1024];
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            const int error = errno;
            ::close(fd);
            Fail("read", path, error);
        }
        if (got == 0)
        {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

void Files::CreateFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
    {
        throw std::runtime_error("cannot create the folder \"" + path + "\": " + ec.message());
    }
}

void Files::WriteAllTextAtomic(const std::string& path, std::string_view text)
{
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (target.has_parent_path())
    {
        CreateFolder(folder.string());
    }
    // A name of its own per write, so that two writers of one file never share a temporary file.
    static std::atomic<unsigned> s_Counter{0};
    const std::string temporary =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(s_Counter++) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        Fail("create", temporary, errno);
    }
    try
    {
        const std::size_t half = text.size() / 2;
        WriteFully(fd, text.data(), half, temporary);
        if (g_WriteProbe)
        {
            g_WriteProbe(temporary);
        }
        WriteFully(fd, text.data() + half, text.size() - half, temporary);
        if (::fsync(fd) != 0)
        {
            Fail("flush", temporary, errno);
        }
    }
    catch (...)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("close", temporary, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("replace", path, error);
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    g_WriteCount.fetch_add(1, std::memory_order_relaxed);
}

void Files::WriteAllText(const std::string& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        Fail("create", path, errno);
    }
    try
    {
        WriteFully(fd, text.data(), text.size(), path);
    }
    catch (...)
    {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
    {
        Fail("close", path, errno);
    }
}

unsigned long Files::GetWriteCount()
{
    return g_WriteCount.load(std::memory_order_relaxed);
}

void Files::Delete(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    {
        Fail("delete", path, errno);
    }
}

void Files::SetWriteProbeForTesting(WriteProbe probe)
{
    g_WriteProbe = probe;
}

} // namespace Platform
