#pragma once
// The shared random generator: xorshift128, so that a seed gives the same sequence everywhere.

#include <cstdint>

namespace Platform
{

class Random
{
public:
    explicit Random(std::uint32_t seed = 1) { InitState(seed); }

    void InitState(std::uint32_t seed);
    std::uint32_t NextUInt();
    // A float in [0, 1].
    float Value();
    // A float in [min, max] (either order).
    float Range(float min, float max);
    // An integer in [min, max) ; min when max <= min.
    int Range(int min, int max);

private:
    std::uint32_t m_State[4];
};

} // namespace Platform
