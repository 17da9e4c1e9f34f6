/*
 * Connects a receiver's authored records to the console. While the receiver is enabled, each
 * handler is subscribed to one of DebugConsole's notifications and the records' names are in the
 * console's list of available commands. When a command arrives, the handler for its channel passes
 * it to Fire, which walks the records in order and invokes the matching hook of each record with
 * that name and type. OnDisable takes back the subscriptions and names that OnEnable added.
 */
#include "framework/debug/DebugCommandReceiver.h"

#include "framework/debug/CommandLine.h"
#include "framework/debug/DebugConsole.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::DebugConsole
{

// Hook is a member pointer fixed at compile time, so one loop serves every channel; the caller
// must pass the channel that belongs to it. All matches fire, not just the first: with Int records
// "Heal" and "HEAL", the command "heal" with 5 invokes both with 5.
template <auto Hook, class... Value>
void DebugCommandReceiver::Fire(DebugConsoleCommandType channel, const std::string& command,
                                const Value&... value)
{
    // By index: a hook may change what the records' listeners reach, never the list itself.
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
    {
        DebugConsoleCommand& record = m_Commands[i];
        if (record.m_ValueType == channel && CommandNamesMatch(record.m_Command, command))
        {
            (record.*Hook).Invoke(value...);
        }
    }
}

void DebugCommandReceiver::OnIntCommandReceived(const std::string& command, std::int32_t value)
{
    Fire<&DebugConsoleCommand::m_IntEvent>(DebugConsoleCommandType::Int, command, value);
}

void DebugCommandReceiver::OnFloatCommandReceived(const std::string& command, float value)
{
    Fire<&DebugConsoleCommand::m_FloatEvent>(DebugConsoleCommandType::Float, command, value);
}

void DebugCommandReceiver::OnBoolCommandReceived(const std::string& command, bool value)
{
    Fire<&DebugConsoleCommand::m_BoolEvent>(DebugConsoleCommandType::Bool, command, value);
}

void DebugCommandReceiver::OnStringCommandReceived(const std::string& command, const std::string& value)
{
    Fire<&DebugConsoleCommand::m_StringEvent>(DebugConsoleCommandType::String, command, value);
}

void DebugCommandReceiver::OnCommandReceived(const std::string& command)
{
    Fire<&DebugConsoleCommand::m_CommandEvent>(DebugConsoleCommandType::Command, command);
}

void DebugCommandReceiver::OnEnable()
{
    DebugConsole::m_OnIntCommandReceived.Subscribe<&DebugCommandReceiver::OnIntCommandReceived>(this);
    DebugConsole::m_OnFloatCommandReceived.Subscribe<&DebugCommandReceiver::OnFloatCommandReceived>(this);
    DebugConsole::m_OnBoolCommandReceived.Subscribe<&DebugCommandReceiver::OnBoolCommandReceived>(this);
    DebugConsole::m_OnStringCommandReceived.Subscribe<&DebugCommandReceiver::OnStringCommandReceived>(this);
    DebugConsole::m_OnCommandReceived.Subscribe<&DebugCommandReceiver::OnCommandReceived>(this);
    // A name is registered once per record, so two records with one name make two entries, and
    // OnDisable takes both out again. It reads the records afresh, so a name changed while the
    // receiver is enabled would leave the old one registered.
    for (const DebugConsoleCommand& record : m_Commands)
    {
        DebugConsole::RegisterCommand(record.m_Command);
    }
}

void DebugCommandReceiver::OnDisable()
{
    // If a hook disables this receiver during a notification, that notification may still call the
    // handler, as the removal only takes effect from the next one.
    DebugConsole::m_OnIntCommandReceived.Unsubscribe<&DebugCommandReceiver::OnIntCommandReceived>(this);
    DebugConsole::m_OnFloatCommandReceived.Unsubscribe<&DebugCommandReceiver::OnFloatCommandReceived>(this);
    DebugConsole::m_OnBoolCommandReceived.Unsubscribe<&DebugCommandReceiver::OnBoolCommandReceived>(this);
    DebugConsole::m_OnStringCommandReceived.Unsubscribe<&DebugCommandReceiver::OnStringCommandReceived>(this);
    DebugConsole::m_OnCommandReceived.Unsubscribe<&DebugCommandReceiver::OnCommandReceived>(this);
    for (const DebugConsoleCommand& record : m_Commands)
    {
        DebugConsole::UnRegisterCommand(record.m_Command);
    }
}

void DebugConsoleCommand::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::DebugConsole::DebugConsoleCommandType", DebugConsoleCommandType, Int,
                 Float, Bool, String, Command);
    auto type = registry.Record<DebugConsoleCommand>("Corvane::DebugConsole::DebugConsoleCommand");
    REFLECT_FIELD(type, m_Command);
    REFLECT_FIELD(type, m_ValueType);
    REFLECT_FIELD(type, m_IntEvent);
    REFLECT_FIELD(type, m_FloatEvent);
    REFLECT_FIELD(type, m_BoolEvent);
    REFLECT_FIELD(type, m_StringEvent);
    REFLECT_FIELD(type, m_CommandEvent);
}

void DebugCommandReceiver::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugCommandReceiver>("Corvane::DebugConsole::DebugCommandReceiver")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Commands);
}

void DebugOptions::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<DebugOptions>("Corvane::DebugConsole::DebugOptions").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_Commands);
}

} // namespace Corvane::DebugConsole
