// Folder operations of Platform::Files on the disk, and the browser build's in-memory tree with
// its content package (packed by cmake/pack-content.py).
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/io/Files.h"
#include "platform/io/MemoryFileTree.h"

namespace
{

using Platform::FileError;
using Platform::Files;
using Platform::MemoryFileTree;

// The message of the FileError `run` throws; fails the test when it throws none.
template <typename Run>
std::string ErrorOf(Run run)
{
    // Only FileError is caught. An exception of another type passes through and fails the test in
    // GoogleTest.
    try
    {
        run();
    }
    catch (const FileError& e)
    {
        return e.what();
    }
    // ADD_FAILURE records the failure and goes on. FAIL would not compile here, because it returns
    // without a value from a function that must return a string.
    ADD_FAILURE() << "no FileError";
    return "";
}

class FilesTest : public ::testing::Test
{
protected:
    FilesTest()
    {
        folder =
            (std::filesystem::temp_directory_path() / ("files-test-" + std::to_string(::getpid()))).string();
        // Files left behind under the same process id would turn up in the listings, so the folder
        // is cleared before use.
        std::filesystem::remove_all(folder);
        // This one call also creates the missing parents, `folder` and `sub`, on which the tests
        // rely.
        Files::CreateFolder(Files::JoinPath(folder, "sub/deeper"));
    }
    ~FilesTest() override { std::filesystem::remove_all(folder); }
    std::string In(const std::string& name) const { return Files::JoinPath(folder, name); }

