/*
 * Builds small zip archives on disk with libzip and loads them through the world's bundle loader,
 * checking what a good archive yields and how a bad one is refused. A test writes an archive to
 * the fixture's one path, may then patch its size fields, and calls Load, which drives the
 * asynchronous read to its end. A later write replaces the archive at that path, so each one has
 * to be loaded before the next is written.
 */
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include "platform/bundle/ContentBundle.h"
#include "support/Fixture.h"

namespace
{

namespace fs = std::filesystem;

constexpr char kScene[] = R"({"objects": [{"name": "Root"}]})";

class ContentBundleTest : public TestSupport::WorldFixture
{
protected:
    ContentBundleTest()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("bundle-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = (folder / "test.bundle").string();
    }
    ~ContentBundleTest() override { fs::remove_all(folder); }

    // An archive of the entries, each stored or deflated.
    void WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate) const
    {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto& [name, bytes] : entries)
        {
            // The last argument, 0, leaves the buffer with the caller. libzip reads it only when
            // zip_close writes the archive, so the strings in `entries` must live until then.
            zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
            ASSERT_GE(index, 0);
            ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                               deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
                      0);
        }
        ASSERT_EQ(zip_close(archive), 0);
    }
    // Overwrites a 32-bit size field of the first entry, in its local header and in the
    // central directory, as a hand-edited or damaged file would have it.
    void ForgeSize(bool compressedSize, std::uint32_t value) const
    {
        std::string bytes;
        {
            // The reading stream has a scope of its own, so that it is closed before the same path
            // is truncated and rewritten.
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // These signatures open the first local header and the first central directory record.
        // Stored file data holding the same bytes could mislead the search; the JSON used here has
        // none.
        const std::size_t local = bytes.find("PK\x03\x04");
        const std::size_t central = bytes.find("PK\x01\x02");
        ASSERT_NE(local, std::string::npos);
        ASSERT_NE(central, std::string::npos);
        // Zip fields are little-endian: 0xFA000000 becomes the bytes 00 00 00 FA, whatever the
        // byte order of the host.
        const char le[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                            static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
        // The central record has one more two-byte version field near its start, so its sizes lie
        // two bytes further on: 20 and 24 instead of 18 and 22. Both copies get the same value and
        // still agree with each other.
        std::memcpy(&bytes[local + (compressedSize ? 18 : 22)], le, 4);
        std::memcpy(&bytes[central + (compressedSize ? 20 : 24)], le, 4);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::shared_ptr<Platform::BundleRequest> Load()
    {
        auto request = world.Bundles().LoadFromFileAsync(path);
        // The read is asynchronous, so it is waited for before Poll runs; callers can then look at
        // the outcome of the returned request at once.
        world.Bundles().WaitForReads();
        world.Bundles().Poll();
        return request;
    }

    fs::path folder;
    std::string path;
};

TEST_F(ContentBundleTest, ScenesAreReadAtLoadAndOtherEntriesWhenAskedFor)
{
    const std::string notes(100000, 'n');
    WriteArchive({{"scenes/Yard.scene.json", kScene}, {"notes.txt", notes}}, true);
    const auto request = Load();
    ASSERT_FALSE(request->HasFailed()) << request->GetError();
    Platform::ContentBundle* bundle = request->GetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetSceneNames(), std::vector<std::string>{"Yard"});
    EXPECT_EQ(bundle->GetEntryNames(), (std::vector<std::string>{"scenes/Yard.scene.json", "notes.txt"}));
    EXPECT_EQ(bundle->ReadEntry("notes.txt"), notes);
    EXPECT_EQ(bundle->ReadEntry("scenes/Yard.scene.json"), kScene);
    EXPECT_THROW(bundle->ReadEntry("missing.txt"), std::out_of_range);
}

TEST_F(ContentBundleTest, ForgedOrOversizedEntriesFailTheLoadSayingWhy)
{
    const std::string text = kScene;
    const auto size = static_cast<std::uint32_t>(text.size());
    const struct
    {
        const char* what;
        bool deflate;
        bool compressedSize;
        std::uint32_t value;
        // A part of the expected error, cut off before numbers that depend on how well the text
        // deflates or how long the archive is.
        std::string message;
    } cases[] = {
        {"stored, 4.2 GB", false, false, 0xFA000000u,
         "its size field says 4194304000 bytes, more than its " + std::to_string(size) +
             " bytes in the archive can hold"},
        {"deflated, 4.2 GB", true, false, 0xFA000000u,
         "its size field says 4194304000 bytes, more than its "},
        {"compressed size beyond the file", true, true, 0x7FFFFFF0u,
         "its compressed size field says 2147483632 bytes, more than the whole archive ("},
        {"stored, a few bytes too many", false, false, size + 3, ""},
        {"deflated, a few bytes too many", true, false, size + 3, ""},
        {"deflated, a few bytes too few", true, false, size - 3, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteArchive({{"Yard.scene.json", text}}, c.deflate);
        ForgeSize(c.compressedSize, c.value);
        const auto request = Load();
        ASSERT_TRUE(request->HasFailed());
        EXPECT_EQ(request->GetBundle(), nullptr);
        const std::string& error = request->GetError();
        // rfind from position 0 can match only at the start, so this demands that the error opens
        // with the entry's name.
        EXPECT_EQ(error.rfind("entry \"Yard.scene.json\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // "No error" is libzip's text for error code zero; finding it would mean that the load
        // failed without passing on a real cause.
        EXPECT_EQ(error.find("No error"), std::string::npos) << error;
    }

    // Seventeen bytes are one over the limit, though equal bytes deflate to fewer than 16, so the
    // uncompressed size is what counts. The entry is no scene either: the limit is enforced at
    // load, even for entries that are read on demand.
    world.Bundles().SetMaxEntryBytes(16);
    WriteArchive({{"notes.txt", std::string(17, 'x')}}, true);
    const auto request = Load();
    ASSERT_TRUE(request->HasFailed());
    EXPECT_EQ(request->GetError(), "entry \"notes.txt\": it has 17 bytes, more than the limit of 16 bytes");
}

} // namespace
