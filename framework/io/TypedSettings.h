#pragma once
// The typed settings store: named values of eight kinds in plain arrays of key/value settings,
// lookups over such arrays, growing and shrinking them, and a file of its own holding a bundle of
// seven such arrays as one object graph (platform/graph) written with the framework's surrogates.
//
// Arrays are shared and may be absent (null). AddSetting and RemoveLastSetting leave the caller's
// array as it is and return a new one, except that AddSetting of a key the array holds already
// overwrites the value of every element of that key and returns the very same array. Callers
// always store the array returned. Elements are held by value: a new array holds copies.
//
// The file: the root is a SettingValues record with its seven members in order, an absent array
// as a null member; each array is a single-dimension array of class records of its element's
// class with the members "m_Key" (string or null) and "m_Value" (Int32, Single, Boolean, string,
// or a vector or colour record of the surrogates: "x","y","z" / "x","y" / "r","g","b","a").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/graph/GraphFormat.h"

namespace Platform
{
class TypeRegistry;
}

namespace Corvane::CorvaneSettings
{

// An array of settings that may be absent (null).
template <class S>
using SettingArray = std::shared_ptr<std::vector<S>>;

namespace detail
{
template <class T>
T Zero()
{
    return T{};
}
template <>
inline Platform::Quat Zero<Platform::Quat>()
{
    return Platform::Quat(0.0f, 0.0f, 0.0f, 0.0f);
}
template <>
inline Platform::Colour Zero<Platform::Colour>()
{
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// Keys compare by exact, case-sensitive equality; an absent key matches no name.
template <class S>
bool Matches(const S& setting, std::string_view name)
{
    return setting.m_Key && *setting.m_Key == name;
}

template <class S, class T>
bool TryGet(const SettingArray<S>& arrayToSearch, std::string_view settingName, T& settingValue)
{
    if (!arrayToSearch)
    {
        return false;
    }
    bool found = false;
    for (const S& setting : *arrayToSearch)
    {
        if (Matches(setting, settingName))
        {
            settingValue = setting.m_Value;
            found = true;
        }
    }
    return found;
}

template <class S>
bool HasAny(const SettingArray<S>& arrayToSearch, std::string_view settingName)
{
    if (!arrayToSearch)
    {
        return false;
    }
    bool found = false;
    for (const S& setting : *arrayToSearch)
    {
        found = found || Matches(setting, settingName);
    }
    return found;
}

template <class S, class T>
SettingArray<S> Add(const SettingArray<S>& currentArray, std::string_view settingKey, const T& newValue)
{
    S added;
    added.m_Key = std::string(settingKey);
    added.m_Value = newValue;
    if (!currentArray)
    {
        return std::make_shared<std::vector<S>>(1, std::move(added));
    }
    bool matched = false;
    for (S& setting : *currentArray)
    {
        if (Matches(setting, settingKey))
        {
            setting.m_Value = newValue;
            matched = true;
        }
    }
    if (matched)
    {
        return currentArray;
    }
    auto grown = std::make_shared<std::vector<S>>();
    grown->reserve(currentArray->size() + 1);
    grown->assign(currentArray->begin(), currentArray->end());
    grown->push_back(std::move(added));
    return grown;
}

// Throws std::out_of_range for an empty array: it has no last element.
template <class S>
SettingArray<S> RemoveLast(const SettingArray<S>& currentArray)
{
    if (!currentArray)
    {
        return nullptr;
    }
    if (currentArray->empty())
    {
        throw std::out_of_range("RemoveLastSetting: the array is empty; there is no last setting to remove");
    }
    return std::make_shared<std::vector<S>>(currentArray->begin(), currentArray->end() - 1);
}
} // namespace detail

// --- Settings ------------------------------------------------------------------------------------

template <class T>
class Setting
{
public:
    std::optional<std::string> m_Key; // absent in a new setting
    T m_Value = detail::Zero<T>();

    // Writes the value of each element whose key is `settingName` into `settingValue` (so the last
    // match wins); true when there was one. False for an absent or empty array, and `settingValue`
    // is then untouched. This setting itself is not consulted.
    template <class S>
    bool TryGetSetting(const SettingArray<S>& arrayToSearch, std::string_view settingName,
                       T& settingValue) const
    {
        return detail::TryGet(arrayToSearch, settingName, settingValue);
    }
    // The value of the last match; `defaultValue` when there is none or the array is absent.
    template <class S>
    static T GetSetting(const SettingArray<S>& arrayToSearch, std::string_view settingName,
                        const T& defaultValue)
    {
        T value = defaultValue;
        detail::TryGet(arrayToSearch, settingName, value);
        return value;
    }
    template <class S>
    static bool CheckHasSetting(const SettingArray<S>& arrayToSearch, std::string_view settingName)
    {
        return detail::HasAny(arrayToSearch, settingName);
    }
};

class IntSetting : public Setting<std::int32_t>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<IntSetting> AddSetting(const SettingArray<IntSetting>& currentArray,
                                               std::string_view settingKey, std::int32_t newValue);
    static SettingArray<IntSetting> RemoveLastSetting(const SettingArray<IntSetting>& currentArray);
};

class FloatSetting : public Setting<float>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<FloatSetting> AddSetting(const SettingArray<FloatSetting>& currentArray,
                                                 std::string_view settingKey, float newValue);
    static SettingArray<FloatSetting> RemoveLastSetting(const SettingArray<FloatSetting>& currentArray);
};

