/*
 * Tests the ZIP reader on real archives that libzip writes to a temporary folder. A case writes a
 * fresh archive, may then change chosen bytes of it in place, and opens it with ZipReader. The
 * failures fall into two groups: those that the constructor must report because the directory
 * cannot be used, and those that show only when one entry is read. Both are checked by the start
 * of the exception's message, so the wording of the reader's errors is part of what is tested.
 */
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include "platform/bundle/ZipReader.h"
#include "platform/io/Files.h"

namespace
{

namespace zipfs = std::filesystem;

// Archives written by libzip, then read back (or damaged byte by byte) with our reader.
class ZipReaderTest : public ::testing::Test
{
protected:
    ZipReaderTest()
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder, which the destructor removes with all its content.
        folder = zipfs::temp_directory_path() / ("zip-reader-test-" + std::to_string(::getpid()));
        zipfs::create_directories(folder);
        path = (folder / "test.zip").string();
    }
    ~ZipReaderTest() override { zipfs::remove_all(folder); }

    struct Item
    {
        std::string name;
        std::string bytes;
        bool deflate;
    };

    // Replaces any earlier archive at the path, so a test can call this once per case. The ASSERT
    // macros need a void function, and they leave only this helper: after a failure the calling
    // test goes on.
    void Write(const std::vector<Item>& items, const char* comment = nullptr) const
    {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const Item& item : items)
        {
            // A name that ends in a slash becomes a folder entry, and its bytes and deflate flag
            // are ignored. The name must not be empty, as back() needs a character.
            if (item.name.back() == '/')
            {
                ASSERT_GE(zip_dir_add(archive, item.name.c_str(), 0), 0);
                continue;
            }
            // The last argument 0 leaves the buffer with the caller. libzip reads it only when
            // zip_close writes the archive, so the items must live until then.
            zip_source_t* source = zip_source_buffer(archive, item.bytes.data(), item.bytes.size(), 0);
            const zip_int64_t index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_OVERWRITE);
            ASSERT_GE(index, 0);
            ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                               item.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
                      0);
        }
        if (comment)
        {
            ASSERT_EQ(
                zip_set_archive_comment(archive, comment, static_cast<zip_uint16_t>(std::strlen(comment))),
                0);
        }
        ASSERT_EQ(zip_close(archive), 0);
    }

    // Changes the archive's bytes in place.
    void Damage(const std::function<void(std::string&)>& change) const
    {
        std::string bytes = Platform::Files::ReadAllText(path);
        change(bytes);
        Platform::Files::WriteAllText(path, bytes);
    }

    // ZIP fields have their low byte first. Both bytes must already exist, since this overwrites
    // and does not extend the string.
    static void Put16(std::string& bytes, std::size_t at, std::uint16_t value)
    {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    }
    // Low half first, so 0x7FFFFFF0 is stored as F0 FF FF 7F.
    static void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
    {
        Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
        Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
    }

    // The message of what `read` throws; empty when it throws nothing.
    static std::string ErrorOf(const std::function<void()>& read)
    {
        // Only std::runtime_error counts as a refusal by the reader. An exception of another kind
        // passes through and fails the test.
        try
        {
            read();
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return {};
    }

    zipfs::path folder;
    std::string path;
};

TEST_F(ZipReaderTest, ReadsStoredAndDeflatedEntriesBehindAFolderAndAComment)
{
    const std::string text(5000, 'a');
    std::string binary;
    for (int i = 0; i < 3000; ++i)
    {
        // 7919 is odd, so the low byte goes through all 256 values before it repeats: 0, 239, 222
        // and so on. The data thus holds zero bytes and line ends, which a reader that treats it
        // as text would spoil.
        binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    }
    // The archive comment comes after the fixed part of the end record, so the reader has to
    // search for that record and cannot expect it at a fixed distance from the end.
    Write({{"scenes/", "", false},
           {"scenes/Yard.scene.json", text, true},
           {"data.bin", binary, false},
           {"empty.txt", "", true}},
          "a comment at the end");

    const Platform::ZipReader zip(path);
    ASSERT_EQ(zip.Entries().size(), 4u);
    EXPECT_EQ(zip.Entries()[0].name, "scenes/");
    EXPECT_EQ(zip.Entries()[1].method, Platform::ZipReader::kDeflated);
    EXPECT_LT(zip.Entries()[1].compressedSize, text.size());
    EXPECT_EQ(zip.Read(zip.Entries()[1]), text);
    EXPECT_EQ(zip.Entries()[2].method, Platform::ZipReader::kStored);
    EXPECT_EQ(zip.Read(zip.Entries()[2]), binary);
    EXPECT_EQ(zip.Read(zip.Entries()[3]), "");
}

