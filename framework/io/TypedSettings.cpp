/*
 * Converts typed settings between in-memory arrays and a file, with an object graph as the step in
 * between. Saving goes from SettingValues through ToGraph and Write to an atomic file write;
 * loading goes back through Read, which limits the classes, and FromGraph, which checks the
 * values. The Kind rows give the class name and value conversions per setting type, and
 * ForEachArray walks the seven arrays in one fixed order that writing and reading both count on.
 * The array operations pass on to the templates in detail, and the codec lets reflected fields
 * hold arrays that may be absent.
 */
#include "framework/io/TypedSettings.h"

#include <cstring>
#include <stdexcept>

#include "framework/io/CorvaneSerializationSurrogates.h"
#include "platform/io/Files.h"
#include "platform/reflect/TypeRegistry.h"

namespace Platform
{
// A shared array that may be absent: null in JSON when absent.
template <class T>
struct CodecOf<std::shared_ptr<std::vector<T>>>
{
    using Array = std::shared_ptr<std::vector<T>>;
    // The callbacks, in order, tell whether an array is present, make it absent, put a new empty
    // array in place, and give the array to read. They get the address of the shared pointer as
    // void, so the cast must name the same type as the field.
    static constexpr OptionalAccess kAccess = {
        [](const void* array) { return static_cast<bool>(*static_cast<const Array*>(array)); },
        [](void* array) { static_cast<Array*>(array)->reset(); },
        [](void* array) -> void*
        {
            // Makes a fresh vector and leaves the held one alone, since other owners may share it
            // and must keep their contents.
            Array& held = *static_cast<Array*>(array);
            held = std::make_shared<std::vector<T>>();
            return held.get();
        },
        [](const void* array) -> const void* { return static_cast<const Array*>(array)->get(); },
    };
    static const FieldCodec& Get()
    {
        static const OptionalCodec codec(CodecFor<std::vector<T>>(), kAccess);
        return codec;
    }
};
} // namespace Platform

