/*
 * Finds entries through the archive's directory and unpacks them one at a time, without holding
 * the archive in memory. The constructor opens the file, takes its size and parses the directory
 * into m_Entries. Read then uses one such Entry to find the local header, fetch the data and check
 * length and checksum. Both paths fetch bytes through ReadAt, which bounds them by m_Size, and
 * report failure by throwing through Refuse. m_DirectoryOffset, set while parsing, is the upper
 * limit for entry data.
 */
#include "platform/bundle/ZipReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

// The browser build packs its bundles stored (cmake/pack-bundle.py) and has no inflater, which
// keeps zlib out of its download.
#ifndef TRUSS_NO_INFLATE
#include <zlib.h>
#endif

#include "platform/io/Files.h"

namespace Platform
{

namespace
{
constexpr std::uint32_t kEndSignature = 0x06054b50;       // end of central directory record
constexpr std::uint32_t kDirectorySignature = 0x02014b50; // central directory file header
constexpr std::uint32_t kLocalSignature = 0x04034b50;     // local file header
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kDirectoryHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kEncryptedFlag = 0x0001;

// Zip fields are little-endian and may be unaligned, so they are put together byte by byte: 0x50,
// 0x4b gives 0x4b50.
std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p)
{
    // The casts come before the shifts because a top byte of 0x80 or more, shifted by 24, would
    // not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void Refuse(const std::string& why)
{
    throw std::runtime_error(why);
}

// `got` appears in the message only when the data is too short.
std::string DataLengthError(std::uint64_t stated, std::uint64_t got, bool longer)
{
    return "its size field says " + std::to_string(stated) + " bytes, but its data " +
           (longer ? std::string("is longer") : "ends after " + std::to_string(got) + " bytes");
}

// The CRC-32 of zip archives (the reflected polynomial 0xEDB88320), a byte at a time from a
// table made at the first use.
std::uint32_t Crc32(const std::string& bytes)
{
    static const std::array<std::uint32_t, 256> table = []
    {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
            {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            made[i] = c;
        }
        return made;
    }();
    // Starting and ending with all bits inverted gives 0 for empty input, the checksum an empty
    // entry must carry.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes)
    {
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

#ifndef TRUSS_NO_INFLATE
// Inflates raw deflate data into exactly `out.size()` bytes; throws when the data is damaged or
// does not fill `out` exactly.
void Inflate(const std::string& packed, std::string& out)
{
    z_stream stream{};
    // Negative window bits select raw deflate: zip entries have no zlib header or trailer, so the
    // checksum is left to Read.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    {
        Refuse("cannot start the decompression");
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&stream, Z_FINISH);
    bool longer = false;
    // A full buffer does not prove the end of the stream, as the end marker may still be unread.
    // An empty entry also comes this way, since its output has no room from the start.
    if ((result == Z_OK || result == Z_BUF_ERROR) && stream.avail_out == 0)
    {
        // The stated size is full: the data is longer when one more byte comes out.
        unsigned char extra = 0;
        stream.next_out = &extra;
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
        longer = stream.avail_out == 0;
    }
    // total_out includes the probe byte: with a stated size of 100 and 101 bytes produced, got is
    // 100. It and the message are copied before inflateEnd releases the stream, and the checks
    // that throw come after it, so the zlib state is not leaked.
    const std::uint64_t got = stream.total_out - (longer ? 1u : 0u);
    const std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT)
    {
        Refuse("its compressed data is damaged" + (message.empty() ? std::string() : " (" + message + ")"));
    }
    // `longer` is tested separately because got equals out.size() in that case.
    if (longer || got != out.size())
    {
        Refuse(DataLengthError(out.size(), got, longer));
    }
    // The size is right here, but the stream never reached its end marker.
    if (result != Z_STREAM_END)
    {
        Refuse("its compressed data ends early");
    }
}
#endif
} // namespace

ZipReader::ZipReader(const std::string& path)
{
    try
    {
        m_File = std::make_unique<FileReader>(path);
    }
    catch (const FileError& e)
    {
        Refuse("cannot open the archive: " + e.Reason());
    }
    // The size must be set before ReadDirectory, since ReadAt checks every range against it.
    m_Size = m_File->Size();
    ReadDirectory();
}

// Defined here because the header only declares FileReader, and unique_ptr needs the full type to
// delete it.
ZipReader::~ZipReader() = default;

void ZipReader::ReadAt(std::uint64_t offset, void* into, std::size_t size) const
{
    // Comparing with the remainder, rather than offset + size, cannot overflow; the first test
    // keeps the subtraction from wrapping.
    if (offset > m_Size || size > m_Size - offset)
    {
        Refuse("the archive ends before byte " + std::to_string(offset + size));
    }
    std::size_t got = 0;
    try
    {
        got = m_File->ReadAt(offset, into, size);
    }
    catch (const FileError& e)
    {
        Refuse("cannot read the archive: " + e.Reason());
    }
    if (got < size)
    {
        Refuse("the archive ends before byte " + std::to_string(offset + size));
    }
}

void ZipReader::ReadDirectory()
{
    if (m_Size < kEndSize)
    {
        Refuse("not a zip archive");
    }
    // The end record is the last thing in the file, followed only by its comment.
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_Size, kEndSize + kMaxCommentSize));
    std::vector<unsigned char> tail(tailSize);
    ReadAt(m_Size - tailSize, tail.data(), tailSize);
    const unsigned char* end = nullptr;
    // Searches backwards from the last place a whole record fits. The signature alone could also
    // occur inside the comment, so the comment length must reach exactly the end of the file: with
    // a 5-byte comment the record starts 27 bytes before it.
    for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;)
    {
        if (U32(&tail[i]) == kEndSignature && i + kEndSize + U16(&tail[i + 20]) == tailSize)
        {
            end = &tail[i];
            break;
        }
    }
    if (!end)
    {
        Refuse("not a zip archive");
    }
    const std::uint64_t endOffset = m_Size - tailSize + static_cast<std::uint64_t>(end - tail.data());
    const std::uint16_t disk = U16(end + 4);
    const std::uint16_t directoryDisk = U16(end + 6);
    const std::uint16_t diskEntries = U16(end + 8);
    const std::uint16_t count = U16(end + 10);
    const std::uint32_t directorySize = U32(end + 12);
    const std::uint32_t directoryOffset = U32(end + 16);
    // All-ones fields are the ZIP64 sign that the real value is stored elsewhere.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu)
    {
        Refuse("the archive is a ZIP64 archive, which is not read here");
    }
    if (disk != 0 || directoryDisk != 0 || diskEntries != count)
    {
        Refuse("the archive spans several disks");
    }
    // Widened to 64 bits so that the sum of two 32-bit fields cannot wrap past the check.
    if (static_cast<std::uint64_t>(directoryOffset) + directorySize > endOffset)
    {
        Refuse("its directory lies outside the archive");
    }
    m_DirectoryOffset = directoryOffset;
    std::vector<unsigned char> directory(directorySize);
    ReadAt(directoryOffset, directory.data(), directory.size());

    std::size_t at = 0;
    m_Entries.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
    {
        const std::string where = "directory entry " + std::to_string(i + 1);
        // `at` never passes directory.size(), so the subtraction cannot wrap, and the size test
        // runs first to keep the signature read in bounds.
        if (directory.size() - at < kDirectoryHeaderSize || U32(&directory[at]) != kDirectorySignature)
        {
            Refuse(where + " is damaged");
        }
        const unsigned char* h = &directory[at];
        const std::size_t nameSize = U16(h + 28);
        const std::size_t extraSize = U16(h + 30);
        const std::size_t commentSize = U16(h + 32);
        const std::size_t headerSize = kDirectoryHeaderSize + nameSize + extraSize + commentSize;
        // The three lengths vary per entry, so the whole record is checked before the name is
        // copied or `at` moves on.
        if (directory.size() - at < headerSize)
        {
            Refuse(where + " runs past the end of the directory");
        }
        Entry entry;
        entry.flags = U16(h + 8);
        entry.method = U16(h + 10);
        entry.crc = U32(h + 16);
        entry.compressedSize = U32(h + 20);
        entry.size = U32(h + 24);
        entry.headerOffset = U32(h + 42);
        entry.name.assign(reinterpret_cast<const char*>(h + kDirectoryHeaderSize), nameSize);
        if (entry.compressedSize == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu ||
            entry.headerOffset == 0xFFFFFFFFu)
        {
            Refuse(where + " (\"" + entry.name + "\") has ZIP64 sizes, which are not read here");
        }
        if (entry.headerOffset >= m_DirectoryOffset)
        {
            Refuse(where + " (\"" + entry.name + "\") points outside the archive's data");
        }
        m_Entries.push_back(std::move(entry));
        at += headerSize;
    }
}

