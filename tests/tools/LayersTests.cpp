// The layers hold by themselves: no file includes a layer above its own, and no folder of the
// platform includes a folder after it in the order that docs/conventions.md writes down.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;

// Path relative to the repository root; it also goes into the messages, and the fault test spells
// it out in its expected text.
const char* const kConventions = "docs/conventions.md";
const char* const kLayersHeading = "## Layers";
const char* const kFoldersHeading = "### Platform folders";

// A name's index in its list is its rank: an include may point to an equal or lower rank, not to a
// higher one.
struct Order
{
    std::vector<std::string> layers;          // bottom first
    std::vector<std::string> platformFolders; // bottom first
};

// The numbered list of `names` that follows the heading line `heading` in `doc`, up to the next
// heading. Throws naming the heading when there is none or its list is empty.
std::vector<std::string> ListUnder(const std::string& doc, const std::string& heading)
{
    std::istringstream in(doc);
    std::string line;
    bool found = false;
    while (std::getline(in, line))
    {
        if (line == heading)
        {
            found = true;
            break;
        }
    }
    if (!found)
    {
        throw std::runtime_error(std::string(kConventions) + ": no heading \"" + heading + "\"");
    }
    // Captures only the name in backticks: "2. `app` (top)" gives app. Other lines of the section
    // are passed over.
    static const std::regex item(R"(^\d+\.\s+`([A-Za-z0-9_]+)`.*$)");
    std::vector<std::string> names;
    // A heading of any level ends the section, so a "### Platform folders" right below the layers
    // does not add its folders to them.
    while (std::getline(in, line) && line.rfind('#', 0) != 0)
    {
        std::smatch m;
        if (std::regex_match(line, m, item))
        {
            names.push_back(m[1].str());
        }
    }
    // An empty list must not pass: CheckLayers takes order.layers.front(), and with no layers it
    // would have nothing to check.
    if (names.empty())
    {
        throw std::runtime_error(std::string(kConventions) + ": no numbered list under \"" + heading + "\"");
    }
    return names;
}

