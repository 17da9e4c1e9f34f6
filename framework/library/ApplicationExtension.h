#pragma once
// Application-wide settings for authored hooks and buttons: screen orientation, sleep time-out,
// frame rate, cursor, extra displays, quitting, opening links and showing the version.

#include <cstdint>
#include <string>

#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Widgets.h"

namespace Corvane
{

enum class SleepTimeoutOptions : std::int32_t
{
    NeverSleep = 0,
    SystemSettings = 1,
};

// Each operation is one platform call (see platform/app/Application.h).
class ApplicationExtension : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // Activates displays 1 .. maxNumber - 1 that are connected; display 0 is always active.
    // Below 2: nothing (reported through the terse error log).
    void ActivateMultipleDisplays(std::int32_t maxNumber);
    void ConfineCursor();
    void LockCursor();
    void UnlockCursor();
    void SetCursorVisible(bool value);
    // Only http and https addresses are opened; others are refused with a warning.
    void OpenURL(const std::string& url);
    void QuitApplication();
    void SetScreenLandscape();
    void SetScreenPortrait();
    void SetScreenNeverSleep();
    void SetScreenTimeoutToSystemSettings();
    void SetTargetFrameRate(std::int32_t framerate);
    // "Version: " and the application's version; nothing for no label.
    void SetTextToVersionNumber(Platform::Text* textComponent);
};

} // namespace Corvane

// Writes the application's version into a label when created: m_Format with "{0}" standing for
// the version ("{{" and "}}" for braces). A format with another placeholder is reported and
// leaves the label as it is.
class VersionOutput : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Format = "V:{0}";
    Platform::Ref<Platform::Text> m_TextComponent;

    // m_Format with the version in place; false when m_Format is not a valid format.
    static bool FormatVersion(const std::string& format, const std::string& version, std::string& out);

protected:
    void OnCreate() override;
};
