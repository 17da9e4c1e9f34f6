/*
 * Keeps named bool, float, int and string settings in two in-memory lists and mirrors the
 * persistent one in a JSON file. On creation the controller registers itself, then fills the
 * persistent list from the file or the defaults; the static operations reach it through that
 * registration, so they need a created controller. A persistent update is checked, applied in
 * memory and then saved as a whole list, in that order; a transient one stays in memory. The
 * format functions report content they refuse as std::invalid_argument. A failed read sets a flag
 * that bars SaveFile until a later load reads the file or ClearSaveData deletes it.
 */
#include "framework/io/SaveController.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "framework/debug/DebugManager.h"
#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/core/Utf16.h"
#include "platform/io/Files.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/JsonText.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

namespace
{
using Platform::Json;

constexpr const char* kLoadFailed = "SaveController: Save file exists, but failed to load from file!";

// The float spelled with the fewest digits that read back as the same float.
Json FloatJson(float value, const std::string& name)
{
    // JSON has no spelling for NaN or infinity, so they are refused here, where the setting's name
    // is still known for the message.
    if (!std::isfinite(value))
    {
        throw std::invalid_argument("the save file cannot hold the value of the float setting \"" + name +
                                    "\": it is not a finite number");
    }
    // Widening the float directly would put its binary error in the file: 0.1f becomes
    // 0.10000000149011612. Going through the short text gives the double 0.1, and Read's cast to
    // float brings back exactly 0.1f.
    return Json(std::stod(Platform::FloatText(value)));
}

// The callback gets the whole record rather than just its value, because the float case also needs
// the setting name for its error message.
template <class Record, class Fill>
Json Records(const std::vector<Record>& records, Fill value)
{
    // Starting from an explicit array makes an empty list come out as [], which ReadRecords
    // accepts; it would reject a null member.
    Json array = Json::array();
    for (const Record& record : records)
    {
        Json entry = Json::object();
        entry["m_SettingName"] = record.m_SettingName;
        entry["m_Value"] = value(record);
        array.push_back(std::move(entry));
    }
    return array;
}

// Being noreturn, this ends the check that calls it: the code after a failed test runs only for
// values that passed, so the callers need no else or return.
[[noreturn]] void Bad(const std::string& where, const std::string& what)
{
    throw std::invalid_argument(where + ": " + what);
}

// Refuses, before anything changes, a persistent update that the file could not hold: once in
// the list, such a value would make every later save fail.
void RequireStorable(std::string_view settingName, const std::string* text = nullptr)
{
    if (!Platform::IsValidUtf8(settingName))
    {
        throw std::invalid_argument("the save file cannot hold a setting whose name is not valid UTF-8");
    }
    if (text && !Platform::IsValidUtf8(*text))
    {
        throw std::invalid_argument("the save file cannot hold the value of the string setting \"" +
                                    std::string(settingName) + "\": it is not valid UTF-8");
    }
}

// Appends one record to `out` for each entry of the named array, in file order. The first
// malformed entry throws and abandons the whole read. The callback checks and converts m_Value,
// the one part that differs between the four setting types.
template <class Record, class ReadValue>
void ReadRecords(const Json& document, const char* member, std::vector<Record>& out, ReadValue readValue)
{
    if (!document.contains(member))
    {
        return;
    }
    const Json& array = document[member];
    // A member that is present but null is an error here, unlike a missing one, which leaves `out`
    // as it was.
    if (!array.is_array())
    {
        Bad(member, "expected an array");
    }
    for (std::size_t i = 0; i < array.size(); ++i)
    {
        // Names the entry in error messages with a zero-based index: the third int record is
        // "m_IntSettings[2]".
        const std::string where = std::string(member) + "[" + std::to_string(i) + "]";
        const Json& entry = array[i];
        if (!entry.is_object())
        {
            Bad(where, "expected a record {\"m_SettingName\": ..., \"m_Value\": ...}");
        }
        Record record;
        if (entry.contains("m_SettingName"))
        {
            if (!entry["m_SettingName"].is_string())
            {
                Bad(where, "m_SettingName is not a string");
            }
            record.m_SettingName = entry["m_SettingName"].get<std::string>();
        }
        // A record without m_Value is still accepted and keeps whatever value a newly constructed
        // Record has; the same goes for a missing name.
        if (entry.contains("m_Value"))
        {
            readValue(entry["m_Value"], record, where);
        }
        // Names are not compared, so duplicates all stay, in file order. That order matters, since
        // a lookup answers with the last record of a name.
        out.push_back(std::move(record));
    }
}
} // namespace