std::string ZipReader::Read(const Entry& entry) const
{
    if (entry.flags & kEncryptedFlag)
    {
        Refuse("it is encrypted");
    }
    if (entry.method != kStored && entry.method != kDeflated)
    {
        Refuse("its compression method " + std::to_string(entry.method) + " is not supported");
    }
    unsigned char local[kLocalHeaderSize];
    ReadAt(entry.headerOffset, local, sizeof local);
    if (U32(local) != kLocalSignature)
    {
        Refuse("its local header is damaged");
    }
    // The name and extra lengths come from the local header, as its extra field may differ from
    // the directory's. The entry's sizes and checksum still come from the directory.
    const std::uint64_t dataOffset =
        entry.headerOffset + kLocalHeaderSize + U16(local + 26) + U16(local + 28);
    if (dataOffset > m_DirectoryOffset || entry.compressedSize > m_DirectoryOffset - dataOffset)
    {
        Refuse("its data runs past the archive's data");
    }
    // Checked before the buffer is allocated, so a small entry cannot demand a huge one: 10
    // deflated bytes may claim at most 10 * 1032 + 64 = 10384.
    const std::uint64_t most =
        entry.method == kStored ? entry.compressedSize : entry.compressedSize * kMaxExpansion + 64;
    if (entry.size > most)
    {
        Refuse("its size field says " + std::to_string(entry.size) + " bytes, more than its " +
               std::to_string(entry.compressedSize) + " bytes in the archive can hold");
    }
    std::string bytes(static_cast<std::size_t>(entry.size), '\0');
    if (entry.method == kStored)
    {
        const std::uint64_t got = std::min(entry.compressedSize, entry.size);
        ReadAt(dataOffset, bytes.data(), static_cast<std::size_t>(got));
        // A larger stated size was refused above, so a mismatch here means surplus data: 10 stored
        // bytes with a size of 8 are refused as longer.
        if (entry.compressedSize != entry.size)
        {
            Refuse(DataLengthError(entry.size, got, entry.compressedSize > entry.size));
        }
    }
    else
    {
#ifdef TRUSS_NO_INFLATE
        Refuse("it is compressed, and the browser build reads stored entries only (its bundles are "
               "packed stored)");
#else
        std::string packed(static_cast<std::size_t>(entry.compressedSize), '\0');
        ReadAt(dataOffset, packed.data(), packed.size());
        Inflate(packed, bytes);
#endif
    }
    // The checksum covers the unpacked bytes, so one check serves both methods.
    if (Crc32(bytes) != entry.crc)
    {
        Refuse("its data does not match its checksum (CRC-32)");
    }
    return bytes;
}

} // namespace Platform
