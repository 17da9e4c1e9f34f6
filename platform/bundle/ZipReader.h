#pragma once
// Reads zip archives (the content bundles): the central directory when the archive is opened,
// and one entry's bytes when asked for, stored or deflated (zlib's inflate), checked against
// the entry's size and checksum.
//
// Only what the bundles need is read: one-disk archives below 4 GB (no ZIP64), without
// encryption. Anything else, and every inconsistency of the directory (a field that points
// outside the archive, a wrong signature), is a std::runtime_error whose message says what is
// wrong; the caller adds the archive's name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{

class FileReader;

class ZipReader
{
public:
    struct Entry
    {
        std::string name;
        std::uint16_t method = 0; // 0 stored, 8 deflated
        std::uint16_t flags = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t headerOffset = 0; // of the entry's local header
    };

    static constexpr std::uint16_t kStored = 0;
    static constexpr std::uint16_t kDeflated = 8;
    // Deflate expands at most about 1032 to 1: a deflated entry's size field may say at most
    // this many times its compressed size (and 64 bytes).
    static constexpr std::uint64_t kMaxExpansion = 1032;

    // Opens the file and reads its directory. Throws std::runtime_error with the reason.
    explicit ZipReader(const std::string& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::uint64_t ArchiveSize() const { return m_Size; }
    const std::vector<Entry>& Entries() const { return m_Entries; }

    // The entry's bytes: exactly `entry.size` of them, or a std::runtime_error whose message
    // says what is wrong with the entry (unknown method, a size its compressed data cannot hold,
    // damaged data, data longer or shorter than the size field, a checksum that does not match),
    // without the entry's name.
    std::string Read(const Entry& entry) const;

private:
    void ReadAt(std::uint64_t offset, void* into, std::size_t size) const;
    void ReadDirectory();

    std::unique_ptr<FileReader> m_File;
    std::uint64_t m_Size = 0;
    std::uint64_t m_DirectoryOffset = 0; // entries' data lies before it
    std::vector<Entry> m_Entries;
};

} // namespace Platform
