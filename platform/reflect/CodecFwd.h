#pragma once
// The codec template by name only, for a header that declares the codec of its own value type
// (see platform/anim/AnimationCurve.h) without the codecs of every other type.

#include "platform/reflect/JsonFwd.h"

namespace Platform
{

class ReadContext;
class WriteContext;

// Reads, writes and describes one C++ type; defined in platform/reflect/Codec.h.
template <class T, class Enable = void>
struct ValueCodec;

} // namespace Platform
