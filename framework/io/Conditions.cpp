/*
 * Compares named settings with authored values and raises the hook that fits the result. Each
 * EvaluateCondition picks a list by its flag, asks SaveController whether the setting is there,
 * and passes Raise that answer together with a lambda that does the typed read. A group walks its
 * references and calls EvaluateCondition on the live ones, so one element's evaluation returns
 * before the next begins. The Describe functions go through two shared templates, which keeps the
 * four value types registered alike.
 */
#include "framework/io/Conditions.h"

#include <type_traits>

#include "framework/io/SaveController.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

namespace
{

// Raises the one hook the comparison chooses. `read` is called only when the setting is there.
template <class Read, class Value>
void Raise(bool present, Read read, const Value& wanted, Events::VoidEvent& onTrue,
           Events::VoidEvent& onFalse, Events::VoidEvent& onMissing)
{
    // Absence is tested before equality, so a missing setting never counts as a mismatch. With a
    // wanted integer of 1, a stored 1 invokes onTrue, a stored 2 invokes onFalse, and no entry
    // invokes onMissing.
    if (!present)
    {
        onMissing.Invoke();
    }
    else if (read() == wanted)
    {
        onTrue.Invoke();
    }
    else
    {
        onFalse.Invoke();
    }
}

// Every live element, in array order. Indexes, so that a hook that changes the array (from
// code) cannot leave the walk on freed storage.
template <class Condition>
void EvaluateAll(std::vector<Platform::Ref<Condition>>& conditions)
{
    // The size is read again on each pass, so conditions appended during the walk are evaluated
    // too and a shortened array ends it early.
    for (std::size_t i = 0; i < conditions.size(); ++i)
    {
        if (Condition* condition = conditions[i].Get())
        {
            condition->EvaluateCondition();
        }
    }
}

// A condition's description: the same fields in the same order for each value type, with the
// integer condition's differently named list flag.
template <class Condition>
void DescribeCondition(Platform::TypeRegistry& registry, const char* name)
{
    // The word template before Base is required: the builder's type depends on Condition, and
    // without it the compiler would parse the angle bracket as a less-than sign.
    auto type = registry.Component<Condition>(name).template Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Key);
    REFLECT_FIELD(type, m_ValueToCheckFor);
    // This must stay if constexpr. Each branch names a member the other condition types lack, and
    // only a discarded branch of a template is left uninstantiated; a plain if would not compile.
    if constexpr (std::is_same_v<Condition, IntCondition>)
    {
        REFLECT_FIELD(type, m_TransientSetting);
    }
    else
    {
        REFLECT_FIELD(type, m_IsTransientSetting);
    }
    REFLECT_FIELD(type, m_OnTrue);
    REFLECT_FIELD(type, m_OnFalse);
    REFLECT_FIELD(type, m_OnMissing);
    REFLECT_OPERATION(type, EvaluateCondition);
}

// The group classes share no base that declares these members, so the template relies on each
// having an m_Conditions and an EvaluateConditions of exactly those names.
template <class Group>
void DescribeGroup(Platform::TypeRegistry& registry, const char* name)
{
    auto type = registry.Component<Group>(name).template Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Conditions);
    REFLECT_OPERATION(type, EvaluateConditions);
}

} // namespace

// --- Conditions ----------------------------------------------------------------------------------

void BoolCondition::EvaluateCondition()
{
    const bool transient = m_IsTransientSetting;
    // The lambda captures by reference, which is sound because Raise calls it before returning and
    // never stores it. The presence test and the read use the same flag and key, so both look in
    // the same list.
    Raise(
        SaveController::HasBoolSetting(transient, m_Key),
        [&] { return SaveController::GetBoolSetting(transient, m_Key); }, m_ValueToCheckFor, m_OnTrue,
        m_OnFalse, m_OnMissing);
}

// A stored NaN is present but equal to nothing, so it raises m_OnFalse and not m_OnMissing; a
// stored -0.0 does equal a wanted 0.0.
void FloatCondition::EvaluateCondition()
{
    const bool transient = m_IsTransientSetting;
    Raise(
        SaveController::HasFloatSetting(transient, m_Key),
        [&] { return SaveController::GetFloatSetting(transient, m_Key); }, m_ValueToCheckFor, m_OnTrue,
        m_OnFalse, m_OnMissing);
}

void IntCondition::EvaluateCondition()
{
    const bool transient = m_TransientSetting;
    Raise(
        SaveController::HasIntSetting(transient, m_Key),
        [&] { return SaveController::GetIntSetting(transient, m_Key); }, m_ValueToCheckFor, m_OnTrue,
        m_OnFalse, m_OnMissing);
}

// Case counts in the comparison: a stored "On" against a wanted "on" raises m_OnFalse.
void StringCondition::EvaluateCondition()
{
    const bool transient = m_IsTransientSetting;
    Raise(
        SaveController::HasStringSetting(transient, m_Key),
        [&] { return SaveController::GetStringSetting(transient, m_Key); }, m_ValueToCheckFor, m_OnTrue,
        m_OnFalse, m_OnMissing);
}

void BoolCondition::Describe(Platform::TypeRegistry& registry)
{
    DescribeCondition<BoolCondition>(registry, "Corvane::IO::BoolCondition");
}

void FloatCondition::Describe(Platform::TypeRegistry& registry)
{
    DescribeCondition<FloatCondition>(registry, "Corvane::IO::FloatCondition");
}

void IntCondition::Describe(Platform::TypeRegistry& registry)
{
    DescribeCondition<IntCondition>(registry, "Corvane::IO::IntCondition");
}

void StringCondition::Describe(Platform::TypeRegistry& registry)
{
    DescribeCondition<StringCondition>(registry, "Corvane::IO::StringCondition");
}

// --- Groups --------------------------------------------------------------------------------------

void BoolConditionGroup::EvaluateConditions()
{
    // The condition type is deduced from the element type of m_Conditions, so the four groups can
    // share one walk.
    EvaluateAll(m_Conditions);
}
void FloatConditionGroup::EvaluateConditions()
{
    EvaluateAll(m_Conditions);
}
void IntConditionGroup::EvaluateConditions()
{
    EvaluateAll(m_Conditions);
}
void StringConditionGroup::EvaluateConditions()
{
    EvaluateAll(m_Conditions);
}

void BoolConditionGroup::Describe(Platform::TypeRegistry& registry)
{
    DescribeGroup<BoolConditionGroup>(registry, "Corvane::IO::BoolConditionGroup");
}

void FloatConditionGroup::Describe(Platform::TypeRegistry& registry)
{
    DescribeGroup<FloatConditionGroup>(registry, "Corvane::IO::FloatConditionGroup");
}

void IntConditionGroup::Describe(Platform::TypeRegistry& registry)
{
    DescribeGroup<IntConditionGroup>(registry, "Corvane::IO::IntConditionGroup");
}

void StringConditionGroup::Describe(Platform::TypeRegistry& registry)
{
    DescribeGroup<StringConditionGroup>(registry, "Corvane::IO::StringConditionGroup");
}

} // namespace Corvane::IO
