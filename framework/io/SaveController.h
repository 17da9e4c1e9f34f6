#pragma once
// The save controller: the framework's store of simple named settings. It owns two settings
// lists: the persistent list, mirrored in the save file and rewritten in full after every
// change, and the transient list, which lives only while the application runs. Every other
// part reaches them through the class-wide operations; `transient` selects the list.
//
// The save file (persistent data folder + "/" + m_SaveFile) is one compact JSON object:
//   {"m_BoolSettings":[{"m_SettingName":"a","m_Value":true}],"m_FloatSettings":[...],
//    "m_IntSettings":[...],"m_StringSettings":[...]}
// It is replaced atomically: a crash in the middle of a write leaves the old content.

#include <cstdint>
#include <future>
#include <string>
#include <string_view>

#include "framework/io/SettingsList.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::IO
{

// The settings list as save file text, and back.
namespace SaveFileFormat
{
// Throws std::invalid_argument for a value the file cannot hold (a float that is not finite,
// text that is not UTF-8); nothing is written then.
std::string Write(const SettingsList& list);
// Throws std::invalid_argument when the text is empty or not a settings list. A member missing
// from the text reads as an empty list; members the format does not know are ignored.
SettingsList Read(std::string_view text);
} // namespace SaveFileFormat

class SaveController : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // --- Authored ----------------------------------------------------------------------------
    std::string m_SaveFile = "save.dat";
    Platform::Ref<SettingsObject> m_DefaultSettings;

    SettingsList m_CurrentSettingsList;   // persistent
    SettingsList m_TransientSettingsList; // transient

    // The registered controller (the last one created); every class-wide operation acts on it.
    static inline Platform::Ref<SaveController> s_SaveController;

    // --- Class-wide operations (throw std::logic_error when no controller exists) ------------
    // The last record of that name in the selected list; false, -1.0, -1 or "" when there is none.
    static bool GetBoolSetting(bool transient, std::string_view settingName);
    static float GetFloatSetting(bool transient, std::string_view settingName);
    static std::int32_t GetIntSetting(bool transient, std::string_view settingName);
    static std::string GetStringSetting(bool transient, std::string_view settingName);
    static bool HasBoolSetting(bool transient, std::string_view settingName);
    static bool HasFloatSetting(bool transient, std::string_view settingName);
    static bool HasIntSetting(bool transient, std::string_view settingName);
    static bool HasStringSetting(bool transient, std::string_view settingName);
    // Sets the value; a persistent update rewrites the save file before returning. A failure
    // to write is thrown to the caller; the value in memory stays changed. A persistent value
    // the file cannot hold (a float that is not finite, a name or text that is not valid UTF-8)
    // is refused (std::invalid_argument) before anything changes.
    static void UpdateBoolSetting(bool transient, std::string_view settingName, bool value);
    static void UpdateFloatSetting(bool transient, std::string_view settingName, float value);
    static void UpdateIntSetting(bool transient, std::string_view settingName, std::int32_t value);
    static void UpdateStringSetting(bool transient, std::string_view settingName, const std::string& value);
    // Deletes the save file and resets the persistent list to the defaults (no file is written).
    static void ClearSaveData();
    static void ClearTransientData();
    static void ClearAllData();

    // --- This controller ---------------------------------------------------------------------
    std::string GetFilePath() const;
    // Replaces the persistent list with the file's content, or with the defaults (and a
    // message) when the file is empty or not a settings list. Never writes the file. A file
    // that cannot be read at all (permissions, an I/O error) gives the defaults and a message
    // too, and is then protected: SaveFile refuses to overwrite it until a load succeeds or
    // ClearSaveData deletes it.
    void LoadFile();
    // Writes the persistent list to the save file; returns when the write is done. Throws
    // std::runtime_error when the write fails or the file could not be read when loaded.
    void SaveFile();
    // Writes `data` to the save file on a background thread and returns at once; the future
    // completes when the write is done, or with the error.
    std::shared_future<void> SaveFileAsync(const std::string& data);

protected:
    void OnCreate() override;

private:
    static SaveController& Instance();
    static SettingsList& Select(bool transient);
    SettingsList Defaults() const;

    bool m_FileUnreadable = false; // the last load could not read the existing file
};

// Lets authored hooks clear the stored data.
class SaveHelperObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    void ClearAllData() { SaveController::ClearAllData(); }
    void ClearSaveData() { SaveController::ClearSaveData(); }
    void ClearTransientData() { SaveController::ClearTransientData(); }
};

} // namespace Corvane::IO