namespace Corvane::CorvaneSettings
{

using Platform::GraphPrimitive;
using Platform::GraphType;
using Platform::GraphValue;
using Platform::ObjectGraph;

namespace
{
constexpr const char* kLibrary = "Corvane";

// --- The file's classes ----------------------------------------------------------------------------
// One row per array of SettingValues, in member order.

template <class S>
struct Kind;

// Each row gives kClass, used both in the reflection registry and as the class name in the file,
// the graph type of m_Value, and the conversion to a graph value and back. Because ReadArray
// compares names with kClass exactly, changing one makes existing files with such settings
// unreadable.
template <>
struct Kind<IntSetting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::IntSetting";
    static GraphType Type(ObjectGraph&) { return GraphType::Primitive(GraphPrimitive::Int32); }
    static GraphValue Value(ObjectGraph&, std::int32_t v) { return GraphValue::Int32(v); }
    static std::int32_t From(const ObjectGraph&, const GraphValue& v) { return v.AsInt32(); }
};
template <>
struct Kind<FloatSetting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::FloatSetting";
    static GraphType Type(ObjectGraph&) { return GraphType::Primitive(GraphPrimitive::Single); }
    static GraphValue Value(ObjectGraph&, float v) { return GraphValue::Single(v); }
    static float From(const ObjectGraph&, const GraphValue& v) { return v.AsSingle(); }
};
template <>
struct Kind<BoolSetting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::BoolSetting";
    static GraphType Type(ObjectGraph&) { return GraphType::Primitive(GraphPrimitive::Boolean); }
    static GraphValue Value(ObjectGraph&, bool v) { return GraphValue::Bool(v); }
    static bool From(const ObjectGraph&, const GraphValue& v) { return v.AsBool(); }
};
template <>
struct Kind<StringSetting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::StringSetting";
    static GraphType Type(ObjectGraph& g) { return g.StringType(); }
    static GraphValue Value(ObjectGraph& g, const std::string& v)
    {
        return GraphValue::Object(g.AddString(v));
    }
    static std::string From(const ObjectGraph& g, const GraphValue& v)
    {
        // The kind is tested first because only an object value has an object to look up. A null
        // value fails here too, which is why ReadArray tests a key for null before it calls this
        // function.
        if (v.GetKind() != Platform::GraphValueKind::Object ||
            g.GetObject(v.GetObject()).kind != Platform::GraphObjectKind::String)
        {
            throw std::invalid_argument("the value is not a string");
        }
        return std::string(g.GetString(v.GetObject()));
    }
};
// Vectors and colours stay native values in the graph; the surrogate selector passed by Write and
// Read handles their form in the file.
template <>
struct Kind<Vector3Setting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::Vector3Setting";
    static GraphType Type(ObjectGraph&) { return GraphType::Native(Platform::NativeType::Vector3); }
    static GraphValue Value(ObjectGraph&, const Platform::Vec3& v) { return GraphValue::Vector3(v); }
    static Platform::Vec3 From(const ObjectGraph&, const GraphValue& v) { return v.AsVector3(); }
};
template <>
struct Kind<Vector2Setting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::Vector2Setting";
    static GraphType Type(ObjectGraph&) { return GraphType::Native(Platform::NativeType::Vector2); }
    static GraphValue Value(ObjectGraph&, const Platform::Vec2& v) { return GraphValue::Vector2(v); }
    static Platform::Vec2 From(const ObjectGraph&, const GraphValue& v) { return v.AsVector2(); }
};
template <>
struct Kind<ColorSetting>
{
    static constexpr const char* kClass = "Corvane::CorvaneSettings::ColorSetting";
    static GraphType Type(ObjectGraph&) { return GraphType::Native(Platform::NativeType::Colour); }
    static GraphValue Value(ObjectGraph&, const Platform::Colour& v) { return GraphValue::Colour(v); }
    static Platform::Colour From(const ObjectGraph&, const GraphValue& v) { return v.AsColour(); }
};

constexpr const char* kRootClass = "Corvane::CorvaneSettings::SettingValues";

// Calls f once per array with the setting type, the member's name and a pointer to the member.
// ToGraph and FromGraph number the members by this order, so m_IntSettings is 0 and
// m_ColourSettings is 6, and moving a row changes the file layout. SettingValues::Describe has to
// list the same order, because the allow list takes its members from there. QuaternionSetting has
// no row, so quaternions are not part of the file.
template <class F>
void ForEachArray(F&& f)
{
    f.template operator()<IntSetting>("m_IntSettings", &SettingValues::m_IntSettings);
    f.template operator()<FloatSetting>("m_FloatSettings", &SettingValues::m_FloatSettings);
    f.template operator()<BoolSetting>("m_BoolSettings", &SettingValues::m_BoolSettings);
    f.template operator()<StringSetting>("m_StringSettings", &SettingValues::m_StringSettings);
    f.template operator()<Vector3Setting>("m_Vector3Settings", &SettingValues::m_Vector3Settings);
    f.template operator()<Vector2Setting>("m_Vector2Settings", &SettingValues::m_Vector2Settings);
    // The member name is spelled Colour and the class name Color. Both strings go into the file,
    // so making them agree would change its format.
    f.template operator()<ColorSetting>("m_ColourSettings", &SettingValues::m_ColourSettings);
}

