/*
 * Runs a save controller against a real save.dat in a temporary folder and checks what reaches the
 * file, what stays in memory and what a later start reads back. The tests go through static
 * functions that act on the controller in s_SaveController; their bool argument picks the
 * transient list when true and the persistent one, written out on update, when false. Loading
 * happens when the controller is created, so a test that needs a certain file writes it first.
 * Failures are provoked with malformed text, unreadable files, blocked folders and a forked
 * process that dies during a write, which ties the tests to Linux.
 */
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/io/SaveController.h"
#include "framework/streaming/StreamingFixture.h"
#include "platform/io/Files.h"
#include "support/Fixture.h"

using Corvane::IO::SaveController;
using Corvane::IO::SettingsList;

namespace
{

// Points the process-wide data path at a fresh folder for each test and puts the old path back
// afterwards. The old path is read in the initializer list, before the body replaces it.
class SaveControllerTest : public TestSupport::WorldFixture
{
protected:
    SaveControllerTest() : m_PreviousData(Platform::Files::GetPersistentDataPath())
    {
        Platform::Files::SetPersistentDataPath(data.Path());
        defaults = world.Assets().Create<Corvane::IO::SettingsObject>("Defaults");
        defaults->m_Settings.m_BoolSettings = {{"Sound", true}};
        // The name is held twice on purpose: lookups answer with the later record, so the default
        // for "Level" reads as 2 throughout these tests.
        defaults->m_Settings.m_IntSettings = {{"Level", 1}, {"Level", 2}};
        defaults->m_Settings.m_StringSettings = {{"Name", "trainee"}};
    }
    // Runs before the members are destroyed, so the data path has left the temporary folder by the
    // time that folder's object goes.
    ~SaveControllerTest() override { Platform::Files::SetPersistentDataPath(m_PreviousData); }

    // A controller made as a scene makes it: fields first, then created.
    SaveController* MakeController()
    {
        Platform::SceneObject* object = MakeInactive("Save");
        auto* controller = object->AddComponent<SaveController>();
        controller->m_DefaultSettings = defaults;
        // Activation creates the controller, which then loads save.dat or falls back on
        // m_DefaultSettings; the field has to be set by now.
        object->SetActive(true);
        return controller;
    }
    std::string SavePath() const { return data.File("save.dat"); }
    std::string FileText() const { return Platform::Files::ReadAllText(SavePath()); }
    // Writes past the controller and Platform::Files, in binary mode, so the bytes on disk are
    // exactly those of the text, malformed or not.
    void WriteFile(const std::string& text) const { std::ofstream(SavePath(), std::ios::binary) << text; }
    // Counts just the message for a file that was read but not understood. Other errors, such as a
    // failed read, do not count, and a test can tell the two apart.
    int ErrorLines() const
    {
        int n = 0;
        for (const auto& text : log.Texts(Platform::LogLevel::Error))
        {
            n += text == "SaveController: Save file exists, but failed to load from file!" ? 1 : 0;
        }
        return n;
    }

