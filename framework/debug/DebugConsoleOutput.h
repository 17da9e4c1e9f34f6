#pragma once
// The message side of the debug console: message records, the output rows, the row colours
// and the filter, collapse and pause toggles; and a small tester component.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/debug/CommandNotification.h"
#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Widgets.h"

namespace Corvane::DebugConsole
{

enum class DebugMessageType : std::int32_t
{
    Log = 0,
    Warning = 1,
    Error = 2,
    Command = 3,
};

// One message shown by the console. Made only by the console, which reuses the records of
// its bounded message log (hence the private assignment).
class DebugConsoleMessage
{
public:
    DebugConsoleMessage() = default;
    DebugConsoleMessage(std::string_view message, DebugMessageType messageType)
        : m_Text(message), m_MessageType(messageType)
    {
    }

    const std::string& GetText() const { return m_Text; }
    DebugMessageType GetMessageType() const { return m_MessageType; }

private:
    friend class DebugConsole;
    friend class DebugOutputElement;
    // Keeps the text's storage, so a reused record allocates only when a longer text comes.
    void Assign(std::string_view message, DebugMessageType messageType)
    {
        m_Text.assign(message);
        m_MessageType = messageType;
    }

    std::string m_Text;
    DebugMessageType m_MessageType = DebugMessageType::Log;
};

// Text colours by message type and the cycle of row backgrounds.
class DebugConsoleColours
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Colour> m_BackgroundColours; // at least one (checked when loaded)
    Platform::Colour m_MessageColour{1.0f, 1.0f, 1.0f, 1.0f};
    Platform::Colour m_WarningColour{1.0f, 165.0f / 255.0f, 0.0f, 1.0f};
    Platform::Colour m_ErrorColour{1.0f, 0.0f, 0.0f, 1.0f};
    Platform::Colour m_CommandColour{0.0f, 1.0f, 0.0f, 1.0f};
    std::int32_t m_BackgroundColourIndex = 0;

    // The next background colour; advances the cycle. Without colours: a clear colour.
    Platform::Colour GetBackgroundColour();
    // Throws std::out_of_range naming "messageType" for a value outside the enumeration.
    const Platform::Colour& GetTextColour(DebugMessageType messageType) const;
};

// One output row; sits on the row template.
class DebugOutputElement final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Image> m_BackgroundPanel;
    Platform::Ref<Platform::Text> m_OutputText;
    Platform::Ref<Platform::Text> m_MessageCountText;
    DebugConsoleMessage m_Message;   // the first message of the row's repeats
    std::int32_t m_MessageCount = 0; // how many messages the row stands for

    // Shows `message` in `messageColour` on `backgroundColour`, with the count hidden.
    void SetMessage(const DebugConsoleMessage& message, const Platform::Colour& messageColour,
                    const Platform::Colour& backgroundColour)
    {
        SetMessage(message.GetText(), message.GetMessageType(), messageColour, backgroundColour);
    }
    void SetMessage(std::string_view text, DebugMessageType messageType,
                    const Platform::Colour& messageColour, const Platform::Colour& backgroundColour);
    // One more repeat: the count shows from 2 on.
    void AddMessage();
    // Shows or hides the row by its type's filter; command rows always stay as they are.
    void ToggleMessage(bool togglesShowMessages, bool togglesShowWarnings, bool togglesShowErrors);
};

} // namespace Corvane::DebugConsole