class BoolSetting : public Setting<bool>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<BoolSetting> AddSetting(const SettingArray<BoolSetting>& currentArray,
                                                std::string_view settingKey, bool newValue);
    static SettingArray<BoolSetting> RemoveLastSetting(const SettingArray<BoolSetting>& currentArray);
};

class StringSetting : public Setting<std::string>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<StringSetting> AddSetting(const SettingArray<StringSetting>& currentArray,
                                                  std::string_view settingKey, const std::string& newValue);
    static SettingArray<StringSetting> RemoveLastSetting(const SettingArray<StringSetting>& currentArray);
};

class Vector2Setting : public Setting<Platform::Vec2>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<Vector2Setting> AddSetting(const SettingArray<Vector2Setting>& currentArray,
                                                   std::string_view settingKey, float x, float y);
    static SettingArray<Vector2Setting> RemoveLastSetting(const SettingArray<Vector2Setting>& currentArray);
};

class ColorSetting : public Setting<Platform::Colour>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<ColorSetting> AddSetting(const SettingArray<ColorSetting>& currentArray,
                                                 std::string_view settingKey, float r, float g, float b,
                                                 float a);
    static SettingArray<ColorSetting> RemoveLastSetting(const SettingArray<ColorSetting>& currentArray);
};

class QuaternionSetting : public Setting<Platform::Quat>
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    static SettingArray<QuaternionSetting> AddSetting(const SettingArray<QuaternionSetting>& currentArray,
                                                      std::string_view settingKey, float x, float y, float z,
                                                      float w);
    static SettingArray<QuaternionSetting>
    RemoveLastSetting(const SettingArray<QuaternionSetting>& currentArray);
};

// Declares its own key, value and lookups (the same as those of Setting<T>).
class Vector3Setting
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::optional<std::string> m_Key;
    Platform::Vec3 m_Value{0.0f, 0.0f, 0.0f};

    bool TryGetSetting(const SettingArray<Vector3Setting>& arrayToSearch, std::string_view settingName,
                       Platform::Vec3& settingValue) const;
    static Platform::Vec3 GetSetting(const SettingArray<Vector3Setting>& arrayToSearch,
                                     std::string_view settingName, const Platform::Vec3& defaultValue);
    static bool CheckHasSetting(const SettingArray<Vector3Setting>& arrayToSearch,
                                std::string_view settingName);
    static SettingArray<Vector3Setting> AddSetting(const SettingArray<Vector3Setting>& currentArray,
                                                   std::string_view settingKey, float x, float y, float z);
    static SettingArray<Vector3Setting> RemoveLastSetting(const SettingArray<Vector3Setting>& currentArray);
};

// A plain result record; nothing in the framework fills it.
template <class T>
class SettingResult
{
public:
    T m_ResultValue = detail::Zero<T>();
    bool m_IsValidResult = false;
};

// The bundle that a typed settings file holds; every array absent by default.
class SettingValues
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    SettingArray<IntSetting> m_IntSettings;
    SettingArray<FloatSetting> m_FloatSettings;
    SettingArray<BoolSetting> m_BoolSettings;
    SettingArray<StringSetting> m_StringSettings;
    SettingArray<Vector3Setting> m_Vector3Settings;
    SettingArray<Vector2Setting> m_Vector2Settings;
    SettingArray<ColorSetting> m_ColourSettings;
};

// Same arrays (both absent, or holding equal keys and values in order; numbers by their bits).
bool SameSettings(const SettingValues& a, const SettingValues& b);

// --- The file ------------------------------------------------------------------------------------

class Settings
{
public:
    // Writes the typed settings file <persistent data folder>/<folderPath>/<fileName>, creating the
    // folders. The new content goes to a temporary file that then replaces the old one, so a
    // failed save leaves the old file as it was. Throws on a file system error, and
    // std::invalid_argument for a value the file cannot hold (a key that is not UTF-8).
    static void SaveSettings(const std::string& folderPath, const std::string& fileName,
                             const SettingValues& settingsToSave);
    // Reads that file; the default record (every array absent) when there is none. Throws
    // std::invalid_argument naming the file when it is not a typed settings file.
    static SettingValues LoadSettings(const std::string& folderPath, const std::string& fileName);
    static std::string GetFilePath(const std::string& folderPath, const std::string& fileName);

    // The file's bytes, and back (std::invalid_argument saying what is wrong and where).
    static std::string Write(const SettingValues& settings);
    static SettingValues Read(std::string bytes);

    // The settings as an object graph (vectors and colours as native values), and back.
    static Platform::ObjectGraph ToGraph(const SettingValues& settings);
    static SettingValues FromGraph(const Platform::ObjectGraph& graph);
    // The classes a typed settings file may hold (the framework's declared types): the bundle,
    // the typed settings and the surrogates' records.
    static const Platform::GraphAllowList& GetAllowedClasses();
};

} // namespace Corvane::CorvaneSettings