// Turns one member of the root into an array of S. Null gives an absent array. Otherwise the
// elements are built in a local vector that replaces out only at the end, so a failure part way
// leaves out as it was.
template <class S>
void ReadArray(const ObjectGraph& graph, const GraphValue& member, const char* name, SettingArray<S>& out)
{
    if (member.IsNull())
    {
        out.reset();
        return;
    }
    // Always throws, so the code after a check can rely on the check having passed. The message
    // names the place, for example
    // Corvane::CorvaneSettings::SettingValues.m_IntSettings[3].m_Value.
    const auto fail = [&](const std::string& where, const std::string& what)
    { throw std::invalid_argument(std::string(kRootClass) + "." + name + where + ": " + what); };
    if (member.GetKind() != Platform::GraphValueKind::Object ||
        graph.GetObject(member.GetObject()).kind != Platform::GraphObjectKind::Array)
    {
        fail("", "expected an array of " + std::string(Kind<S>::kClass));
    }
    const std::uint32_t array = member.GetObject();
    const std::uint32_t count = graph.GetObject(array).count;
    auto settings = std::make_shared<std::vector<S>>();
    settings->resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto where = [i](const char* part) { return "[" + std::to_string(i) + "]" + part; };
        const GraphValue& element = graph.GetValue(array, i);
        // The object test comes first, as ClassName needs an object. Absence is allowed for a
        // whole array or a key, but a null element is refused.
        if (element.GetKind() != Platform::GraphValueKind::Object ||
            graph.ClassName(element.GetObject()) != Kind<S>::kClass)
        {
            fail(where(""), "expected a " + std::string(Kind<S>::kClass) +
                                (element.IsNull() ? ", found null" : ", found another value"));
        }
        // The allow list fixed the members: m_Key, then m_Value.
        const GraphValue& key = graph.GetValue(element.GetObject(), 0);
        S& setting = (*settings)[i];
        if (!key.IsNull())
        {
            // From knows only what is wrong, not where; the catch throws again with the element
            // and member added.
            try
            {
                setting.m_Key = Kind<StringSetting>::From(graph, key);
            }
            catch (const std::invalid_argument& e)
            {
                fail(where(".m_Key"), e.what());
            }
        }
        try
        {
            setting.m_Value = Kind<S>::From(graph, graph.GetValue(element.GetObject(), 1));
        }
        catch (const std::invalid_argument& e)
        {
            fail(where(".m_Value"), e.what());
        }
    }
    out = std::move(settings);
}

// Numbers compare by their bits, so that a NaN read back equals the NaN written.
template <class T>
bool SameValue(const T& a, const T& b)
{
    // Bit comparison also tells 0.0f from -0.0f. Strings are not trivially copyable, so they take
    // the other branch and compare by content.
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    else
    {
        return a == b;
    }
}

template <class S>
bool SameArray(const SettingArray<S>& a, const SettingArray<S>& b)
{
    // Absent matches only absent: an absent array and an empty one differ, as they do in the file,
    // where one is null and the other an array of no elements.
    if (!a || !b)
    {
        return !a && !b;
    }
    if (a->size() != b->size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a->size(); ++i)
    {
        // Order counts, and so do duplicates. Comparing the optional keys makes an absent key
        // differ from an empty one.
        if ((*a)[i].m_Key != (*b)[i].m_Key || !SameValue((*a)[i].m_Value, (*b)[i].m_Value))
        {
            return false;
        }
    }
    return true;
}

// The order m_Key, m_Value matters: GetAllowedClasses builds each member list from these fields,
// and ReadArray reads the key at index 0 and the value at 1.
template <class S>
void DescribeSetting(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<S>(Kind<S>::kClass);
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_Value);
}
} // namespace

// --- Descriptions ----------------------------------------------------------------------------------

void IntSetting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<IntSetting>(registry);
}
void FloatSetting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<FloatSetting>(registry);
}
void BoolSetting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<BoolSetting>(registry);
}
void StringSetting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<StringSetting>(registry);
}
void Vector3Setting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<Vector3Setting>(registry);
}
void Vector2Setting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<Vector2Setting>(registry);
}
void ColorSetting::Describe(Platform::TypeRegistry& registry)
{
    DescribeSetting<ColorSetting>(registry);
}
void QuaternionSetting::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<QuaternionSetting>("Corvane::CorvaneSettings::QuaternionSetting");
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_Value);
}

