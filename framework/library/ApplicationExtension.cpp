/*
 * Forwards cursor, screen, display and frame-rate requests to Platform::Application, keeping no
 * state of its own, and puts the application version into text labels. A label can be filled in
 * two ways: SetTextToVersionNumber writes a fixed prefix when called, while VersionOutput fills a
 * configurable format as it is created. OnCreate hands that format to FormatVersion and touches
 * the label only when it succeeds. The Describe methods register both types with the operations or
 * fields listed in them.
 */
#include "framework/library/ApplicationExtension.h"

#include <algorithm>

#include "framework/debug/DebugManager.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

void ApplicationExtension::ActivateMultipleDisplays(std::int32_t maxNumber)
{
    if (maxNumber < 2)
    {
        DebugManager::TerseLogError(
            "<ApplicationExtension> ActivateMultipleDisplays(): Attempting to activate " +
            std::to_string(maxNumber) + " displays, please make sure these value is > 1");
        return;
    }
    const std::int32_t connected = Platform::Application::GetDisplayCount();
    // Both limits apply: asking for 4 displays with 2 connected activates display 1 alone, and
    // with one connected the loop does nothing.
    for (std::int32_t i = 1; i < maxNumber && i < connected; ++i)
    {
        Platform::Application::ActivateDisplay(i);
    }
}

void ApplicationExtension::ConfineCursor()
{
    Platform::Application::SetCursorLockMode(Platform::CursorLockMode::Confined);
}

void ApplicationExtension::LockCursor()
{
    Platform::Application::SetCursorLockMode(Platform::CursorLockMode::Locked);
}

void ApplicationExtension::UnlockCursor()
{
    Platform::Application::SetCursorLockMode(Platform::CursorLockMode::None);
}

void ApplicationExtension::SetCursorVisible(bool value)
{
    Platform::Application::SetCursorVisible(value);
}

void ApplicationExtension::OpenURL(const std::string& url)
{
    Platform::Application::OpenUrl(url);
}

void ApplicationExtension::QuitApplication()
{
    Platform::Application::Quit();
}

void ApplicationExtension::SetScreenLandscape()
{
    Platform::Application::SetOrientation(Platform::ScreenOrientation::LandscapeLeft);
}

void ApplicationExtension::SetScreenPortrait()
{
    Platform::Application::SetOrientation(Platform::ScreenOrientation::Portrait);
}

void ApplicationExtension::SetScreenNeverSleep()
{
    Platform::Application::SetSleepTimeout(Platform::SleepTimeout::NeverSleep);
}

void ApplicationExtension::SetScreenTimeoutToSystemSettings()
{
    Platform::Application::SetSleepTimeout(Platform::SleepTimeout::SystemSetting);
}

void ApplicationExtension::SetTargetFrameRate(std::int32_t framerate)
{
    Platform::Application::SetTargetFrameRate(framerate);
}

void ApplicationExtension::SetTextToVersionNumber(Platform::Text* textComponent)
{
    if (textComponent)
    {
        textComponent->SetText("Version: " + Platform::Application::GetVersion());
    }
}

void ApplicationExtension::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::SleepTimeoutOptions", SleepTimeoutOptions, NeverSleep, SystemSettings);
    auto type = registry.Asset<ApplicationExtension>("Corvane::ApplicationExtension").Base<DataAsset>();
    REFLECT_OPERATION(type, ActivateMultipleDisplays);
    REFLECT_OPERATION(type, ConfineCursor);
    REFLECT_OPERATION(type, LockCursor);
    REFLECT_OPERATION(type, UnlockCursor);
    REFLECT_OPERATION(type, SetCursorVisible);
    REFLECT_OPERATION(type, OpenURL);
    REFLECT_OPERATION(type, QuitApplication);
    REFLECT_OPERATION(type, SetScreenLandscape);
    REFLECT_OPERATION(type, SetScreenPortrait);
    REFLECT_OPERATION(type, SetScreenNeverSleep);
    REFLECT_OPERATION(type, SetScreenTimeoutToSystemSettings);
    REFLECT_OPERATION(type, SetTargetFrameRate);
    REFLECT_OPERATION(type, SetTextToVersionNumber);
}

} // namespace Corvane

// Scans the format once, left to right, appending to out. With version 1.2, "V:{0}" gives "V:1.2"
// and "{{{0}}}" gives "{1.2}". The inserted version is not scanned again, so it may contain
// braces. out is cleared first, so it must not be the same string as format or version; after a
// false return it may hold partial text.
bool VersionOutput::FormatVersion(const std::string& format, const std::string& version, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        // Doubled braces must be tested before single ones, or "{{" would be taken for the start
        // of a placeholder and rejected.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c)
        {
            out += c;
            ++i;
        }
        else if (c == '{')
        {
            const std::size_t close = format.find('}', i);
            // The whole span up to the closing brace must equal {0}, so "{}", "{1}" and "{0:x}"
            // fail, as does a brace that is never closed.
            if (close == std::string::npos || format.compare(i, close - i + 1, "{0}") != 0)
            {
                return false;
            }
            out += version;
            // Stops on the closing brace; the loop's own increment then steps past it.
            i = close;
        }
        else if (c == '}')
        {
            return false;
        }
        else
        {
            out += c;
        }
    }
    return true;
}

void VersionOutput::OnCreate()
{
    Platform::Text* label = m_TextComponent.Get();
    // Without a label the format is not checked either, so a bad one goes unreported here.
    if (!label)
    {
        return;
    }
    std::string text;
    if (!FormatVersion(m_Format, Platform::Application::GetVersion(), text))
    {
        Platform::Log::Error("VersionOutput: the format \"" + m_Format +
                                 "\" is not valid; only {0} (the version) and doubled braces may appear",
                             this);
        return;
    }
    label->SetText(text);
}

void VersionOutput::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<VersionOutput>("VersionOutput").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Format);
    REFLECT_FIELD(type, m_TextComponent);
}