// --- Save file format ------------------------------------------------------------------------

std::string SaveFileFormat::Write(const SettingsList& list)
{
    Json document = Json::object();
    document["m_BoolSettings"] =
        Records(list.m_BoolSettings, [](const BoolSetting& r) { return Json(r.m_Value); });
    document["m_FloatSettings"] = Records(list.m_FloatSettings, [](const FloatSetting& r)
                                          { return FloatJson(r.m_Value, r.m_SettingName); });
    document["m_IntSettings"] =
        Records(list.m_IntSettings, [](const IntSetting& r) { return Json(r.m_Value); });
    document["m_StringSettings"] =
        Records(list.m_StringSettings, [](const StringSetting& r) { return Json(r.m_Value); });
    // Translates the writer's own exception type, so that callers of Write have only
    // std::invalid_argument to handle for unstorable content.
    try
    {
        return Platform::WriteJsonText(document);
    }
    catch (const Platform::JsonWriteError& e)
    {
        throw std::invalid_argument(std::string("the save file cannot hold a setting: ") + e.what());
    }
}

SettingsList SaveFileFormat::Read(std::string_view text)
{
    // Drops a UTF-8 byte order mark, which some text editors put in front, before the parser sees
    // the text. Text shorter than three bytes simply fails the comparison.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        text.remove_prefix(3);
    }
    // Text of nothing but JSON whitespace counts as empty too and gets this clearer message
    // instead of a parse error.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    {
        throw std::invalid_argument("the save file is empty");
    }
    Json document;
    try
    {
        document = Platform::ParseJsonText(text);
    }
    catch (const Platform::JsonTextError& e)
    {
        throw std::invalid_argument(e.what());
    }
    if (!document.is_object())
    {
        Bad("/", "expected an object of four setting arrays");
    }
    // Filled locally and returned only when all four arrays have been read, so a bad record in the
    // last one never leaves a caller with half a list.
    SettingsList list;
    ReadRecords(document, "m_BoolSettings", list.m_BoolSettings,
                [](const Json& v, BoolSetting& r, const std::string& where)
                {
                    if (!v.is_boolean())
                    {
                        Bad(where, "m_Value is not true or false");
                    }
                    r.m_Value = v.get<bool>();
                });
    ReadRecords(document, "m_FloatSettings", list.m_FloatSettings,
                [](const Json& v, FloatSetting& r, const std::string& where)
                {
                    // Anything that is not a number is turned into NaN, so the single finiteness
                    // test below rejects it as well. Whole numbers such as 3 are accepted.
                    const float f = v.is_number() ? static_cast<float>(v.get<double>()) : std::nanf("");
                    if (!std::isfinite(f))
                    {
                        Bad(where, "m_Value is not a single-precision number");
                    }
                    r.m_Value = f;
                });
    ReadRecords(document, "m_IntSettings", list.m_IntSettings,
                [](const Json& v, IntSetting& r, const std::string& where)
                {
                    // Unsigned values are compared as uint64 first: 18446744073709551615 read as
                    // int64 would turn into -1 and pass the range test. Numbers held as floating
                    // point are refused, not rounded.
                    const bool fits = v.is_number_integer() &&
                                      (v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                                                              : v.get<std::int64_t>() >= INT32_MIN &&
                                                                    v.get<std::int64_t>() <= INT32_MAX);
                    if (!fits)
                    {
                        Bad(where, "m_Value is not a 32-bit integer");
                    }
                    r.m_Value = v.get<std::int32_t>();
                });
    ReadRecords(document, "m_StringSettings", list.m_StringSettings,
                [](const Json& v, StringSetting& r, const std::string& where)
                {
                    if (!v.is_string())
                    {
                        Bad(where, "m_Value is not a string");
                    }
                    r.m_Value = v.get<std::string>();
                });
    return list;
}

// --- Controller ------------------------------------------------------------------------------