    StreamingTest::TempFolder data;
    // Created through the fixture's world and not deleted here; a test that starts a second world
    // hands the same object to its controller.
    Corvane::IO::SettingsObject* defaults = nullptr;

private:
    std::string m_PreviousData;
};

TEST_F(SaveControllerTest, FirstStartUsesTheDefaultsAndMissingNamesReadAsTheTypeDefaults)
{
    SaveController* c = MakeController();
    EXPECT_EQ(SaveController::s_SaveController.Get(), c);
    EXPECT_EQ(c->GetFilePath(), data.Path() + "/save.dat");
    EXPECT_FALSE(Platform::Files::Exists(SavePath())) << "loading never writes";
    EXPECT_TRUE(SaveController::GetBoolSetting(false, "Sound"));
    EXPECT_EQ(SaveController::GetStringSetting(false, "Name"), "trainee");
    for (const bool transient : {false, true})
    {
        // The getters give false, -1, -1 and an empty string for an unknown name. A stored -1
        // would look the same, which is why the Has functions are checked too.
        EXPECT_FALSE(SaveController::GetBoolSetting(transient, "Missing"));
        EXPECT_EQ(SaveController::GetFloatSetting(transient, "Missing"), -1.0f);
        EXPECT_EQ(SaveController::GetIntSetting(transient, "Missing"), -1);
        EXPECT_EQ(SaveController::GetStringSetting(transient, "Missing"), "");
        EXPECT_FALSE(SaveController::HasBoolSetting(transient, "Missing"));
        EXPECT_FALSE(SaveController::HasFloatSetting(transient, "Missing"));
        EXPECT_FALSE(SaveController::HasIntSetting(transient, "Missing"));
        EXPECT_FALSE(SaveController::HasStringSetting(transient, "Missing"));
    }
    EXPECT_FALSE(SaveController::HasBoolSetting(true, "Sound")) << "the transient list starts empty";
    EXPECT_FALSE(SaveController::HasBoolSetting(false, "sound")) << "names are case-sensitive";
}

TEST_F(SaveControllerTest, APersistentUpdateWritesTheWholeListInTheFileFormat)
{
    MakeController();
    SaveController::UpdateFloatSetting(false, "Volume", 0.1f);
    SaveController::UpdateIntSetting(false, "Score", -7);
    SaveController::UpdateStringSetting(false, "Name", "Ana \"A\" \xC3\xA9");
    // The whole list is written, defaults included, in the order bool, float, int, string. 0.1f
    // appears as 0.1 without extra digits, quotes are escaped and the two UTF-8 bytes stay as they
    // are. Those bytes need an ordinary literal, since a raw one does not interpret escapes.
    EXPECT_EQ(FileText(), R"({"m_BoolSettings":[{"m_SettingName":"Sound","m_Value":true}],)"
                          R"("m_FloatSettings":[{"m_SettingName":"Volume","m_Value":0.1}],)"
                          R"("m_IntSettings":[{"m_SettingName":"Level","m_Value":1},)"
                          R"({"m_SettingName":"Level","m_Value":2},{"m_SettingName":"Score","m_Value":-7}],)"
                          R"("m_StringSettings":[{"m_SettingName":"Name","m_Value":"Ana \"A\" )"
                          "\xC3\xA9"
                          R"("}]})");
    // A name held twice: the later record counts, an update changes both, the file keeps both.
    EXPECT_EQ(SaveController::GetIntSetting(false, "Level"), 2);
    // Both "Level" records, 1 and 2, become 5 and keep their places, which leaves "Score" at index
    // 2.
    SaveController::UpdateIntSetting(false, "Level", 5);
    const SettingsList reread = Corvane::IO::SaveFileFormat::Read(FileText());
    ASSERT_EQ(reread.m_IntSettings.size(), 3u);
    EXPECT_EQ(reread.m_IntSettings[0].m_Value, 5);
    EXPECT_EQ(reread.m_IntSettings[1].m_Value, 5);
    EXPECT_EQ(reread.m_IntSettings[2].m_SettingName, "Score") << "a new name is appended last";
}