void SettingValues::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<SettingValues>(kRootClass);
    REFLECT_FIELD(type, m_IntSettings);
    REFLECT_FIELD(type, m_FloatSettings);
    REFLECT_FIELD(type, m_BoolSettings);
    REFLECT_FIELD(type, m_StringSettings);
    REFLECT_FIELD(type, m_Vector3Settings);
    REFLECT_FIELD(type, m_Vector2Settings);
    REFLECT_FIELD(type, m_ColourSettings);
}

// --- Array operations ------------------------------------------------------------------------------

SettingArray<IntSetting> IntSetting::AddSetting(const SettingArray<IntSetting>& currentArray,
                                                std::string_view settingKey, std::int32_t newValue)
{
    // A key already present is overwritten in the shared array itself, so all its owners see the
    // change: adding a=5 to a=1, b=2, a=3 gives a=5, b=2, a=5 in the same array. Adding c=4
    // instead returns a new array of four and leaves the old one at three.
    return detail::Add(currentArray, settingKey, newValue);
}
SettingArray<IntSetting> IntSetting::RemoveLastSetting(const SettingArray<IntSetting>& currentArray)
{
    // The result is a copy without the last element, so one element gives an empty array, not an
    // absent one. An absent array stays absent, and an empty one throws std::out_of_range.
    return detail::RemoveLast(currentArray);
}
SettingArray<FloatSetting> FloatSetting::AddSetting(const SettingArray<FloatSetting>& currentArray,
                                                    std::string_view settingKey, float newValue)
{
    return detail::Add(currentArray, settingKey, newValue);
}
SettingArray<FloatSetting> FloatSetting::RemoveLastSetting(const SettingArray<FloatSetting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}
SettingArray<BoolSetting> BoolSetting::AddSetting(const SettingArray<BoolSetting>& currentArray,
                                                  std::string_view settingKey, bool newValue)
{
    return detail::Add(currentArray, settingKey, newValue);
}
SettingArray<BoolSetting> BoolSetting::RemoveLastSetting(const SettingArray<BoolSetting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}
SettingArray<StringSetting> StringSetting::AddSetting(const SettingArray<StringSetting>& currentArray,
                                                      std::string_view settingKey,
                                                      const std::string& newValue)
{
    return detail::Add(currentArray, settingKey, newValue);
}
SettingArray<StringSetting> StringSetting::RemoveLastSetting(const SettingArray<StringSetting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}
SettingArray<Vector2Setting> Vector2Setting::AddSetting(const SettingArray<Vector2Setting>& currentArray,
                                                        std::string_view settingKey, float x, float y)
{
    return detail::Add(currentArray, settingKey, Platform::Vec2(x, y));
}
SettingArray<Vector2Setting>
Vector2Setting::RemoveLastSetting(const SettingArray<Vector2Setting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}
SettingArray<ColorSetting> ColorSetting::AddSetting(const SettingArray<ColorSetting>& currentArray,
                                                    std::string_view settingKey, float r, float g, float b,
                                                    float a)
{
    return detail::Add(currentArray, settingKey, Platform::Colour{r, g, b, a});
}
SettingArray<ColorSetting> ColorSetting::RemoveLastSetting(const SettingArray<ColorSetting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}
SettingArray<QuaternionSetting>
QuaternionSetting::AddSetting(const SettingArray<QuaternionSetting>& currentArray,
                              std::string_view settingKey, float x, float y, float z, float w)
{
    // The constructor takes w first, while this function takes it last. All four are floats, so
    // the compiler would not notice a wrong order.
    return detail::Add(currentArray, settingKey, Platform::Quat(w, x, y, z));
}
SettingArray<QuaternionSetting>
QuaternionSetting::RemoveLastSetting(const SettingArray<QuaternionSetting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}

