#pragma once
// Commands for the debug console. A receiver's records name a command and the one channel it
// fires on; while the receiver is enabled its names are available in the console and its
// handlers hear every command line the console delivers.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Hooks.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::DebugConsole
{

// The channel a command is delivered on; Command is a command without a value.
enum class DebugConsoleCommandType : std::int32_t
{
    Int = 0,
    Float = 1,
    Bool = 2,
    String = 3,
    Command = 4,
};

// One command of a receiver. Only the hook of m_ValueType is ever invoked.
class DebugConsoleCommand
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Command;
    DebugConsoleCommandType m_ValueType = DebugConsoleCommandType::Int;
    Events::IntEvent m_IntEvent;
    Events::FloatEvent m_FloatEvent;
    Events::BoolEvent m_BoolEvent;
    Events::StringEvent m_StringEvent;
    Events::VoidEvent m_CommandEvent;
};

class DebugCommandReceiver final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<DebugConsoleCommand> m_Commands; // fired in list order

    // The console's handlers: every record whose name matches `command` without regard to
    // case and whose type is the handler's channel fires.
    void OnIntCommandReceived(const std::string& command, std::int32_t value);
    void OnFloatCommandReceived(const std::string& command, float value);
    void OnBoolCommandReceived(const std::string& command, bool value);
    void OnStringCommandReceived(const std::string& command, const std::string& value);
    void OnCommandReceived(const std::string& command);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <auto Hook, class... Value>
    void Fire(DebugConsoleCommandType channel, const std::string& command, const Value&... value);
};

// An authored library of command records; nothing reads it at run time.
class DebugOptions final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<DebugConsoleCommand> m_Commands;
};

} // namespace Corvane::DebugConsole