TEST_F(SaveControllerTest, ValuesReadBackExactlyAfterARestartAndTransientOnesAreGone)
{
    // Values that a careless text conversion would lose: the largest and smallest normal floats,
    // the smallest subnormal (1e-45f) and negative zero. 16777217 is 2^24 + 1, which a float
    // cannot hold, so it is already 16777216 here.
    const float floats[] = {0.1f, 1.0f / 3.0f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, -0.0f, 16777217.0f};
    {
        MakeController();
        for (std::size_t i = 0; i < std::size(floats); ++i)
        {
            SaveController::UpdateFloatSetting(false, "f" + std::to_string(i), floats[i]);
        }
        SaveController::UpdateIntSetting(false, "min", INT32_MIN);
        SaveController::UpdateIntSetting(false, "max", INT32_MAX);
        SaveController::UpdateBoolSetting(false, "Sound", false);
        const std::string before = FileText();
        SaveController::UpdateBoolSetting(true, "Temp", true);
        SaveController::UpdateIntSetting(true, "TempInt", 3);
        EXPECT_EQ(FileText(), before) << "transient updates never touch the file";
        EXPECT_TRUE(SaveController::GetBoolSetting(true, "Temp"));
    }
    // The first controller still exists and still holds "Temp", so the checks below also show that
    // the static functions now answer from the new one.
    Platform::World next; // the next start
    // The steps of MakeController by hand, because the object has to belong to the new world.
    Platform::SceneObject* object = next.CreateObject("Save", nullptr, next.Scenes().CreateScene("Core"));
    object->SetActive(false);
    auto* c = object->AddComponent<SaveController>();
    c->m_DefaultSettings = defaults;
    object->SetActive(true);
    for (std::size_t i = 0; i < std::size(floats); ++i)
    {
        const float got = SaveController::GetFloatSetting(false, "f" + std::to_string(i));
        // Compares bits, because -0.0f == 0.0f would hide a lost sign.
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << i << ": " << got;
    }
    EXPECT_EQ(SaveController::GetIntSetting(false, "min"), INT32_MIN);
    EXPECT_EQ(SaveController::GetIntSetting(false, "max"), INT32_MAX);
    EXPECT_FALSE(SaveController::GetBoolSetting(false, "Sound"));
    EXPECT_FALSE(SaveController::HasBoolSetting(true, "Temp"));
    EXPECT_FALSE(SaveController::HasIntSetting(true, "TempInt"));
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(SaveControllerTest, ClearingResetsToTheDefaultsAndKeepsOrDropsTheTransientList)
{
    auto* helper = world.Assets().Create<Corvane::IO::SaveHelperObject>("SaveHelper");
    MakeController();
    // Moves "Level" away from its default of 2 and creates the file, so that the clearing below
    // has something to undo in memory and on disk.
    SaveController::UpdateIntSetting(false, "Level", 9);
    SaveController::UpdateStringSetting(true, "Temp", "kept");
    ASSERT_TRUE(Platform::Files::Exists(SavePath()));

    // Deletes the file and restores the persistent defaults, but leaves the transient list alone.
    helper->ClearSaveData();
    EXPECT_FALSE(Platform::Files::Exists(SavePath()));
    EXPECT_EQ(SaveController::GetIntSetting(false, "Level"), 2);
    EXPECT_EQ(SaveController::GetStringSetting(true, "Temp"), "kept");
    SaveController::ClearSaveData(); // no file: not an error
    EXPECT_FALSE(Platform::Files::Exists(SavePath())) << "clearing writes no new file";

    // Writes the file again and flips a default, so ClearAllData has both to reset; it empties the
    // transient list as well.
    SaveController::UpdateBoolSetting(false, "Sound", false);
    helper->ClearAllData();
    EXPECT_FALSE(Platform::Files::Exists(SavePath()));
    EXPECT_TRUE(SaveController::GetBoolSetting(false, "Sound"));
    EXPECT_FALSE(SaveController::HasStringSetting(true, "Temp"));
    // ClearAllData has dropped "Temp", so it is put back before ClearTransientData is tried alone.
    SaveController::UpdateStringSetting(true, "Temp", "again");
    helper->ClearTransientData();
    EXPECT_FALSE(SaveController::HasStringSetting(true, "Temp"));
}

TEST_F(SaveControllerTest, AnUnreadableSaveFileGivesOneMessageAndTheDefaults)
{
    // Empty or cut text, wrong top-level types, wrong member types and numbers out of range.
    // 2147483648 is one more than an int32 holds; 1e39 fits a double but exceeds the largest
    // float, about 3.4e38.
    const std::string cases[] = {
        "",
        "  \n",
        "{\"m_BoolSettings\":[",
        "[]",
        "null",
        R"({"m_BoolSettings":{}})",
        R"({"m_IntSettings":[{"m_SettingName":"Level","m_Value":"5"}]})",
        R"({"m_IntSettings":[{"m_SettingName":"Level","m_Value":2147483648}]})",
        R"({"m_FloatSettings":[{"m_SettingName":"f","m_Value":1e39}]})",
        R"({"m_StringSettings":[{"m_SettingName":3,"m_Value":"x"}]})",
        // Beyond the range of a double, and nested too deep for the reader (followed by a
        // member, which makes the library copy the value it built).
        R"({"m_FloatSettings":[{"m_SettingName":"f","m_Value":1e400}]})",
        R"({"m_Deep":)" + std::string(50000, '[') + std::string(50000, ']') + R"(,"m_IntSettings":[]})",
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text);
        // Without this the messages of earlier cases would add up and the count of 1 would hold
        // for the first case alone.
        log.Clear();
        WriteFile(text);
        // A new controller for each case, made after the file is written, because creation is what
        // triggers the load.
        MakeController();
        EXPECT_EQ(ErrorLines(), 1);
        EXPECT_EQ(SaveController::GetIntSetting(false, "Level"), 2);
        EXPECT_TRUE(SaveController::GetBoolSetting(false, "Sound"));
        EXPECT_EQ(FileText(), text) << "the unreadable file stays until the next persistent update";
    }
    // Unlike a file that could not be read at all, a malformed one is replaced by the next
    // persistent update. The file still holds the last case's text here.
    SaveController::UpdateIntSetting(false, "Level", 4);
    EXPECT_EQ(Corvane::IO::SaveFileFormat::Read(FileText()).GetIntSetting("Level"), 4);
}

