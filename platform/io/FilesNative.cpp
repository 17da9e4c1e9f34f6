// Platform::Files on the disk: POSIX calls, and std::filesystem for the folders.
#ifndef __EMSCRIPTEN__

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/Files.h"
#include "platform/io/FilesDetail.h"

namespace Platform
{

std::string FilesDetail::DefaultPersistentDataPath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset.
    if (xdg && *xdg)
    {
        return Files::JoinPath(xdg, "truss-trainer");
    }
    const char* home = std::getenv("HOME");
    // Without a usable HOME the result is relative to the working folder:
    // "./.local/share/truss-trainer".
    return Files::JoinPath(Files::JoinPath(home && *home ? home : ".", ".local/share"), "truss-trainer");
}

std::string FilesDetail::DefaultStreamingAssetsPath()
{
    std::error_code ec;
    // The link names the running executable; if it cannot be read, the working folder stands in
    // for the executable's folder.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::current_path() : exe.parent_path();
    return (folder / "StreamingAssets").string();
}

namespace
{
// Takes the error number as an argument, so that a caller can save errno before cleaning up: close
// and unlink may overwrite it.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error)
{
    throw FileError(what, path, std::strerror(error));
}

void WriteFully(int fd, const char* data, std::size_t size, const std::string& path)
{
    while (size > 0)
    {
        // One call may take fewer bytes than asked. Of 10 bytes with 4 taken, the next round
        // starts at data + 4 with 6 left.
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

bool Files::Exists(const std::string& path)
{
    std::error_code ec;
    // The error_code form gives false instead of throwing when the path is missing or cannot be
    // examined.
    return std::filesystem::is_regular_file(path, ec);
}

bool Files::IsFolder(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::vector<std::string> Files::ListFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A failing increment sets ec and ends the loop; the check after it then throws, so a partial
    // list is not returned.
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
    {
        // An error code of its own, so that an entry whose type cannot be determined is skipped
        // and does not end the whole listing.
        std::error_code typeError;
        if (entry->is_regular_file(typeError))
        {
            names.push_back(entry->path().filename().string());
        }
    }
    if (ec)
    {
        throw FileError("list the folder", folder, ec.message());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> Files::FileSize(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size alone is not enough: what file_size gives for something other than a regular file
    // depends on the implementation.
    if (ec || !std::filesystem::is_regular_file(path, ec))
    {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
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
            // Saved before close, which may change errno.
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
    // Only ec tells a failure: create_directories also returns false when the folder already
    // exists, which is fine here.
    if (ec)
    {
        throw FileError("create the folder", path, ec.message());
    }
}

void Files::WriteAllTextAtomic(const std::string& path, std::string_view text)
{
    const std::filesystem::path target(path);
    // A bare name such as "a.json" has no parent, so "." is the folder that is synced at the end.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (target.has_parent_path())
    {
        CreateFolder(folder.string());
    }
    // A name of its own per write, so that two writers of one file never share a temporary file.
    static std::atomic<unsigned> s_Counter{0};
    // With process 42, the first write of "/d/a" uses "/d/a.42-0.tmp". Staying in the target's
    // folder keeps both names on one file system, which rename needs.
    const std::string temporary =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(s_Counter++) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        Fail("create", temporary, errno);
    }
    try
    {
        // Split in two only for the probe: 5 bytes go out as 2 and then 3. An exception from the
        // probe also ends in the handler below, which removes the temporary file.
        const std::size_t half = text.size() / 2;
        WriteFully(fd, text.data(), half, temporary);
        if (const Files::WriteProbe probe = FilesDetail::GetWriteProbe())
        {
            probe(temporary);
        }
        WriteFully(fd, text.data() + half, text.size() - half, temporary);
        // Must come before the rename. Otherwise the new name could reach the disk before the
        // data, and a crash would leave an empty or partial file.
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
    // Outside the try block, because its handler would close the descriptor a second time.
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
    // The file has already been replaced at this point, so failing to open the folder is not
    // reported as a failed write.
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    FilesDetail::CountWrite();
}

void Files::WriteAllText(const std::string& path, std::string_view text)
{
    // The old content is gone as soon as this succeeds; a write that fails later leaves the file
    // empty or partial, unlike WriteAllTextAtomic.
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

void Files::Delete(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    {
        Fail("delete", path, errno);
    }
}

struct FileReader::Source
{
    int fd = -1;
};

FileReader::FileReader(const std::string& path) : m_Path(path), m_Source(std::make_unique<Source>())
{
    m_Source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_Source->fd < 0)
    {
        Fail("open", path, errno);
    }
    struct stat info
    {
    };
    // The destructor does not run when a constructor throws, and Source does not close its
    // descriptor, so this path has to close it by hand.
    if (::fstat(m_Source->fd, &info) != 0)
    {
        const int error = errno;
        ::close(m_Source->fd);
        Fail("read", path, error);
    }
    m_Size = static_cast<std::uint64_t>(info.st_size);
}

FileReader::~FileReader()
{
    ::close(m_Source->fd);
}

std::size_t FileReader::ReadAt(std::uint64_t offset, void* into, std::size_t size) const
{
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size)
    {
        // pread takes its own offset and leaves the descriptor's position alone, so calls do not
        // depend on one another. Short reads are continued until `size` bytes are there or the
        // file ends.
        const ssize_t got = ::pread(m_Source->fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            Fail("read", m_Path, errno);
        }
        if (got == 0)
        {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace Platform

#endif