bool Vector3Setting::TryGetSetting(const SettingArray<Vector3Setting>& arrayToSearch,
                                   std::string_view settingName, Platform::Vec3& settingValue) const
{
    return detail::TryGet(arrayToSearch, settingName, settingValue);
}
Platform::Vec3 Vector3Setting::GetSetting(const SettingArray<Vector3Setting>& arrayToSearch,
                                          std::string_view settingName, const Platform::Vec3& defaultValue)
{
    Platform::Vec3 value = defaultValue;
    // TryGet leaves value alone when nothing matches, so the default set above survives and the
    // result can be ignored.
    detail::TryGet(arrayToSearch, settingName, value);
    return value;
}
bool Vector3Setting::CheckHasSetting(const SettingArray<Vector3Setting>& arrayToSearch,
                                     std::string_view settingName)
{
    return detail::HasAny(arrayToSearch, settingName);
}
SettingArray<Vector3Setting> Vector3Setting::AddSetting(const SettingArray<Vector3Setting>& currentArray,
                                                        std::string_view settingKey, float x, float y,
                                                        float z)
{
    return detail::Add(currentArray, settingKey, Platform::Vec3(x, y, z));
}
SettingArray<Vector3Setting>
Vector3Setting::RemoveLastSetting(const SettingArray<Vector3Setting>& currentArray)
{
    return detail::RemoveLast(currentArray);
}

bool SameSettings(const SettingValues& a, const SettingValues& b)
{
    bool same = true;
    ForEachArray([&]<class S>(const char*, SettingArray<S> SettingValues::*field)
                 { same = same && SameArray(a.*field, b.*field); });
    return same;
}

// --- The file --------------------------------------------------------------------------------------

const Platform::GraphAllowList& Settings::GetAllowedClasses()
{
    // The classes and their members as the framework describes them.
    static const Platform::GraphAllowList allowed = []
    {
        // Runs once, on the first call; C++ makes other threads wait for this initialisation.
        // Later calls return the same list.
        Platform::GraphAllowList list;
        Platform::TypeRegistry& registry = Platform::TypeRegistry::Get();
        // Described here too (a description is made once), for programs that read settings files
        // before registering every type.
        ForEachArray([&]<class S>(const char*, SettingArray<S> SettingValues::*) { S::Describe(registry); });
        SettingValues::Describe(registry);
        const auto add = [&](const Platform::TypeInfo* type)
        {
            std::vector<std::string> members;
            for (const Platform::FieldInfo* field : type->GetAllFields())
            {
                members.push_back(field->GetName());
            }
            list.Allow(type->GetName(), std::move(members));
        };
        // The Describe calls above must come first, because add needs the types that Find looks
        // up.
        add(registry.Find<SettingValues>());
        ForEachArray([&]<class S>(const char*, SettingArray<S> SettingValues::*)
                     { add(registry.Find<S>()); });
        list.Allow(CorvaneSerialization::CorvaneSerializationSurrogates::SharedSelector());
        return list;
    }();
    return allowed;
}

// Works in two passes over the arrays. The first collects the root's member names and types, since
// the layout has to be complete before the root object is made; the second fills the arrays and
// hangs them on the root.
ObjectGraph Settings::ToGraph(const SettingValues& settings)
{
    ObjectGraph graph;
    std::vector<std::pair<std::string_view, GraphType>> members;
    ForEachArray(
        [&]<class S>(const char* name, SettingArray<S> SettingValues::*)
        { members.emplace_back(name, graph.ClassType(std::string(Kind<S>::kClass) + "[]", kLibrary)); });
    const std::uint32_t root = graph.AddClass(graph.AddLayout(kRootClass, kLibrary, members));
    graph.SetRoot(root);
    std::uint32_t member = 0;
    ForEachArray(
        [&]<class S>(const char*, SettingArray<S> SettingValues::*field)
        {
            const SettingArray<S>& array = settings.*field;
            // The index advances before the test for an absent array, so each array keeps its own
            // place: without integers, floats still go to member 1. The skipped member stays
            // unset, which stands for null.
            const std::uint32_t index = member++;
            if (!array)
            {
                return;
            }
            const std::uint32_t layout =
                graph.AddLayout(Kind<S>::kClass, kLibrary,
                                {{"m_Key", graph.StringType()}, {"m_Value", Kind<S>::Type(graph)}});
            const std::uint32_t elements = graph.AddArray(graph.ClassType(Kind<S>::kClass, kLibrary),
                                                          static_cast<std::uint32_t>(array->size()));
            for (std::uint32_t i = 0; i < array->size(); ++i)
            {
                const S& setting = (*array)[i];
                const std::uint32_t object = graph.AddClass(layout);
                // Without a key, member 0 is left unset and is read back as an absent key, so
                // absent and empty keys stay distinct.
                if (setting.m_Key)
                {
                    graph.SetMember(object, 0, GraphValue::Object(graph.AddString(*setting.m_Key)));
                }
                graph.SetMember(object, 1, Kind<S>::Value(graph, setting.m_Value));
                graph.SetElement(elements, i, GraphValue::Object(object));
            }
            graph.SetMember(root, index, GraphValue::Object(elements));
        });
    return graph;
}

