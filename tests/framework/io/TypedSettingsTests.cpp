/*
 * Checks the typed settings arrays, the binary file they are saved in, and the neighbouring
 * functions that save files and load sprites. Settings travel from a SettingValues bundle to an
 * object graph, then to bytes, and back. Tests join this path at different stages, so that
 * hand-built graphs can hold mistakes a bundle cannot express. Arrays are shared pointers, and a
 * null array means something other than an empty one. The persistent data path is global, so the
 * fixture points it at a folder of its own and restores it afterwards.
 */
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/io/CorvaneSerializationSurrogates.h"
#include "framework/io/IOFunctions.h"
#include "framework/io/TypedSettings.h"
#include "framework/streaming/StreamingFixture.h"
#include "platform/graph/GraphFormat.h"
#include "platform/io/Files.h"
#include "platform/render/ImageCodec.h"
#include "support/Fixture.h"

namespace
{
using namespace Corvane::CorvaneSettings;
using Corvane::IO::IOFunctions;
using Platform::Vec3;

// A persistent data folder of the test's own.
class TypedSettingsTest : public TestSupport::WorldFixture
{
protected:
    // The old path is read in the initialiser, before the body replaces it. data is declared ahead
    // of m_Previous, so the folder has been constructed by the time its path is used.
    TypedSettingsTest() : m_Previous(Platform::Files::GetPersistentDataPath())
    {
        Platform::Files::SetPersistentDataPath(data.Path());
    }
    // A destructor's body runs before its members are destroyed, so the global path is moved off
    // the folder before data goes.
    ~TypedSettingsTest() override { Platform::Files::SetPersistentDataPath(m_Previous); }