// Content that cannot be read may still be good, so the controller must refuse to save over it
// until a load succeeds.
TEST_F(SaveControllerTest, ASaveFileThatCannotBeReadIsReportedAndNeverOverwritten)
{
    // A regular file whose reads fail with an I/O error (the process's own memory at offset 0),
    // as a file without read permission or on a failing disk would.
    ASSERT_EQ(::symlink("/proc/self/mem", SavePath().c_str()), 0);
    MakeController();
    EXPECT_EQ(ErrorLines(), 0) << "not reported as corrupt";
    const auto errors = log.Texts(Platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // whatever follows the prefix in the message is left open.
    EXPECT_EQ(errors[0].rfind("SaveController: Save file exists, but could not be read: cannot read \"" +
                                  SavePath() + "\": Input/output error",
                              0),
              0u)
        << errors[0];
    EXPECT_EQ(SaveController::GetIntSetting(false, "Level"), 2) << "the run goes on from the defaults";

    EXPECT_THROW(SaveController::UpdateIntSetting(false, "Level", 5), std::runtime_error);
    // A write that swaps a new file into place would have turned the link into a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(SavePath())) << "the file is left alone";

    // Once the file can be read again, a load takes it and saving works.
    std::filesystem::remove(SavePath());
    // The link has to be gone first: opening it for writing would follow it to the process's own
    // memory.
    WriteFile(R"({"m_IntSettings":[{"m_SettingName":"Level","m_Value":41}]})");
    // Loads again on the same controller. The success lifts the refusal to save, so the update
    // from 41 to 42 reaches the file.
    SaveController::s_SaveController.Get()->LoadFile();
    SaveController::UpdateIntSetting(false, "Level", 42);
    EXPECT_EQ(Corvane::IO::SaveFileFormat::Read(FileText()).GetIntSetting("Level"), 42);
}

TEST_F(SaveControllerTest, MissingMembersReadAsEmptyListsAndUnknownOnesAreIgnored)
{
    // The three leading bytes are a UTF-8 byte order mark, which the reader must skip. The file
    // has no bool list, so that list reads as empty and the default "Sound" does not return.
    WriteFile("\xEF\xBB\xBF"
              R"({"m_IntSettings":[{"m_SettingName":"Level","m_Value":8}],"m_Future":1})");
    MakeController();
    EXPECT_EQ(ErrorLines(), 0);
    EXPECT_EQ(SaveController::GetIntSetting(false, "Level"), 8);
    EXPECT_FALSE(SaveController::HasBoolSetting(false, "Sound")) << "the file, not the defaults";
}

// Covers two kinds of failure: a value the format cannot hold is refused with memory and file
// unchanged, while a failed disk write leaves the new value in memory and the old one in the file.
TEST_F(SaveControllerTest, AFailedWriteIsRaisedToTheCallerAndTheValueStaysChanged)
{
    MakeController();
    SaveController::UpdateIntSetting(false, "Level", 3);
    const std::string before = FileText();

    // A value the file cannot hold is refused before anything changes.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        EXPECT_THROW(SaveController::UpdateFloatSetting(false, "Bad", bad), std::invalid_argument);
    }
    EXPECT_FALSE(SaveController::HasFloatSetting(false, "Bad"));
    // Three kinds of bad UTF-8: a lead byte without its continuation byte, an encoded surrogate
    // (U+D800) and a three-byte sequence cut after two. Each is tried as a value and as a setting
    // name.
    for (const char* bad : {"\xC3\x28", "\xED\xA0\x80", "cut \xE2\x82"})
    {
        EXPECT_THROW(SaveController::UpdateStringSetting(false, "Bad", bad), std::invalid_argument);
        EXPECT_THROW(SaveController::UpdateIntSetting(false, bad, 1), std::invalid_argument);
    }
    EXPECT_FALSE(SaveController::HasStringSetting(false, "Bad"));
    EXPECT_EQ(FileText(), before);
    SaveController::UpdateStringSetting(false, "Name", "still saved \xC3\xA9"); // later saves work
    EXPECT_EQ(Corvane::IO::SaveFileFormat::Read(FileText()).GetStringSetting("Name"), "still saved \xC3\xA9");
    // Puts the default back, so the file must again match the earlier text byte for byte.
    SaveController::UpdateStringSetting(false, "Name", "trainee");
    EXPECT_EQ(FileText(), before);
    // The transient list does not go to the file, so it accepts a value that JSON cannot express.
    SaveController::UpdateFloatSetting(true, "Bad", std::numeric_limits<float>::infinity()); // never written

    // The data folder cannot be made: a regular file is in its place.
    StreamingTest::TempFolder other;
    const std::string blocked = other.File("not-a-folder");
    std::ofstream(blocked) << "x";
    Platform::Files::SetPersistentDataPath(blocked + "/data");
    EXPECT_THROW(SaveController::UpdateIntSetting(false, "Level", 6), std::runtime_error);
    // Memory holds 6 while the file still has 3, since the value is changed before the write is
    // tried.
    EXPECT_EQ(SaveController::GetIntSetting(false, "Level"), 6);
    Platform::Files::SetPersistentDataPath(data.Path());
    EXPECT_EQ(FileText(), before);
}