SettingValues Settings::FromGraph(const ObjectGraph& graph)
{
    // An empty graph is caught first, as it has no root to ask for a class name.
    if (graph.GetObjectCount() == 0 || graph.ClassName(graph.GetRoot()) != kRootClass)
    {
        throw std::invalid_argument(std::string("the root of the graph is not a ") + kRootClass);
    }
    SettingValues settings;
    std::uint32_t member = 0;
    // Members are taken by position; the name serves only the error messages. The graph must
    // therefore have the root layout that ToGraph makes, which for files the allow list fixes.
    ForEachArray([&]<class S>(const char* name, SettingArray<S> SettingValues::*field)
                 { ReadArray(graph, graph.GetValue(graph.GetRoot(), member++), name, settings.*field); });
    return settings;
}

std::string Settings::Write(const SettingValues& settings)
{
    // Write and Read must pass the same selector, or the vectors and colours written could not be
    // turned back into native values.
    return Platform::WriteObjectGraph(
        ToGraph(settings), &CorvaneSerialization::CorvaneSerializationSurrogates::SharedSelector());
}

SettingValues Settings::Read(std::string bytes)
{
    const ObjectGraph graph =
        Platform::ReadObjectGraph(std::move(bytes), GetAllowedClasses(),
                                  &CorvaneSerialization::CorvaneSerializationSurrogates::SharedSelector());
    return FromGraph(graph);
}

std::string Settings::GetFilePath(const std::string& folderPath, const std::string& fileName)
{
    return Platform::Files::GetPersistentDataPath() + "/" + folderPath + "/" + fileName;
}

void Settings::SaveSettings(const std::string& folderPath, const std::string& fileName,
                            const SettingValues& settingsToSave)
{
    // The folder must exist before the file can be written. Write runs before WriteAllTextAtomic
    // is entered, so settings that cannot be written throw while the old file is still untouched.
    Platform::Files::CreateFolder(Platform::Files::GetPersistentDataPath() + "/" + folderPath + "/");
    Platform::Files::WriteAllTextAtomic(GetFilePath(folderPath, fileName), Write(settingsToSave));
}

SettingValues Settings::LoadSettings(const std::string& folderPath, const std::string& fileName)
{
    const std::string path = GetFilePath(folderPath, fileName);
    // A missing file is not an error: all seven arrays come back absent, which is not the same as
    // empty.
    if (!Platform::Files::Exists(path))
    {
        return SettingValues();
    }
    // Reading sits outside the try block, so file system errors pass on unchanged; only an error
    // in the content gets the path added.
    std::string bytes = Platform::Files::ReadAllText(path);
    try
    {
        return Read(std::move(bytes));
    }
    catch (const std::invalid_argument& e)
    {
        throw std::invalid_argument("the typed settings file \"" + path + "\" cannot be read: " + e.what());
    }
}

} // namespace Corvane::CorvaneSettings