Order ReadOrder(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
    {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    return {ListUnder(text.str(), kLayersHeading), ListUnder(text.str(), kFoldersHeading)};
}

// Returns the index in `order`, or -1 for an unlisted name. The result is signed so that -1 lies
// below every real rank: in {core, event}, event gives 1 and gallery gives -1.
std::ptrdiff_t RankOf(const std::vector<std::string>& order, const std::string& name)
{
    const auto it = std::find(order.begin(), order.end(), name);
    return it == order.end() ? -1 : it - order.begin();
}

// With no slash, find gives npos and substr returns the whole path: "platform/core/A.h" gives
// platform, "Top.h" gives Top.h.
std::string FirstComponent(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

std::string MissingFolder(const std::string& folder)
{
    return "platform/" + folder + " is not in the order of platform folders; add it to " + kConventions +
           " (\"" + kFoldersHeading + "\") after the folders it includes";
}

// Every violation below `root`, one message each ("file:line: ..."), in file order.
std::vector<std::string> CheckLayers(const fs::path& root, const Order& order)
{
    std::vector<std::string> problems;

    std::vector<std::string> folders;
    if (fs::is_directory(root / "platform"))
    {
        for (const auto& entry : fs::directory_iterator(root / "platform"))
        {
            if (entry.is_directory())
            {
                folders.push_back(entry.path().filename().string());
            }
        }
    }
    // Directory iteration has no fixed order; sorting makes the messages the same on each run,
    // which the exact comparison in the fault test needs.
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders)
    {
        if (RankOf(order.platformFolders, folder) < 0)
        {
            problems.push_back(MissingFolder(folder));
        }
    }

    // Each layer's own folder and its test area; the shared test support belongs to the platform.
    struct Area
    {
        fs::path folder;
        std::string layer;
    };
    // Areas are visited in this order, which sets the order of the messages: platform,
    // tests/platform, framework and so on, with tests/support last.
    std::vector<Area> areas;
    for (const std::string& layer : order.layers)
    {
        areas.push_back({layer, layer});
        areas.push_back({fs::path("tests") / layer, layer});
    }
    areas.push_back({fs::path("tests") / "support", order.layers.front()});

    // Matches quoted includes only, so <vector> is passed over. The line must begin with optional
    // blanks and a hash, which leaves out "// #include ..."; blanks on either side of the hash are
    // accepted.
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\".*$)");
    for (const Area& area : areas)
    {
        // A layer need not have a test folder, and iterating over an absent directory would throw.
        if (!fs::is_directory(root / area.folder))
        {
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / area.folder))
        {
            const fs::path ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            {
                files.push_back(entry.path().lexically_relative(root));
            }
        }
        std::sort(files.begin(), files.end());

        const std::ptrdiff_t rank = RankOf(order.layers, area.layer);
        for (const fs::path& file : files)
        {
            const std::string name = file.generic_string();
            // The platform folder of a platform source; empty for the top of platform/ and for tests.
            std::string folder;
            // platform/core/A.h has three components and belongs to core; platform/Top.h has two
            // and keeps `folder` empty. Files deeper down still belong to the first folder below
            // platform/.
            if (area.folder == "platform" && std::distance(file.begin(), file.end()) > 2)
            {
                folder = std::next(file.begin())->string();
            }

            std::ifstream in(root / file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
            {
                std::smatch m;
                if (!std::regex_match(line, m, include))
                {
                    continue;
                }
                const std::string target = m[1].str();
                const std::string where =
                    name + ":" + std::to_string(number) + ": includes \"" + target + "\"";
                // A target whose first component is no layer, such as support/Fixture.h, ranks -1
                // and so is never above the including file.
                const std::ptrdiff_t targetRank = RankOf(order.layers, FirstComponent(target));
                if (targetRank > rank)
                {
                    problems.push_back(where + ", of layer " + FirstComponent(target) + ", above " +
                                       area.layer);
                    continue;
                }
                // The folder order binds only sources inside a platform folder, and only their
                // includes from platform/. Top files and tests may use any folder.
                if (folder.empty() || target.rfind("platform/", 0) != 0)
                {
                    continue;
                }
                const std::string rest = target.substr(std::string("platform/").size());
                if (rest.find('/') == std::string::npos)
                {
                    problems.push_back(where +
                                       ", the top of platform/, which only its top files may include");
                    continue;
                }
                const std::string targetFolder = FirstComponent(rest);
                // Tested before the ranks, so files of an unlisted folder may include each other
                // without a message per include.
                if (targetFolder == folder)
                {
                    continue;
                }
                // With core 0 and event 1, core including event is a fault and event including
                // core is not. An unlisted own folder ranks -1; without the own >= 0 guard, each
                // include it makes from another, listed folder would be reported too.
                const std::ptrdiff_t own = RankOf(order.platformFolders, folder);
                const std::ptrdiff_t other = RankOf(order.platformFolders, targetFolder);
                if (other < 0)
                {
                    problems.push_back(where + ": " + MissingFolder(targetFolder));
                }
                else if (own >= 0 && other > own)
                {
                    problems.push_back(where + ", but platform/" + targetFolder + " comes after platform/" +
                                       folder + " in the order of " + kConventions);
                }
            }
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
    {
        all += l + "\n";
    }
    return all;
}

TEST(Layers, TheSourcesIncludeNoLayerAboveTheirOwnAndNoPlatformFolderAfterTheirs)
{
    const fs::path root = fs::weakly_canonical(fs::path(TRUSS_TEST_DATA_DIR) / ".." / "..");
    const Order order = ReadOrder(root / kConventions);
    // CheckLayers visits only the listed layers, so a layer dropped from the document would go
    // unchecked; pinning the list here makes that fail.
    EXPECT_EQ(order.layers, (std::vector<std::string>{"platform", "framework", "lesson", "app"}));
    const std::vector<std::string> problems = CheckLayers(root, order);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A small tree with one of every fault, and includes that are allowed beside them.
class LayersCheck : public ::testing::Test
{
protected:
    // The process id keeps test processes running at once out of each other's tree, and remove_all
    // clears what an earlier run with the same id left behind.
    LayersCheck() : m_Root(fs::temp_directory_path() / ("layers-check-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_Root);
    }
    ~LayersCheck() override { fs::remove_all(m_Root); }

    void Write(const std::string& file, const std::string& text)
    {
        fs::create_directories((m_Root / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before CheckLayers reads it.
        std::ofstream(m_Root / file) << text;
    }

    fs::path m_Root;
};

TEST_F(LayersCheck, NamesEachFaultWithItsFileLineAndInclude)
{
    Write("platform/core/A.h", "#pragma once\n#include <vector>\n#include \"platform/event/B.h\"\n");
    Write("platform/event/B.h",
          "#pragma once\n#include \"platform/core/A.h\"\n#include \"platform/event/C.h\"\n");
    Write("platform/event/C.h", "#pragma once\n  #  include \"platform/Top.h\"\n");
    Write("platform/Top.h", "#include \"platform/event/B.h\"\n#include \"platform/gallery/G.h\"\n");
    Write("platform/gallery/G.h", "#include \"platform/core/A.h\"\n");
    Write("framework/F.h",
          "#include \"platform/core/A.h\"\n// #include \"app/App.h\"\n#include \"lesson/L.h\"\n");
    Write("lesson/L.h", "#include \"framework/F.h\"\n");
    Write("tests/platform/T.cpp", "#include \"support/Fixture.h\"\n#include \"framework/F.h\"\n");
    Write("tests/support/S.cpp", "#include \"app/App.h\"\n");
    Write("tests/app/U.cpp", "#include \"app/App.h\"\n#include \"lesson/L.h\"\n");

    const Order order{{"platform", "framework", "lesson", "app"}, {"core", "event"}};
    // A folder missing from the order is named once, for itself; its own includes wait for its place.
    const std::vector<std::string> expected = {
        MissingFolder("gallery"),
        "platform/core/A.h:3: includes \"platform/event/B.h\", but platform/event comes after platform/core "
        "in the "
        "order of docs/conventions.md",
        "platform/event/C.h:2: includes \"platform/Top.h\", the top of platform/, which only its top files "
        "may include",
        "tests/platform/T.cpp:2: includes \"framework/F.h\", of layer framework, above platform",
        "framework/F.h:3: includes \"lesson/L.h\", of layer lesson, above framework",
        "tests/support/S.cpp:1: includes \"app/App.h\", of layer app, above platform",
    };
    // Compares order as well as text: the folder message first, then the areas in turn, with files
    // sorted inside each.
    EXPECT_EQ(CheckLayers(m_Root, order), expected);
}

// A missing heading and a heading without a numbered list both throw, so a renamed section cannot
// pass as an empty order.
TEST(Layers, TheOrderIsReadFromTheNumberedListsUnderTheirHeadings)
{
    const std::string doc = "# Conventions\n## Layers\ntext\n1. `platform`\n2. `app` (top)\n"
                            "### Platform folders\n1. `core`: objects\n2. `event`\n## Next\nno list\n";
    EXPECT_EQ(ListUnder(doc, "## Layers"), (std::vector<std::string>{"platform", "app"}));
    EXPECT_EQ(ListUnder(doc, "### Platform folders"), (std::vector<std::string>{"core", "event"}));
    EXPECT_THROW(ListUnder(doc, "## Missing"), std::runtime_error);
    EXPECT_THROW(ListUnder(doc, "## Next"), std::runtime_error);
}

} // namespace
