#pragma once
// The surrogates that let the object-graph serialiser store the platform's vectors, rotations and
// colours: each becomes a class record of single-precision members ("x","y","z"; "x","y";
// "x","y","z","w"; "r","g","b","a") under the platform's type name, in library "Platform".

#include <memory>

#include "platform/graph/GraphSurrogates.h"

namespace Corvane::CorvaneSerialization
{

class CorvaneSerializationSurrogates
{
public:
    // A new selector with the four surrogates, each for its value type and every context state,
    // in the order three-float vector, two-float vector, rotation, colour.
    static std::unique_ptr<Platform::SurrogateSelector> GetSurrogateSelector();
    // One selector shared by the framework's readers and writers.
    static const Platform::SurrogateSelector& SharedSelector();

private:
    class Vector3SerializationSurrogate;
    class Vector2SerializationSurrogate;
    class QuaternionSerializationSurrogate;
    class ColourSerializationSurrogate;
};

} // namespace Corvane::CorvaneSerialization