    StreamingTest::TempFolder data;

private:
    std::string m_Previous;
};

// Every kind of array, with repeated keys, an absent key, extreme values and an empty array.
SettingValues Sample()
{
    SettingValues v;
    // A null array starts a new one. The result has to be kept, because appending returns another
    // array and leaves the one passed in unchanged.
    v.m_IntSettings = IntSetting::AddSetting(nullptr, "level", 3);
    v.m_IntSettings = IntSetting::AddSetting(v.m_IntSettings, "min", INT32_MIN);
    // A default setting has no key at all. It sits at index 2, where the read-back test looks for
    // it.
    v.m_IntSettings->push_back(IntSetting());
    v.m_FloatSettings = FloatSetting::AddSetting(nullptr, "volume", 0.1f);
    // 1e-45f rounds to the smallest subnormal float, about 1.4e-45, so a writer or reader that
    // flushed tiny values to zero would lose it.
    v.m_FloatSettings = FloatSetting::AddSetting(v.m_FloatSettings, "tiny", 1e-45f);
    // Present but empty: it must come back as a non-null array of size 0, not as an absent one.
    v.m_BoolSettings = std::make_shared<std::vector<BoolSetting>>();
    // Covers a two-byte letter, a four-byte emoji and embedded quotes in UTF-8.
    v.m_StringSettings = StringSetting::AddSetting(nullptr, "name", "Zoë 🏠 \"quoted\"");
    // The key is an empty string, which differs from having no key, and the 300 characters are
    // more than a single length byte could count.
    v.m_StringSettings = StringSetting::AddSetting(v.m_StringSettings, "", std::string(300, 'x'));
    v.m_Vector3Settings = Vector3Setting::AddSetting(nullptr, "spawn", 1.0f, -2.5f, 3e38f);
    v.m_Vector2Settings = Vector2Setting::AddSetting(nullptr, "size", 0.5f, -0.0f);
    v.m_ColourSettings = ColorSetting::AddSetting(nullptr, "tint", 1.0f, 0.25f, 0.0f, 0.5f);
    v.m_ColourSettings = ColorSetting::AddSetting(v.m_ColourSettings, "tint2", 0.0f, 0.0f, 0.0f, 0.0f);
    return v;
}

TEST(TypedSettings, AddSettingAppendsNewKeysAndUpdatesExistingOnesInPlace)
{
    const SettingArray<IntSetting> one = IntSetting::AddSetting(nullptr, "a", 1);
    ASSERT_EQ(one->size(), 1u);
    const SettingArray<IntSetting> two = IntSetting::AddSetting(one, "b", 2);
    // Appending copies: two is a new array of two elements, while one keeps its single element.
    EXPECT_NE(two, one);
    EXPECT_EQ(one->size(), 1u);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1].m_Key, "b");
    // A key that exists is written in place and the same pointer comes back, so everyone who holds
    // the array sees the 5.
    const SettingArray<IntSetting> same = IntSetting::AddSetting(two, "a", 5);
    EXPECT_EQ(same, two);
    EXPECT_EQ((*two)[0].m_Value, 5);
    EXPECT_EQ(IntSetting::AddSetting(std::make_shared<std::vector<IntSetting>>(), "x", 1)->size(), 1u);

    // Two elements of one key: both updated; lookups give the later one.
    auto twice = IntSetting::AddSetting(IntSetting::AddSetting(nullptr, "k", 1), "other", 0);
    // The standard requires push_back to cope with a reference into its own vector, even when it
    // reallocates. The array is now k=1, other=0, k=1, and the last value then becomes 7.
    twice->push_back((*twice)[0]);
    (*twice)[2].m_Value = 7;
    EXPECT_EQ(IntSetting::GetSetting(twice, "k", -1), 7);
    std::int32_t out = 0;
    EXPECT_TRUE(IntSetting().TryGetSetting(twice, "k", out));
    EXPECT_EQ(out, 7);
    // The update reaches indexes 0 and 2 and, since nothing is appended, returns the same array.
    EXPECT_EQ(IntSetting::AddSetting(twice, "k", 9), twice);
    EXPECT_EQ((*twice)[0].m_Value, 9);
    EXPECT_EQ((*twice)[2].m_Value, 9);

    // The vector, colour and rotation kinds take the value by its components.
    const auto q = QuaternionSetting::AddSetting(nullptr, "turn", 0.0f, 0.5f, 0.0f, 1.0f);
    // AddSetting takes x, y, z, w but the Quat constructor takes w first, so (0, 0.5, 0, 1) is
    // expected as Quat(1, 0, 0.5, 0).
    EXPECT_EQ((*q)[0].m_Value, Platform::Quat(1.0f, 0.0f, 0.5f, 0.0f));
    const auto c = ColorSetting::AddSetting(nullptr, "c", 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ((*c)[0].m_Value, (Platform::Colour{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(TypedSettings, LookupsAndRemovalOfAbsentEmptyAndMissing)
{
    // A failed lookup must leave its output alone; code that cleared it first would turn the 42
    // into 0.
    std::int32_t untouched = 42;
    // A bare nullptr gives the template nothing to deduce from, so the element type is spelled out
    // here and in the calls below.
    EXPECT_FALSE(IntSetting().TryGetSetting<IntSetting>(nullptr, "a", untouched));
    EXPECT_FALSE(IntSetting().TryGetSetting(std::make_shared<std::vector<IntSetting>>(), "a", untouched));
    // Keys are case-sensitive: "A" does not answer to "a".
    EXPECT_FALSE(IntSetting().TryGetSetting(IntSetting::AddSetting(nullptr, "A", 1), "a", untouched));
    EXPECT_EQ(untouched, 42);
    EXPECT_EQ(IntSetting::GetSetting<IntSetting>(nullptr, "a", -3), -3);
    EXPECT_FALSE(IntSetting::CheckHasSetting<IntSetting>(nullptr, "a"));
    // Presence is decided by the key, not the value: a stored -1 still counts.
    EXPECT_TRUE(FloatSetting::CheckHasSetting(FloatSetting::AddSetting(nullptr, "f", -1.0f), "f"));
    // A setting made without arguments has no key and matches no name, not even "".
    auto keyless = std::make_shared<std::vector<StringSetting>>(1);
    EXPECT_FALSE((*keyless)[0].m_Key.has_value());
    EXPECT_FALSE(StringSetting::CheckHasSetting(keyless, ""));

    Vec3 v(9.0f);
    const auto vectors = Vector3Setting::AddSetting(nullptr, "p", 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(Vector3Setting().TryGetSetting(vectors, "p", v));
    EXPECT_EQ(v, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Vector3Setting::GetSetting(vectors, "q", Vec3(4.0f)), Vec3(4.0f));
    EXPECT_TRUE(Vector3Setting::CheckHasSetting(vectors, "p"));

    const auto ab = BoolSetting::AddSetting(BoolSetting::AddSetting(nullptr, "a", true), "b", false);
    // Removal copies, as appending does: a has one element and ab keeps both.
    const auto a = BoolSetting::RemoveLastSetting(ab);
    ASSERT_EQ(a->size(), 1u);
    EXPECT_EQ((*a)[0].m_Key, "a");
    EXPECT_EQ(ab->size(), 2u);
    EXPECT_EQ(BoolSetting::RemoveLastSetting(nullptr), nullptr);
    // The inner call removes the last element and gives an empty array, and removing from that
    // throws. A null array, as the line above shows, just gives null.
    EXPECT_THROW(BoolSetting::RemoveLastSetting(BoolSetting::RemoveLastSetting(a)), std::out_of_range);
}

TEST_F(TypedSettingsTest, SavedSettingsReadBackEqualAndNeverSavedOnesAreAbsent)
{
    // Loading a file that was never saved is no error; it gives the default bundle with its arrays
    // absent.
    const SettingValues never = Settings::LoadSettings("nothing", "here.dat");
    EXPECT_TRUE(SameSettings(never, SettingValues()));
    EXPECT_FALSE(never.m_IntSettings || never.m_ColourSettings || never.m_Vector3Settings);

    const SettingValues saved = Sample();
    // Nothing has made profiles/trainee in the fresh folder, so the save has to create both levels
    // itself.
    Settings::SaveSettings("profiles/trainee", "settings.dat", saved);
    EXPECT_TRUE(Platform::Files::Exists(data.File("profiles/trainee/settings.dat")));
    const SettingValues loaded = Settings::LoadSettings("profiles/trainee", "settings.dat");
    EXPECT_TRUE(SameSettings(saved, loaded));
    ASSERT_TRUE(loaded.m_Vector3Settings);
    EXPECT_EQ((*loaded.m_Vector3Settings)[0].m_Value, Vec3(1.0f, -2.5f, 3e38f));
    // The element without a key must not come back with an empty string as its key.
    EXPECT_FALSE((*loaded.m_IntSettings)[2].m_Key.has_value());
    EXPECT_TRUE(loaded.m_BoolSettings && loaded.m_BoolSettings->empty());
    EXPECT_FALSE(SameSettings(loaded, SettingValues()));

    // An absent array stays absent; nothing else changes.
    SettingValues partly = saved;
    // The copied bundle shares its arrays with saved. Only the pointer in partly is cleared, so
    // saved keeps its strings.
    partly.m_StringSettings = nullptr;
    Settings::SaveSettings("profiles/trainee", "settings.dat", partly);
    EXPECT_TRUE(SameSettings(Settings::LoadSettings("profiles/trainee", "settings.dat"), partly));
}

TEST(TypedSettings, TheFileHoldsTheRecordsTheFormatFixes)
{
    const std::string bytes = Settings::Write(Sample());
    // Read without surrogates: the vector is a class record of exactly three Single members.
    const Platform::ObjectGraph graph = Platform::ReadObjectGraph(bytes, Settings::GetAllowedClasses());
    const std::uint32_t root = graph.GetRoot();
    EXPECT_EQ(graph.ClassName(root), "Corvane::CorvaneSettings::SettingValues");
    // Compared by position below, so the order of the members is checked along with their names.
    const char* members[] = {"m_IntSettings",     "m_FloatSettings",   "m_BoolSettings",  "m_StringSettings",
                             "m_Vector3Settings", "m_Vector2Settings", "m_ColourSettings"};
    const Platform::ClassLayout& layout = graph.GetLayout(graph.GetObject(root).layout);
    ASSERT_EQ(layout.memberCount, 7u);
    for (std::uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(graph.Text(graph.GetMemberLayout(layout, i).name), members[i]);
    }
    // Records refer to each other by number, so every step takes a number from one record and
    // looks it up in the graph: root, array, element, then value.
    const std::uint32_t vectors = graph.FindMember(root, "m_Vector3Settings")->GetObject();
    const std::uint32_t element = graph.GetValue(vectors, 0).GetObject();
    EXPECT_EQ(graph.ClassName(element), "Corvane::CorvaneSettings::Vector3Setting");
    const std::uint32_t vector = graph.FindMember(element, "m_Value")->GetObject();
    const Platform::ClassLayout& vectorLayout = graph.GetLayout(graph.GetObject(vector).layout);
    ASSERT_EQ(vectorLayout.memberCount, 3u);
    const char* xyz[] = {"x", "y", "z"};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const Platform::MemberLayout& m = graph.GetMemberLayout(vectorLayout, i);
        EXPECT_EQ(graph.Text(m.name), xyz[i]);
        // Both the kind and the primitive are checked, so a Double, or an object wrapping the
        // number, would fail.
        EXPECT_EQ(m.type.binary, Platform::BinaryType::Primitive);
        EXPECT_EQ(m.type.primitive, Platform::GraphPrimitive::Single);
    }
    // Member 1 is y, which Sample sets to -2.5.
    EXPECT_EQ(graph.GetValue(vector, 1).AsSingle(), -2.5f);
    const std::uint32_t colour =
        graph
            .FindMember(
                graph.GetValue(graph.FindMember(root, "m_ColourSettings")->GetObject(), 0).GetObject(),
                "m_Value")
            ->GetObject();
    // Index 3 is the last of r, g, b, a.
    EXPECT_EQ(graph.Text(graph.GetMemberLayout(graph.GetLayout(graph.GetObject(colour).layout), 3).name),
              "a");

    // The default record: seven null members.
    const Platform::ObjectGraph empty =
        Platform::ReadObjectGraph(Settings::Write(SettingValues()), Settings::GetAllowedClasses());
    // Null is how an absent array is stored, which keeps it apart from an empty array, stored as
    // an array record.
    for (std::uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(empty.GetValue(empty.GetRoot(), i).IsNull());
    }
}

TEST(TypedSettings, EachSurrogateRoundTripsItsValue)
{
    const auto selector =
        Corvane::CorvaneSerialization::CorvaneSerializationSurrogates::GetSurrogateSelector();
    // The loop below indexes entries 0 to 3, so a wrong count has to stop the test here.
    ASSERT_EQ(selector->GetEntries().size(), 4u);
    // Entry i of the selector, order[i] and members[i] belong together: entry 2 is the quaternion,
    // with w last.
    const Platform::NativeType order[] = {Platform::NativeType::Vector3, Platform::NativeType::Vector2,
                                          Platform::NativeType::Quaternion, Platform::NativeType::Colour};
    const std::vector<std::string> members[] = {
        {"x", "y", "z"}, {"x", "y"}, {"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& entry = selector->GetEntries()[i];
        EXPECT_EQ(entry.type, order[i]);
        EXPECT_EQ(entry.members, members[i]);
        EXPECT_NE(selector->GetSurrogate(order[i], {Platform::StreamingContextStates::Clone}), nullptr);

        Platform::ObjectGraph g;
        const std::uint32_t values = g.AddArray(Platform::GraphType::Native(order[i]), 1);
        // The same four numbers serve every type; Vector2 and Vector3 have just two and three
        // members to store.
        g.SetElement(values, 0, Platform::GraphValue::Native(order[i], {-1.5f, 2e-38f, 3.0f, 0.75f}));
        g.SetRoot(values);
        // The allow list is filled from the selector alone, so a successful read shows that the
        // selector covers the classes its own surrogates write.
        Platform::GraphAllowList allowed;
        allowed.Allow(*selector);
        const Platform::ObjectGraph back =
            Platform::ReadObjectGraph(Platform::WriteObjectGraph(g, selector.get()), allowed, selector.get());
        EXPECT_TRUE(SameGraph(g, back)) << Platform::NativeTypeName(order[i]);
    }
}

TEST(TypedSettings, RefusesFilesThatAreNotTypedSettings)
{
    // Another graph of allowed classes whose root is not the bundle.
    Platform::ObjectGraph other;
    const std::uint32_t layout =
        other.AddLayout("Corvane::CorvaneSettings::IntSetting", "Corvane",
                        {{"m_Key", other.StringType()},
                         {"m_Value", Platform::GraphType::Primitive(Platform::GraphPrimitive::Int32)}});
    // An IntSetting is fine as an element, so the reader lets its class through; the refusal has
    // to come from the check on the root.
    other.SetRoot(other.AddClass(layout));
    EXPECT_THROW(Settings::Read(Platform::WriteObjectGraph(other)), std::invalid_argument);

    // An element of the wrong class, and a value of the wrong type, named by their place.
    Platform::ObjectGraph g;
    // The members are declared as plain Object, which lets the test put a value of any kind into
    // them, including wrong ones.
    const std::uint32_t root =
        g.AddLayout("Corvane::CorvaneSettings::SettingValues", "Corvane",
                    {{"m_IntSettings", Platform::GraphType::Of(Platform::BinaryType::Object)},
                     {"m_FloatSettings", Platform::GraphType::Of(Platform::BinaryType::Object)},
                     {"m_BoolSettings", Platform::GraphType::Of(Platform::BinaryType::Object)},
                     {"m_StringSettings", Platform::GraphType::Of(Platform::BinaryType::Object)},
                     {"m_Vector3Settings", Platform::GraphType::Of(Platform::BinaryType::Object)},
                     {"m_Vector2Settings", Platform::GraphType::Of(Platform::BinaryType::Object)},
                     {"m_ColourSettings", Platform::GraphType::Of(Platform::BinaryType::Object)}});
    // root is the number of the layout; object is the number of the record made from it.
    const std::uint32_t object = g.AddClass(root);
    g.SetRoot(object);
    const std::uint32_t ints = g.AddArray(Platform::GraphType::Of(Platform::BinaryType::Object), 1);
    const std::uint32_t setting =
        g.AddClass(g.AddLayout("Corvane::CorvaneSettings::IntSetting", "Corvane",
                               {{"m_Key", Platform::GraphType::Of(Platform::BinaryType::Object)},
                                {"m_Value", Platform::GraphType::Of(Platform::BinaryType::Object)}}));
    // 1.0f is a whole number and would fit an integer, yet it is refused: the stored type decides,
    // not the value.
    g.SetMember(setting, 1, Platform::GraphValue::Single(1.0f));
    g.SetElement(ints, 0, Platform::GraphValue::Object(setting));
    g.SetMember(object, 0, Platform::GraphValue::Object(ints));
    try
    {
        Settings::Read(Platform::WriteObjectGraph(g));
        // Reached if Read did not throw. ADD_FAILURE records the failure without throwing, so the
        // catch below cannot hide it.
        ADD_FAILURE() << "a float was read as an integer setting";
    }
    catch (const std::invalid_argument& e)
    {
        // The message leads to the bad value step by step: bundle, array, index, member.
        EXPECT_STREQ(e.what(),
                     "Corvane::CorvaneSettings::SettingValues.m_IntSettings[0].m_Value: the value is "
                     "not an Int32");
    }
    // The integer array now also sits in m_FloatSettings, and the next line mends m_Value. What is
    // left to refuse is the class of the element in member 1.
    g.SetMember(object, 1, Platform::GraphValue::Object(ints));
    g.SetMember(setting, 1, Platform::GraphValue::Int32(1));
    EXPECT_THROW(Settings::Read(Platform::WriteObjectGraph(g)), std::invalid_argument);
}

TEST_F(TypedSettingsTest, LoadSettingsNamesTheFileItCannotRead)
{
    Platform::Files::CreateFolder(data.File("bad"));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadSettings opens the file.
    std::ofstream(data.File("bad/settings.dat"), std::ios::binary) << "{\"m_IntSettings\":[]}";
    try
    {
        Settings::LoadSettings("bad", "settings.dat");
        ADD_FAILURE() << "a JSON text was read as typed settings";
    }
    catch (const std::invalid_argument& e)
    {
        // The path and the reader's own reason must both be in the message, so the loader has to
        // add to the error rather than replace it.
        EXPECT_NE(std::string(e.what()).find(data.File("bad/settings.dat")), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("does not start with a serialisation header"),
                  std::string::npos);
    }
}

TEST_F(TypedSettingsTest, AnInterruptedSaveKeepsTheOldFile)
{
    Settings::SaveSettings("s", "settings.dat", Sample());
    const std::string before = Platform::Files::ReadAllText(data.File("s/settings.dat"));
    // The save is cut off by ending its process, so it runs in a child while the parent stays
    // alive to inspect the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // _exit skips destructors and exit handlers, so the child neither runs the fixture's
        // clean-up on the shared folder nor flushes output buffers inherited from the parent.
        Platform::Files::SetWriteProbeForTesting([](const std::string&) { ::_exit(0); });
        // An exception must not leave this block, or the child would go on as a second copy of the
        // test run. Whether the save returns or throws, the child ends with code 3.
        try
        {
            Settings::SaveSettings("s", "settings.dat", SettingValues());
        }
        catch (...)
        {
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only when the child ended by exiting, so this check comes first.
    ASSERT_TRUE(WIFEXITED(status));
    // 0 comes from the probe; 3 means the save finished or failed without reaching it.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the save did not reach the crash point";
    // Comparing the raw bytes shows that the file was not touched; the load after it shows that it
    // is still readable.
    EXPECT_EQ(Platform::Files::ReadAllText(data.File("s/settings.dat")), before);
    EXPECT_TRUE(SameSettings(Settings::LoadSettings("s", "settings.dat"), Sample()));
}

// --- File functions ----------------------------------------------------------------------------------

TEST(IOFunctions, SafeFileNamesReplaceSpacesSlashesAndNul)
{
    // The space and the slash become underscores, while the two bytes of Ω pass through unchanged.
    EXPECT_EQ(IOFunctions::GetSafeFileName("my file/2024 Ω.txt"), "my_file_2024_Ω.txt");
    // The length is given because a string built from the literal alone would stop at the NUL.
    EXPECT_EQ(IOFunctions::GetSafeFileName(std::string("a\0b", 3)), "a_b");
    // Characters that some file systems reject, such as the colon and the asterisk, are left as
    // they are.
    EXPECT_EQ(IOFunctions::GetSafeFileName("Grüße:*?"), "Grüße:*?");
    EXPECT_EQ(IOFunctions::GetSafeFileName(""), "");
}

TEST_F(TypedSettingsTest, ObjectGraphsSaveAndLoadEqualAndAFailedSaveKeepsTheOldFile)
{
    // Integers and strings need no surrogate, so this bundle can be written by the general
    // functions.
    SettingValues plain;
    plain.m_IntSettings = IntSetting::AddSetting(nullptr, "a", 1);
    plain.m_StringSettings = StringSetting::AddSetting(nullptr, "s", "text");
    const std::string path = data.File("new/folder/graph.bin");
    IOFunctions::SaveObjectToFile(path, plain);
    const Platform::ObjectGraph loaded = IOFunctions::LoadObjectFromFile(path);
    EXPECT_TRUE(SameGraph(loaded, Settings::ToGraph(plain)));
    EXPECT_TRUE(SameSettings(Settings::FromGraph(loaded), plain));

    // A vector needs a surrogate, which these functions do not use: the old file stays.
    const std::string before = Platform::Files::ReadAllText(path);
    EXPECT_THROW(IOFunctions::SaveObjectToFile(path, Sample()), std::invalid_argument);
    EXPECT_EQ(Platform::Files::ReadAllText(path), before);
    // Counting the folder's entries shows that the failed save left no partial file beside
    // graph.bin.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.File("new/folder")),
                            std::filesystem::directory_iterator()),
              1);

    // Unlike LoadSettings, this function treats a missing file as an error. A missing file and
    // unreadable content give exception types that are unrelated, so a caller can handle them
    // apart.
    EXPECT_THROW(IOFunctions::LoadObjectFromFile(data.File("missing.bin")), std::runtime_error);
    IOFunctions::SaveTextToFile(data.File("t/notes.txt"), "Zoë\n");
    EXPECT_EQ(Platform::Files::ReadAllText(data.File("t/notes.txt")), "Zoë\n");
    EXPECT_THROW(IOFunctions::LoadObjectFromFile(data.File("t/notes.txt")), std::invalid_argument);
}

TEST_F(TypedSettingsTest, LoadSpriteDecodesAnImageIntoAPointFilteredSprite)
{
    // A missing image gives null without a word in the log, so callers have to check the result.
    EXPECT_FALSE(IOFunctions::LoadSprite(data.File("none.png"), Platform::TextureFormat::RGBA32, false));
    EXPECT_TRUE(log.Lines().empty());

    // One row of three RGBA pixels: red, green, blue.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    const std::vector<std::uint8_t> png = Platform::EncodePng(3, 1, pixels);
    Platform::WriteFileBytes(data.File("strip.png"), png);
    const auto sprite = IOFunctions::LoadSprite(data.File("strip.png"), Platform::TextureFormat::RGB24, true);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->m_Texture->m_Width, 3);
    EXPECT_EQ(sprite->m_Texture->m_Height, 1);
    // Column 1 is the green pixel; the bytes 0 and 255 come back as 0.0 and 1.0.
    EXPECT_EQ(sprite->m_Texture->GetPixel(1, 0), (Platform::Colour{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(sprite->m_Texture->m_FilterMode, Platform::FilterMode::Point);
    EXPECT_TRUE(sprite->m_Texture->m_MipChain);
    EXPECT_EQ(sprite->m_Sprite->m_TextureAsset.Get(), sprite->m_Texture.get());
    // The sprite covers the whole 3 by 1 texture, with its pivot in the middle.
    EXPECT_EQ(sprite->m_Sprite->m_Rect, (Platform::Rect{0.0f, 0.0f, 3.0f, 1.0f}));
    EXPECT_EQ(sprite->m_Sprite->m_Pivot, Platform::Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->m_Sprite->m_PixelsPerUnit, 100.0f);
    EXPECT_TRUE(log.Contains("RGB24"));

    std::ofstream(data.File("broken.png"), std::ios::binary) << "not an image";
    const auto broken =
        IOFunctions::LoadSprite(data.File("broken.png"), Platform::TextureFormat::RGBA32, false);
    // A file that exists but cannot be decoded still gives a sprite, on a 2 by 2 texture, and a
    // warning; null is not how this failure shows.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->m_Texture->m_Width, 2);
    EXPECT_EQ(broken->m_Texture->m_Height, 2);
    EXPECT_FALSE(log.Texts(Platform::LogLevel::Warning).empty());
}

} // namespace
