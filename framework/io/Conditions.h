#pragma once
// Authored conditions: each compares one named setting of the save controller with an authored
// value and raises exactly one of three hooks: m_OnTrue when the setting is there and equal,
// m_OnFalse when it is there and differs, m_OnMissing when the selected list has no setting of
// that name and type. The list flag selects the transient list (true, the default) or the
// persistent one. A condition group evaluates its conditions in array order.
//
// Comparisons are exact: booleans, single-precision floats bit for bit as the float type
// compares them (no tolerance; NaN never equals), 32-bit integers, and strings byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Hooks.h"
#include "platform/core/Object.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::IO
{

class BoolCondition final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    bool m_ValueToCheckFor = true;
    bool m_IsTransientSetting = true;
    Events::VoidEvent m_OnTrue;
    Events::VoidEvent m_OnFalse;
    Events::VoidEvent m_OnMissing;

    void EvaluateCondition();
};

class FloatCondition final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    float m_ValueToCheckFor = 1.0f;
    bool m_IsTransientSetting = true;
    Events::VoidEvent m_OnTrue;
    Events::VoidEvent m_OnFalse;
    Events::VoidEvent m_OnMissing;

    void EvaluateCondition();
};

class IntCondition final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    std::int32_t m_ValueToCheckFor = 1;
    bool m_TransientSetting = true; // named unlike the other conditions' flag
    Events::VoidEvent m_OnTrue;
    Events::VoidEvent m_OnFalse;
    Events::VoidEvent m_OnMissing;

    void EvaluateCondition();
};

class StringCondition final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Key;
    std::string m_ValueToCheckFor;
    bool m_IsTransientSetting = true;
    Events::VoidEvent m_OnTrue;
    Events::VoidEvent m_OnFalse;
    Events::VoidEvent m_OnMissing;

    void EvaluateCondition();
};

// --- Groups ------------------------------------------------------------------------------------
// EvaluateConditions calls EvaluateCondition on every element in array order; an element that
// is null or destroyed is passed over.

class BoolConditionGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    std::vector<Platform::Ref<BoolCondition>> m_Conditions;
    void EvaluateConditions();
};

class FloatConditionGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    std::vector<Platform::Ref<FloatCondition>> m_Conditions;
    void EvaluateConditions();
};

class IntConditionGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    std::vector<Platform::Ref<IntCondition>> m_Conditions;
    void EvaluateConditions();
};

class StringConditionGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
    std::vector<Platform::Ref<StringCondition>> m_Conditions;
    void EvaluateConditions();
};

} // namespace Corvane::IO