void SaveController::OnCreate()
{
    // Registration comes first and replaces any earlier controller, so the static operations act
    // on this one from here on.
    s_SaveController = this;
    if (Platform::Files::Exists(GetFilePath()))
    {
        LoadFile();
    }
    else
    {
        // With no file yet, the defaults live in memory only; the first persistent update creates
        // the file.
        m_CurrentSettingsList = Defaults();
    }
    m_TransientSettingsList = SettingsList();
}

// Builds a separate list for each call, empty when no default settings object is assigned, so
// updates to the current list do not alter the authored defaults.
SettingsList SaveController::Defaults() const
{
    return m_DefaultSettings ? SettingsList(m_DefaultSettings->m_Settings) : SettingsList();
}

std::string SaveController::GetFilePath() const
{
    return Platform::Files::GetPersistentDataPath() + "/" + m_SaveFile;
}

void SaveController::LoadFile()
{
    std::string text;
    try
    {
        text = Platform::Files::ReadAllText(GetFilePath());
    }
    catch (const std::exception& e)
    {
        // The file is there but its bytes could not be had (permissions, an I/O error): it may
        // hold the user's data, so it is not taken for corrupt and is never overwritten.
        Platform::Log::Error(std::string("SaveController: Save file exists, but could not be read: ") +
                             e.what());
        m_CurrentSettingsList = Defaults();
        m_FileUnreadable = true;
        return;
    }
    // Cleared once the bytes are in hand, before parsing. Content that was read but does not parse
    // therefore yields the defaults without protection, and the next save replaces it.
    m_FileUnreadable = false;
    try
    {
        // The assignment happens only if Read returns, so the current list holds either the full
        // file content or, through the handler, the full defaults.
        m_CurrentSettingsList = SaveFileFormat::Read(text);
    }
    catch (const std::exception&)
    {
        DebugManager::TerseLogError(kLoadFailed);
        // The tiered wrappers are off; the platform log gets the line so that it is seen.
        Platform::Log::Error(kLoadFailed);
        m_CurrentSettingsList = Defaults();
    }
}

void SaveController::SaveFile()
{
    // After a failed read the list holds defaults, not the user's settings; writing it would wipe
    // out a file that may still be intact.
    if (m_FileUnreadable)
    {
        throw std::runtime_error("the save file \"" + GetFilePath() +
                                 "\" could not be read when it was loaded; it is left as it is");
    }
    // The text is built completely before the file function is entered, so a value that Write
    // refuses leaves the existing file untouched.
    Platform::Files::WriteAllTextAtomic(GetFilePath(), SaveFileFormat::Write(m_CurrentSettingsList));
}

// Writes `data` exactly as given; it is neither formatted nor taken from the current list.
std::shared_future<void> SaveController::SaveFileAsync(const std::string& data)
{
    // The path is worked out now and the data copied into the task, so the thread uses neither
    // this controller nor the caller's string, and both may go away before the write ends.
    std::packaged_task<void()> task([path = GetFilePath(), data]
                                    { Platform::Files::WriteAllTextAtomic(path, data); });
    // The future has to be taken before the task is moved into the thread. An exception from the
    // write is stored in the task and rethrown by get() on this future.
    std::shared_future<void> done = task.get_future().share();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads writes at once; the future is ready when this returns.
    task();
#else
    // Detached, so nothing joins the thread. Dropping a packaged_task's future does not wait
    // either, so a caller that needs the write finished must wait on it.
    std::thread(std::move(task)).detach();
#endif
    return done;
}

SaveController& SaveController::Instance()
{
    SaveController* controller = s_SaveController.Get();
    if (!controller)
    {
        throw std::logic_error("no SaveController has been created");
    }
    return *controller;
}

// Hands out a reference into the controller, so updates made through it change the stored list
// itself.
SettingsList& SaveController::Select(bool transient)
{
    SaveController& c = Instance();
    return transient ? c.m_TransientSettingsList : c.m_CurrentSettingsList;
}