TEST_F(ZipReaderTest, ArchivesThatCannotBeOpenedSayWhy)
{
    // The changes find a record by its signature and add the offset of a field. In the end record,
    // 4 is the disk number and 16 the directory's offset; in a directory entry, 24 is the size, 28
    // the name length and 42 the offset of the local header. In the case with only the second
    // half, the end record survives but its offset still counts from the old start.
    const struct
    {
        const char* what;
        std::function<void(std::string&)> change;
        std::string message;
    } cases[] = {
        {"not an archive", [](std::string& b) { b = "not a zip archive, only text"; }, "not a zip archive"},
        {"empty file", [](std::string& b) { b.clear(); }, "not a zip archive"},
        {"end record cut off", [](std::string& b) { b.resize(b.size() - 5); }, "not a zip archive"},
        {"only the second half", [](std::string& b) { b = b.substr(b.size() / 2); },
         "its directory lies outside the archive"},
        {"directory beyond the end record",
         [](std::string& b) { Put32(b, b.rfind("PK\x05\x06") + 16, 0x7FFFFFF0u); },
         "its directory lies outside the archive"},
        {"a directory entry's signature", [](std::string& b) { b[b.find("PK\x01\x02") + 2] = 'X'; },
         "directory entry 1 is damaged"},
        {"a name longer than the directory",
         [](std::string& b) { Put16(b, b.find("PK\x01\x02") + 28, 0xFFF0); },
         "directory entry 1 runs past the end of the directory"},
        {"a header offset inside the directory",
         [](std::string& b)
         { Put32(b, b.find("PK\x01\x02") + 42, static_cast<std::uint32_t>(b.find("PK\x01\x02"))); },
         "directory entry 1 (\"a.txt\") points outside the archive's data"},
        {"ZIP64 sizes", [](std::string& b) { Put32(b, b.find("PK\x01\x02") + 24, 0xFFFFFFFFu); },
         "directory entry 1 (\"a.txt\") has ZIP64 sizes, which are not read here"},
        {"several disks", [](std::string& b) { Put16(b, b.rfind("PK\x05\x06") + 4, 1); },
         "the archive spans several disks"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Write({{"a.txt", "some text", false}});
        Damage(c.change);
        // Constructing the reader must be enough to fail; no entry is read here.
        const std::string error = ErrorOf([&] { Platform::ZipReader zip(path); });
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    }
    EXPECT_NE(ErrorOf([&] { Platform::ZipReader zip((folder / "missing.zip").string()); })
                  .find("cannot open the archive: "),
              std::string::npos);
}

TEST_F(ZipReaderTest, DamagedEntriesAreRefusedWhenRead)
{
    const std::string text = "{\"objects\": [{\"name\": \"Root\"}, {\"name\": \"Second\"}]}";
    const auto at = [](const std::string& b, const char* signature, std::size_t offset)
    { return b.find(signature) + offset; };
    // Most cases change the directory entry and leave the local header alone, so they pass only if
    // the reader goes by the directory: 8 is the flags, 10 the method, 20 the compressed size and
    // 24 the size. The text has 51 bytes, so the wrong sizes are 47 and 55.
    const struct
    {
        const char* what;
        bool deflate;
        std::function<void(std::string&)> change;
        std::string message;
    } cases[] = {
        {"a stored byte changed", false, [&](std::string& b) { b[b.find("Second")] = 's'; },
         "its data does not match its checksum (CRC-32)"},
        {"deflated data damaged", true,
         [&](std::string& b)
         {
             // The first block's type becomes the reserved one.
             const std::size_t local = b.find("PK\x03\x04");
             // The data starts after the 30 fixed bytes of the local header, the name (length at
             // 26) and the extra field (length at 28). With the name a.json and no extra field
             // that is byte 36. Setting bits 1 and 2 there gives the first deflate block the type
             // 3.
             const auto field = [&](std::size_t o) {
                 return static_cast<unsigned char>(b[local + o]) |
                        static_cast<unsigned char>(b[local + o + 1]) << 8;
             };
             b[local + 30 + static_cast<std::size_t>(field(26) + field(28))] |= 0x06;
         },
         "its compressed data is damaged (invalid block type)"},
        {"encrypted", true, [&](std::string& b) { b[at(b, "PK\x01\x02", 8)] |= 1; }, "it is encrypted"},
        {"another method", true, [&](std::string& b) { Put16(b, at(b, "PK\x01\x02", 10), 12); },
         "its compression method 12 is not supported"},
        {"local header signature", false, [&](std::string& b) { b[at(b, "PK\x03\x04", 3)] = 9; },
         "its local header is damaged"},
        {"stored, size field too small", false,
         [&](std::string& b)
         { Put32(b, at(b, "PK\x01\x02", 24), static_cast<std::uint32_t>(text.size() - 4)); },
         "its size field says " + std::to_string(text.size() - 4) + " bytes, but its data is longer"},
        {"deflated, size field too large", true,
         [&](std::string& b)
         { Put32(b, at(b, "PK\x01\x02", 24), static_cast<std::uint32_t>(text.size() + 4)); },
         "its size field says " + std::to_string(text.size() + 4) + " bytes, but its data ends after " +
             std::to_string(text.size()) + " bytes"},
        {"deflated, size field too small", true,
         [&](std::string& b)
         { Put32(b, at(b, "PK\x01\x02", 24), static_cast<std::uint32_t>(text.size() - 4)); },
         "its size field says " + std::to_string(text.size() - 4) + " bytes, but its data is longer"},
        {"deflated, a size no data of its length holds", true,
         [&](std::string& b) { Put32(b, at(b, "PK\x01\x02", 24), 0xFA000000u); },
         "its size field says 4194304000 bytes, more than its "},
        {"compressed size past the data", true,
         [&](std::string& b) { Put32(b, at(b, "PK\x01\x02", 20), 4000); },
         "its data runs past the archive's data"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Write({{"a.json", text, c.deflate}});
        Damage(c.change);
        // This stands outside ErrorOf on purpose: the damaged archive must still open, and only
        // Read may refuse it.
        const Platform::ZipReader zip(path);
        ASSERT_EQ(zip.Entries().size(), 1u);
        const std::string error = ErrorOf([&] { zip.Read(zip.Entries()[0]); });
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    }
}

} // namespace
