#pragma once
// The framework's typed hooks: an event hook that passes one value of a fixed type (or none)
// to its listeners. They are the platform's EventHook under the names that the framework's
// components use for their authored outputs and for the loop manager's handler lists, so
// every rule of EventHook holds for them (authored listeners first, identity by target and
// operation, changes during an invocation take effect for the next one).

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/event/EventHook.h"

namespace Platform
{
class Collider;
class Collider2D;
struct Collision;
struct BaseEventData;
struct PointerEventData;
} // namespace Platform

namespace Corvane::Events
{

using VoidEvent = Platform::EventHook<>;
using BoolEvent = Platform::EventHook<bool>;
using FloatEvent = Platform::EventHook<float>;
using IntEvent = Platform::EventHook<std::int32_t>;
using StringEvent = Platform::EventHook<std::string>;
using ColourEvent = Platform::EventHook<Platform::Colour>;
using DateEvent = Platform::EventHook<std::chrono::system_clock::time_point>;
// A collision as the receiving side sees it (the physics world's collision record).
using CollisionEvent = Platform::EventHook<const Platform::Collision&>;
using ColliderEvent = Platform::EventHook<Platform::Collider*>;
using BaseInputEvent = Platform::EventHook<const Platform::BaseEventData&>;
using PointerInputEvent = Platform::EventHook<const Platform::PointerEventData&>;
// Normalised timer output.
using TimerEvent = Platform::EventHook<float>;
// A state name: sub-state enter, exit and loop point.
using StateEvent = Platform::EventHook<std::string>;
// The other collider of an overlap.
using OverlapEvent = Platform::EventHook<Platform::Collider*>;
// The other collider of a 2D trigger-area enter or exit.
using Collider2DEvent = Platform::EventHook<Platform::Collider2D*>;

} // namespace Corvane::Events