TEST_F(SaveControllerTest, ACrashInTheMiddleOfAWriteLeavesTheOldContent)
{
    MakeController();
    SaveController::UpdateStringSetting(false, "Name", "before the crash");
    const std::string before = FileText();

    // The child has its own copy of the controller but shares the folder on disk, so the parent's
    // memory keeps the old name and only the file can show damage.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The process dies after half of the new content has reached the disk.
        Platform::Files::SetWriteProbeForTesting([](const std::string&) { ::_exit(0); });
        // Nothing may leave this block: an escaping exception or a normal return would run the
        // rest of the test, and the fixture's cleanup of the shared folder, in the child too.
        try
        {
            SaveController::UpdateStringSetting(false, "Name", std::string(4096, 'x'));
        }
        catch (...)
        {
        }
        ::_exit(3); // the probe did not run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit code to look at. Code 0
    // comes from the probe; 3 means the update returned or threw without reaching it.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write did not reach the crash point";

    EXPECT_EQ(FileText(), before);
    log.Clear();
    Platform::World next;
    Platform::SceneObject* object = next.CreateObject("Save", nullptr, next.Scenes().CreateScene("Core"));
    // The object is already active and no defaults are set, so the name found below can only have
    // come from the file.
    object->AddComponent<SaveController>();
    EXPECT_EQ(SaveController::GetStringSetting(false, "Name"), "before the crash");
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(SaveControllerTest, AnAsynchronousWriteCompletesOrCarriesItsError)
{
    SaveController* c = MakeController();
    std::shared_future<void> done = c->SaveFileAsync("{\"m_IntSettings\":[]}");
    // Waits for the write to finish; reading the file earlier would race with it.
    done.get();
    EXPECT_EQ(FileText(), "{\"m_IntSettings\":[]}");

    StreamingTest::TempFolder other;
    const std::string blocked = other.File("not-a-folder");
    std::ofstream(blocked) << "x";
    Platform::Files::SetPersistentDataPath(blocked);
    std::shared_future<void> failed = c->SaveFileAsync("x");
    // The path is put back while the write may still be running, so the expected error depends on
    // SaveFileAsync using the path in force when it was called.
    Platform::Files::SetPersistentDataPath(data.Path());
    EXPECT_THROW(failed.get(), std::runtime_error);
}

TEST(SaveControllerWithoutInstance, ClassWideOperationsNeedAController)
{
    // Uses no fixture, so a controller left over from an earlier test is cleared first; the getter
    // must then throw and not return the -1 of a missing name.
    SaveController::s_SaveController.Reset();
    EXPECT_THROW(SaveController::GetIntSetting(false, "x"), std::logic_error);
}

} // namespace