    std::string folder;
};

TEST_F(FilesTest, ListsTheFilesOfAFolderSortedWithoutItsFolders)
{
    Files::WriteAllText(In("b.json"), "{}");
    Files::WriteAllText(In("a.scene.json"), "12345");
    // Lies one level down and must not appear in the listing of `folder`, which does not descend.
    Files::WriteAllText(In("sub/inner.json"), "");
    EXPECT_EQ(Files::ListFiles(folder), (std::vector<std::string>{"a.scene.json", "b.json"}));
    EXPECT_TRUE(Files::IsFolder(In("sub")));
    EXPECT_FALSE(Files::IsFolder(In("b.json")));
    // Exists answers for files: `sub` is there, but as a folder, so the answer is false.
    EXPECT_FALSE(Files::Exists(In("sub")));
    EXPECT_EQ(Files::FileSize(In("a.scene.json")), 5u);
    // A folder and a missing path both give an empty optional here, not an error and not a size of
    // 0.
    EXPECT_EQ(Files::FileSize(In("sub")), std::nullopt);
    EXPECT_EQ(Files::FileSize(In("missing")), std::nullopt);
}

TEST_F(FilesTest, FolderErrorsNameThePathAndTheReason)
{
    Files::WriteAllText(In("file"), "x");
    // The reasons have the wording that the C library gives for ENOENT and ENOTDIR.
    EXPECT_EQ(ErrorOf([&] { Files::ListFiles(In("missing")); }),
              "cannot list the folder \"" + In("missing") + "\": No such file or directory");
    EXPECT_EQ(ErrorOf([&] { Files::ListFiles(In("file")); }),
              "cannot list the folder \"" + In("file") + "\": Not a directory");
    // `file` is a regular file, so nothing can be created below it; the message names the whole
    // path asked for, not the part that is in the way.
    EXPECT_EQ(ErrorOf([&] { Files::CreateFolder(In("file/below")); }),
              "cannot create the folder \"" + In("file/below") + "\": Not a directory");
}

TEST_F(FilesTest, AReaderReadsPartsAndStopsAtTheEnd)
{
    Files::WriteAllText(In("data"), "0123456789");
    Platform::FileReader reader(In("data"));
    EXPECT_EQ(reader.Size(), 10u);
    char part[6] = {};
    EXPECT_EQ(reader.ReadAt(3, part, 4), 4u);
    EXPECT_EQ(std::string(part, 4), "3456");
    // Of ten bytes, two remain from offset 8 although six are asked for, and none from offset 12,
    // which is past the end. The reader reports such short reads by their count and does not
    // throw.
    EXPECT_EQ(reader.ReadAt(8, part, 6), 2u);
    EXPECT_EQ(reader.ReadAt(12, part, 6), 0u);
    EXPECT_EQ(ErrorOf([&] { Platform::FileReader missing(In("missing")); }),
              "cannot open \"" + In("missing") + "\": No such file or directory");
}

TEST(FilesNames, NameAndStemOfPaths)
{
    // The stem drops only the last extension, so "a.scene.json" keeps "a.scene". A dot at the
    // start of a name begins no extension, ".." stays whole, and a path that ends in a slash has
    // neither name nor stem.
    const struct
    {
        const char* path;
        const char* name;
        const char* stem;
    } cases[] = {
        {"/content/scenes/a.scene.json", "a.scene.json", "a.scene"},
        {"textures/wood.png", "wood.png", "wood"},
        {"plain", "plain", "plain"},
        {"/folder/.hidden", ".hidden", ".hidden"},
        {"/folder/", "", ""},
        {"a/..", "..", ".."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Files::FileName(c.path), c.name) << c.path;
        EXPECT_EQ(Files::Stem(c.path), c.stem) << c.path;
    }
}

// --- The in-memory tree -------------------------------------------------------------------------

TEST(MemoryFileTree, PathsAreNormalisedAndBadPathsRefused)
{
    // Repeated slashes and "." disappear, and ".." takes back the segment before it, so
    // "/a/c/../b" becomes "/a/b" and "/a/.." becomes the root. Climbing above the root, a relative
    // path and an empty path are refused.
    const struct
    {
        const char* path;
        const char* normal; // null: a bad path
    } cases[] = {
        {"/", "/"},     {"/a/b", "/a/b"}, {"//a///b/", "/a/b"}, {"/a/./b", "/a/b"}, {"/a/c/../b", "/a/b"},
        {"/a/..", "/"}, {"/..", nullptr}, {"a/b", nullptr},     {"", nullptr},
    };
    for (const auto& c : cases)
    {
        if (c.normal)
        {
            EXPECT_EQ(MemoryFileTree::Normalise(c.path, "open"), c.normal) << c.path;
        }
        else
        {
            // The check stops after "bad path", as the message may go on with the reason. The word
            // "open" is the one passed to Normalise, which puts it into the message so that
            // callers can name their own operation.
            EXPECT_EQ(ErrorOf([&] { MemoryFileTree::Normalise(c.path, "open"); })
                          .rfind("cannot open \"" + std::string(c.path) + "\": bad path", 0),
                      0u)
                << c.path;
        }
    }
}

TEST(MemoryFileTree, KeepsFoldersAndFilesAsADiskWould)
{
    MemoryFileTree tree;
    // Creates /persistent on the way. The folder must exist before the writes below, because Write
    // creates no folders.
    tree.CreateFolder("/persistent/album");
    tree.Write("/persistent/save.dat", "one");
    tree.Write("/persistent/b.txt", "b");
    tree.Write("/persistent/album/p.png", "png");
    EXPECT_TRUE(tree.IsFolder("/persistent"));
    EXPECT_TRUE(tree.IsFile("/persistent/save.dat"));
    EXPECT_FALSE(tree.IsFile("/persistent/album"));
    // IsFile answers false for a relative path, where Normalise would throw.
    EXPECT_FALSE(tree.IsFile("relative"));
    EXPECT_EQ(tree.ListFiles("/persistent/"), (std::vector<std::string>{"b.txt", "save.dat"}));
    // The root holds the folder /persistent but no files, so its listing is empty.
    EXPECT_TRUE(tree.ListFiles("/").empty());

    // A reader keeps the bytes it has even when the file is replaced or deleted.
    const MemoryFileTree::Bytes old = tree.Read("/persistent/save.dat");
    tree.Write("/persistent/save.dat", "two");
    EXPECT_EQ(tree.Read("/persistent/save.dat").view, "two");
    tree.Delete("/persistent/save.dat");
    tree.Delete("/persistent/save.dat"); // missing: no error
    EXPECT_EQ(old.view, "one");
    EXPECT_FALSE(tree.IsFile("/persistent/save.dat"));
}

TEST(MemoryFileTree, ErrorsNameThePathAndTheReason)
{
    MemoryFileTree tree;
    tree.Write("/file", "x");
    tree.CreateFolder("/folder");
    const struct
    {
        // A plain function pointer is enough because the lambdas capture nothing and are given the
        // tree. All cases can share one tree, since a refused operation must leave it unchanged.
        void (*run)(MemoryFileTree&);
        const char* message;
    } cases[] = {
        {[](MemoryFileTree& t) { t.Read("/missing"); },
         "cannot open \"/missing\": No such file or directory"},
        {[](MemoryFileTree& t) { t.Read("/folder"); }, "cannot open \"/folder\": Is a directory"},
        {[](MemoryFileTree& t) { t.Read("/file/x"); }, "cannot open \"/file/x\": Not a directory"},
        {[](MemoryFileTree& t) { t.ListFiles("/file"); },
         "cannot list the folder \"/file\": Not a directory"},
        {[](MemoryFileTree& t) { t.ListFiles("/none"); },
         "cannot list the folder \"/none\": No such file or directory"},
        {[](MemoryFileTree& t) { t.Write("/none/x", "y"); },
         "cannot create \"/none/x\": No such file or directory"},
        {[](MemoryFileTree& t) { t.Write("/folder", "y"); }, "cannot create \"/folder\": Is a directory"},
        {[](MemoryFileTree& t) { t.CreateFolder("/file/sub"); },
         "cannot create the folder \"/file/sub\": Not a directory"},
        {[](MemoryFileTree& t) { t.Delete("/folder"); }, "cannot delete \"/folder\": Is a directory"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ErrorOf([&] { c.run(tree); }), c.message);
    }
    EXPECT_EQ(tree.Read("/file").view, "x"); // nothing changed by the failures
}

// Four bytes with the lowest first, independent of the host's byte order: 258, which is 0x0102,
// gives 02 01 00 00.
std::string U32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
    {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Builds a content package in memory: an eight-byte mark, the number of files, then for each file
// its path length, path and byte count, and after this whole index the bytes of the files in the
// same order. No offsets are stored, so a file's place follows from the sizes before it. One file
// "/a" holding "1" takes 8 + 4 + 4 + 2 + 4 = 22 bytes of index and 1 byte of data.
std::string Package(const std::vector<std::pair<std::string, std::string>>& files, std::string tail = "")
{
    std::string index = "TRUSSPK1" + U32(static_cast<std::uint32_t>(files.size()));
    std::string data;
    for (const auto& [path, bytes] : files)
    {
        index += U32(static_cast<std::uint32_t>(path.size())) + path +
                 U32(static_cast<std::uint32_t>(bytes.size()));
        data += bytes;
    }
    return index + data + tail;
}

MemoryFileTree::Bytes Shared(std::string bytes)
{
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    // The view is taken from the string in its final place. A view of the parameter could dangle
    // after the move, as short strings keep their characters inside the object. Moving the
    // shared_ptr on the next line does not move the string.
    const std::string_view view(*owner);
    return {std::move(owner), view};
}

TEST(MemoryFileTree, AddsAPackageAsViewsIntoIt)
{
    MemoryFileTree tree;
    const MemoryFileTree::Bytes package =
        Shared(Package({{"/content/scenes/a.scene.json", "{}"}, {"/StreamingAssets/b.bundle", "zip"}}));
    EXPECT_EQ(tree.AddPackage(package),
              (std::vector<std::string>{"/content/scenes/a.scene.json", "/StreamingAssets/b.bundle"}));
    const MemoryFileTree::Bytes bundle = tree.Read("/StreamingAssets/b.bundle");
    EXPECT_EQ(bundle.view, "zip");
    // "zip" is the last file and three bytes long, so a view into the package must begin three
    // bytes before its end.
    EXPECT_EQ(bundle.view.data(), package.view.data() + package.view.size() - 3); // not a copy
    // The package lists files only; the folders above them are created from their paths.
    EXPECT_TRUE(tree.IsFolder("/content/scenes"));
}

TEST(MemoryFileTree, RefusesABadPackageWholly)
{
    const std::string good = Package({{"/a", "1"}});
    // `good` is 23 bytes long, and its first 14 end within the path length of file 1, at bytes 12
    // to 15. One byte more or less at the end makes the data disagree with the 1 byte that the
    // index announces. The last two packages are well formed, but their second file cannot be
    // placed: one path is relative, the other needs a folder where "/x" is already a file.
    // Messages count files from 1.
    const struct
    {
        std::string package;
        const char* message;
    } cases[] = {
        {"<html>", "not a content package (it does not start with \"TRUSSPK1\")"},
        {good.substr(0, 14), "the package's index ends inside the entry of file 1"},
        {good + "x", "the package's index lists 1 bytes of files, but 2 follow it"},
        {good.substr(0, good.size() - 1), "the package's index lists 1 bytes of files, but 0 follow it"},
        {Package({{"/ok", "1"}, {"relative", "2"}}),
         "the package's file 2: cannot create \"relative\": bad path (not absolute)"},
        {Package({{"/x", "1"}, {"/x/y", "2"}}),
         "the package's file 2: cannot create the folder \"/x/y\": File exists"},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh tree with one file of its own, to see that a refusal neither adds
        // files nor loses any.
        MemoryFileTree tree;
        tree.Write("/kept", "k");
        try
        {
            tree.AddPackage(Shared(c.package));
            ADD_FAILURE() << "accepted: " << c.message;
        }
        catch (const std::runtime_error& e)
        {
            // ErrorOf would catch only FileError, whereas a refused package is expected as a
            // std::runtime_error.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // "/ok" and "/x" are the first files of the last two packages. They could be added by
        // themselves, but must be absent because the file after them is refused.
        EXPECT_FALSE(tree.IsFile("/ok"));
        EXPECT_FALSE(tree.IsFile("/x"));
        EXPECT_TRUE(tree.IsFile("/kept"));
    }
}

// The build's packer and the tree agree on the format.
TEST_F(FilesTest, ThePackerWritesWhatTheTreeReads)
{
    Files::WriteAllText(In("sub/deeper/scene.json"), "{\"a\":1}");
    // The length is given because the bytes begin with a zero, at which a C string would end. The
    // packer has to carry such binary data unchanged.
    Files::WriteAllText(In("font.ttf"), std::string("\0\1\2", 3));
    const std::string script = std::string(TRUSS_TEST_DATA_DIR) + "/../../cmake/pack-content.py";
    const std::string package = In("app.data");
    // After the output file, each argument is a source and its place in the tree, joined by "@".
    // The folder `sub` keeps its inner structure, so sub/deeper/scene.json lands at
    // /content/deeper/scene.json, while the single font file gets a new name. The quotes keep a
    // path with spaces in one piece.
    const std::string command = "python3 '" + script + "' '" + package + "' '" + In("sub") + "@/content' '" +
                                In("font.ttf") + "@/content/fonts/f.ttf'";
    // Needs python3 on the path of the machine that runs the tests. A failed command ends the test
    // here, since there would be no package to read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    MemoryFileTree tree;
    EXPECT_EQ(tree.AddPackage(Shared(Files::ReadAllText(package))),
              (std::vector<std::string>{"/content/deeper/scene.json", "/content/fonts/f.ttf"}));
    EXPECT_EQ(tree.Read("/content/deeper/scene.json").view, "{\"a\":1}");
    EXPECT_EQ(tree.Read("/content/fonts/f.ttf").view, std::string_view("\0\1\2", 3));
}

} // namespace
