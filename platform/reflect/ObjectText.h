#pragma once
// The default text form of an object, as log lines show it: its name, then its reflected type
// name in parentheses, e.g. "Lesson (Corvane::StreamingSceneObject)". "null" for no object.

#include <string>

#include "platform/core/Object.h"

namespace Platform
{
std::string ObjectText(const Object* object);
} // namespace Platform