bool SaveController::GetBoolSetting(bool transient, std::string_view settingName)
{
    return Select(transient).GetBoolSetting(settingName);
}
float SaveController::GetFloatSetting(bool transient, std::string_view settingName)
{
    return Select(transient).GetFloatSetting(settingName);
}
std::int32_t SaveController::GetIntSetting(bool transient, std::string_view settingName)
{
    return Select(transient).GetIntSetting(settingName);
}
std::string SaveController::GetStringSetting(bool transient, std::string_view settingName)
{
    return Select(transient).GetStringSetting(settingName);
}
bool SaveController::HasBoolSetting(bool transient, std::string_view settingName)
{
    return Select(transient).HasBoolSetting(settingName);
}
bool SaveController::HasFloatSetting(bool transient, std::string_view settingName)
{
    return Select(transient).HasFloatSetting(settingName);
}
bool SaveController::HasIntSetting(bool transient, std::string_view settingName)
{
    return Select(transient).HasIntSetting(settingName);
}
bool SaveController::HasStringSetting(bool transient, std::string_view settingName)
{
    return Select(transient).HasStringSetting(settingName);
}

// The order is check, change, save. If the save throws, the new value stays in memory, and the
// next successful save carries it along because the whole list is written. Transient updates skip
// both the check and the save, since that list never reaches the file.
void SaveController::UpdateBoolSetting(bool transient, std::string_view settingName, bool value)
{
    if (!transient)
    {
        RequireStorable(settingName);
    }
    Select(transient).UpdateBoolSetting(settingName, value);
    if (!transient)
    {
        Instance().SaveFile();
    }
}
void SaveController::UpdateFloatSetting(bool transient, std::string_view settingName, float value)
{
    if (!transient)
    {
        RequireStorable(settingName);
    }
    // Only persistent values are limited; NaN and infinity pass through to the transient list.
    if (!transient && !std::isfinite(value))
    {
        // Refused before anything changes: a value the file cannot hold would make every later
        // save fail.
        throw std::invalid_argument("the save file cannot hold the value of the float setting \"" +
                                    std::string(settingName) + "\": it is not a finite number");
    }
    Select(transient).UpdateFloatSetting(settingName, value);
    if (!transient)
    {
        Instance().SaveFile();
    }
}
void SaveController::UpdateIntSetting(bool transient, std::string_view settingName, std::int32_t value)
{
    // Every 32-bit integer fits the file format, so only the name needs checking.
    if (!transient)
    {
        RequireStorable(settingName);
    }
    Select(transient).UpdateIntSetting(settingName, value);
    if (!transient)
    {
        Instance().SaveFile();
    }
}
void SaveController::UpdateStringSetting(bool transient, std::string_view settingName,
                                         const std::string& value)
{
    if (!transient)
    {
        // The text is checked along with the name, because either one, if not valid UTF-8, would
        // block the save.
        RequireStorable(settingName, &value);
    }
    Select(transient).UpdateStringSetting(settingName, value);
    if (!transient)
    {
        Instance().SaveFile();
    }
}

void SaveController::ClearSaveData()
{
    SaveController& c = Instance();
    // Deletion comes first: should it throw, the list and the protection flag stay as they were.
    Platform::Files::Delete(c.GetFilePath());
    // The unreadable file is gone, so there is nothing left to protect and saving may resume.
    c.m_FileUnreadable = false;
    c.m_CurrentSettingsList = c.Defaults();
}

void SaveController::ClearTransientData()
{
    Instance().m_TransientSettingsList = SettingsList();
}

void SaveController::ClearAllData()
{
    // The persistent half runs first; if it throws, the transient list is not cleared.
    ClearSaveData();
    ClearTransientData();
}

void SaveController::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<SaveController>("Corvane::IO::SaveController").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_SaveFile);
    REFLECT_FIELD(type, m_DefaultSettings);
    // Both lists are run-time state that OnCreate overwrites, so they are marked as not authored,
    // unlike the two fields above.
    REFLECT_NOT_AUTHORED(type, m_CurrentSettingsList);
    REFLECT_NOT_AUTHORED(type, m_TransientSettingsList);
}

// The asset holds no state: its operations forward to the static ones, so a controller must exist
// when they run, not when they are registered.
void SaveHelperObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<SaveHelperObject>("Corvane::IO::SaveHelperObject").Base<Platform::DataAsset>();
    REFLECT_OPERATION(type, ClearAllData);
    REFLECT_OPERATION(type, ClearSaveData);
    REFLECT_OPERATION(type, ClearTransientData);
}

} // namespace Corvane::IO
