// `truss-trainer inspect FILE`, run as support staff run it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/InspectCommand.h"
#include "framework/io/TypedSettings.h"
#include "platform/io/Files.h"
#include "platform/reflect/Json.h"

namespace
{
namespace fs = std::filesystem;
using namespace Corvane::CorvaneSettings;

// The result of one run. exitCode stays -1 unless the shell ended by a normal exit, and -1 matches
// neither of the codes the tests expect.
struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string
// rather than an error, so a check against "" cannot tell a missing file from an empty one.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a folder named after the process id, so test processes running side by side do
// not share files. The tests in one process can reuse the name because the destructor removes the
// folder with everything in it.
class InspectTest : public ::testing::Test
{
protected:
    InspectTest() : m_Folder(fs::temp_directory_path() / ("truss-inspect-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_Folder);
    }
    ~InspectTest() override { fs::remove_all(m_Folder); }

    fs::path File(const std::string& name) const { return m_Folder / name; }

    // Runs the real program through the shell and waits for it. Each run overwrites "out" and
    // "err" in the test's folder, so a loop of runs reads back the latest output alone. The quotes
    // let the paths contain spaces.
    Outcome Inspect(const fs::path& file) const
    {
        const std::string command = std::string("'") + TRUSS_TRAINER_EXE + "' inspect '" + file.string() +
                                    "' >'" + File("out").string() + "' 2>'" + File("err").string() + "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit code of 1 comes
        // back as 256, hence the macros.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(File("out")), ReadAll(File("err"))};
    }

private:
    fs::path m_Folder;
};

TEST_F(InspectTest, PrintsATypedSettingsFileAsJson)
{
    // Three of the lists are filled and the others stay as constructed, which is what the null
    // check on m_BoolSettings relies on.
    SettingValues settings;
    settings.m_IntSettings = IntSetting::AddSetting(nullptr, "level", 3);
    settings.m_FloatSettings = FloatSetting::AddSetting(nullptr, "volume", 0.1f);
    settings.m_Vector3Settings = Vector3Setting::AddSetting(nullptr, "spawn", 1.0f, 2.0f, -3.5f);
    Platform::Files::WriteAllTextAtomic(File("settings.dat").string(), Settings::Write(settings));

    const Outcome run = Inspect(File("settings.dat"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Platform::Json json = Platform::Json::parse(run.out);
    EXPECT_EQ(json["class"], "Corvane::CorvaneSettings::SettingValues");
    EXPECT_EQ(json["library"], "Corvane");
    const Platform::Json& members = json["members"];
    // Members without a value are counted too. Sorting by key would put m_BoolSettings first, so
    // finding m_IntSettings at the front shows that the members are not in alphabetical order.
    ASSERT_EQ(members.size(), 7u);
    EXPECT_EQ(members.begin().key(), "m_IntSettings");
    EXPECT_EQ(members["m_IntSettings"][0]["members"]["m_Key"], "level");
    EXPECT_EQ(members["m_IntSettings"][0]["members"]["m_Value"], 3);
    // The text is compared, not the number: 0.1f widened to double would print as
    // 0.10000000149011612, so the float has to be written with its own shortest digits.
    EXPECT_EQ(members["m_FloatSettings"][0]["members"]["m_Value"].dump(), "0.1");
    EXPECT_TRUE(members["m_BoolSettings"].is_null());
    const Platform::Json& vector = members["m_Vector3Settings"][0]["members"]["m_Value"];
    EXPECT_EQ(vector["class"], "Platform::Vec3");
    // Whole numbers keep their ".0", so a float member can still be told from an integer one in
    // the output.
    EXPECT_EQ(vector["members"].dump(), R"({"x":1.0,"y":2.0,"z":-3.5})");
}

TEST_F(InspectTest, RefusesOtherFilesWithTheReadersErrorAndExitCodeOne)
{
    // Well-formed JSON, but not in the format the reader expects. The temporary stream closes at
    // the end of the statement, so the bytes are on disk before the program starts.
    std::ofstream(File("save.dat"), std::ios::binary) << R"({"m_BoolSettings":[]})";
    // A graph of another program's type: a system class record naming a delegate holder.
    std::string foreign("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00", 17);
    const char record[] = "\x04\x01\x00\x00\x00\x22System.DelegateSerializationHolder";
    // Both pieces are copied by length because they contain zero bytes, at which a plain C string
    // would end. The header is 17 bytes long, and the -1 here drops the terminating zero of the
    // literal.
    foreign.append(record, sizeof record - 1);
    std::ofstream(File("foreign.bin"), std::ios::binary) << foreign;
    // A complete file of empty settings, less its last byte. That is enough for the reader to run
    // out of input where it looks for the next record type.
    std::string truncated = Settings::Write(SettingValues());
    truncated.pop_back();
    std::ofstream(File("truncated.dat"), std::ios::binary) << truncated;

    // Each reason is a part of the expected message. missing.dat is deliberately never written, so
    // it reaches the error for a file that cannot be opened.
    const struct
    {
        const char* file;
        const char* reason;
    } cases[] = {
        {"save.dat", "does not start with a serialisation header"},
        {"foreign.bin",
         "the type \"System.DelegateSerializationHolder\", which is not one this program reads"},
        {"truncated.dat", "the file ends inside a record type"},
        {"missing.dat", "cannot open"},
    };
    for (const auto& c : cases)
    {
        const Outcome run = Inspect(File(c.file));
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_EQ(run.out, "") << c.file;
        // A refusal is exactly one line on the error stream, holding both the path and the reason,
        // with nothing on standard output.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(File(c.file).string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

TEST(InspectJson, SharedObjectsArePrintedOnceAndReferencedAfter)
{
    Platform::ObjectGraph g;
    const std::uint32_t item = g.AddLayout("Demo::Item", "", {{"m_Name", g.StringType()}});
    // One object goes into two elements of the array. The third element is a plain number, which
    // has no identity and so is printed as it stands, without an id.
    const std::uint32_t shared = g.AddClass(item);
    g.SetMember(shared, 0, Platform::GraphValue::Object(g.AddString("beam")));
    const std::uint32_t array = g.AddArray(Platform::GraphType::Of(Platform::BinaryType::Object), 3);
    g.SetElement(array, 0, Platform::GraphValue::Object(shared));
    g.SetElement(array, 1, Platform::GraphValue::Object(shared));
    g.SetElement(array, 2, Platform::GraphValue::Int32(-4));
    g.SetRoot(array);
    // Ids as the file gives them.
    const Platform::ObjectGraph read = Platform::ReadObjectGraph(Platform::WriteObjectGraph(g),
                                                                 []
                                                                 {
                                                                     // The list has to name the class and its member as
                                                                     // the layout above declares them, since the graph is
                                                                     // read back through it.
                                                                     Platform::GraphAllowList allowed;
                                                                     allowed.Allow("Demo::Item", {"m_Name"});
                                                                     return allowed;
                                                                 }());
    // The first use prints the object in full with its id, and the second prints just a reference
    // to that id. The string is written in place, with no id shown.
    EXPECT_EQ(TrussTrainer::GraphToJson(read).dump(),
              R"([{"$id":2,"class":"Demo::Item","members":{"m_Name":"beam"}},{"$ref":2},-4])");
}

} // namespace
