// The seed corpus of the object-graph fuzz target (fuzz/corpus/ObjectGraph): typed settings files
// written here and hostile files made from them. The test checks that the committed seeds are
// the ones made here and that the reader takes the valid ones and refuses the others;
// TRUSS_UPDATE_FUZZ_CORPUS=1 writes them anew.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/io/CorvaneSerializationSurrogates.h"
#include "framework/io/TypedSettings.h"
#include "platform/graph/GraphFormat.h"

// A namespace of this file's own: its using-directive must not reach the other sources compiled
// in the same unity batch.
namespace ObjectGraphSeedsTests
{
namespace fs = std::filesystem;
using namespace Corvane::CorvaneSettings;
// Sources before this one in a batch may see the settings list's classes of the same names.
using Corvane::CorvaneSettings::BoolSetting;
using Corvane::CorvaneSettings::FloatSetting;
using Corvane::CorvaneSettings::IntSetting;
using Corvane::CorvaneSettings::StringSetting;

const fs::path kCorpus = fs::path(TRUSS_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "ObjectGraph";

// One corpus file: its name under kCorpus, its exact content, and whether ReadObjectGraph must
// accept that content or refuse it with a GraphFormatError.
struct Seed
{
    std::string name;
    std::string bytes;
    bool valid;
};

// The four bytes of v, lowest first: 1 gives 01 00 00 00 and -1 gives FF FF FF FF. The shifts work
// on the unsigned value, so no sign bits are dragged in.
std::string Int32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}

// The 17 bytes that open each hand-written stream: a zero byte and four 32-bit integers. The zero
// is built with a count because a literal holding just a zero byte converts to an empty string.
std::string Header()
{
    return std::string(1, '\0') + Int32(1) + Int32(-1) + Int32(1) + Int32(0);
}

// A bundle whose first member is an untyped object, to build shapes the store never writes.
Platform::ObjectGraph OpenBundle(std::uint32_t& root)
{
    Platform::ObjectGraph g;
    std::vector<std::pair<std::string_view, Platform::GraphType>> members;
    for (const char* name : {"m_IntSettings", "m_FloatSettings", "m_BoolSettings", "m_StringSettings",
                             "m_Vector3Settings", "m_Vector2Settings", "m_ColourSettings"})
    {
        // Declaring each member as plain Object lets a caller put anything there, such as the
        // bundle itself or an array.
        members.emplace_back(name, Platform::GraphType::Of(Platform::BinaryType::Object));
    }
    root = g.AddClass(g.AddLayout("Corvane::CorvaneSettings::SettingValues", "Corvane", members));
    g.SetRoot(root);
    return g;
}

std::vector<Seed> MakeSeeds()
{
    SettingValues sample;
    sample.m_IntSettings = IntSetting::AddSetting(IntSetting::AddSetting(nullptr, "level", 3), "lives", -1);
    sample.m_FloatSettings = FloatSetting::AddSetting(nullptr, "volume", 0.5f);
    sample.m_BoolSettings = BoolSetting::AddSetting(nullptr, "music", true);
    sample.m_StringSettings = StringSetting::AddSetting(nullptr, "name", "Zoë");
    sample.m_Vector3Settings = Vector3Setting::AddSetting(nullptr, "spawn", 1.0f, 2.0f, 3.0f);
    sample.m_Vector2Settings = Vector2Setting::AddSetting(nullptr, "size", 4.0f, 5.0f);
    sample.m_ColourSettings = ColorSetting::AddSetting(nullptr, "tint", 1.0f, 0.5f, 0.25f, 1.0f);
    const std::string settings = Settings::Write(sample);

    SettingValues plain;
    plain.m_IntSettings = sample.m_IntSettings;
    plain.m_StringSettings = sample.m_StringSettings;
    // A record with its fields left at their defaults. The sample was already turned into bytes
    // above, so this cannot alter settings-sample.bin.
    plain.m_StringSettings->push_back(StringSetting());

    std::uint32_t root = 0;
    Platform::ObjectGraph loop = OpenBundle(root);
    // Member 0 of the bundle refers back to the bundle: a cycle in place of the integer settings.
    loop.SetMember(root, 0, Platform::GraphValue::Object(root));

    Platform::ObjectGraph deep = OpenBundle(root);
    std::uint32_t holder = root;
    // Builds 80 one-element arrays, each held by the one before; the first hangs from member 0 of
    // the bundle.
    for (int level = 0; level < 80; ++level)
    {
        const std::uint32_t array = deep.AddArray(Platform::GraphType::Of(Platform::BinaryType::Object), 1);
        if (holder == root)
        {
            deep.SetMember(root, 0, Platform::GraphValue::Object(array));
        }
        else
        {
            deep.SetElement(holder, 0, Platform::GraphValue::Object(array));
        }
        holder = array;
    }

    std::string cut = settings;
    cut.resize(settings.size() / 2);
    // 0x22 is 34, the length of the class name after it, and 0x08 is that of "Delegate". The 0x08
    // stands in a literal of its own because D and e are hex digits and would be read as part of
    // the escape.
    const std::string delegate = Header() + "\x04" + Int32(1) + "\x22System.DelegateSerializationHolder" +
                                 Int32(1) + "\x08" + "Delegate" + "\x01" + "\x0A\x0B";
    // The second integer is 2147483647, the largest a signed 32-bit count can hold, yet just two
    // bytes follow it.
    const std::string count = Header() + "\x10" + Int32(1) + Int32(0x7FFFFFFF) + "\x0A\x0B";
    const std::string record = Header() + "\x2A\x0B";
    return {
        {"settings-sample.bin", settings, true},
        {"settings-default.bin", Settings::Write(SettingValues()), true},
        {"settings-without-surrogates.bin", Platform::WriteObjectGraph(Settings::ToGraph(plain)), true},
        {"hostile-truncated.bin", cut, false},
        {"hostile-loop.bin", Platform::WriteObjectGraph(loop), false},
        {"hostile-deep.bin", Platform::WriteObjectGraph(deep), false},
        {"hostile-delegate.bin", delegate, false},
        {"hostile-count.bin", count, false},
        {"hostile-record-type.bin", record, false},
    };
}

// A missing file gives an empty string, so it shows up as a mismatch in the comparison, not as an
// exception.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ObjectGraphSeeds, AreCurrentAndReadOrAreRefusedAsMeant)
{
    // Being set is enough: a value of 0 or an empty one also rewrites the corpus.
    const bool update = std::getenv("TRUSS_UPDATE_FUZZ_CORPUS") != nullptr;
    if (update)
    {
        fs::create_directories(kCorpus);
    }
    const auto* selector = &Corvane::CorvaneSerialization::CorvaneSerializationSurrogates::SharedSelector();
    for (const Seed& seed : MakeSeeds())
    {
        if (update)
        {
            // The temporary stream is flushed and closed at the end of this statement, so the
            // comparison below reads the complete file.
            std::ofstream(kCorpus / seed.name, std::ios::binary) << seed.bytes;
        }
        EXPECT_EQ(ReadAll(kCorpus / seed.name), seed.bytes)
            << seed.name << " is not the seed made here; run with TRUSS_UPDATE_FUZZ_CORPUS=1";
        bool read = true;
        try
        {
            // Reads the bytes made here, not the file, so an outdated seed on disk does not affect
            // this check.
            Platform::ReadObjectGraph(seed.bytes, Settings::GetAllowedClasses(), selector);
        }
        catch (const Platform::GraphFormatError&)
        {
            read = false;
        }
        EXPECT_EQ(read, seed.valid) << seed.name;
    }
}

} // namespace ObjectGraphSeedsTests
