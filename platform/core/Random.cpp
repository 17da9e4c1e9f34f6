/*
 * Spreads a seed over four state words and steps them to draw numbers. Each float or integer draw
 * takes one step, except an empty integer range, which leaves the sequence where it was.
 */
#include "platform/core/Random.h"

namespace Platform
{

void Random::InitState(std::uint32_t seed)
{
    // Spread the seed over the four words so that nearby seeds give unrelated sequences.
    std::uint32_t s = seed;
    for (auto& word : m_State)
    {
        s = 1812433253u * (s ^ (s >> 30)) + 1u;
        word = s;
    }
}

std::uint32_t Random::NextUInt()
{
    std::uint32_t t = m_State[0] ^ (m_State[0] << 11);
    m_State[0] = m_State[1];
    m_State[1] = m_State[2];
    m_State[2] = m_State[3];
    m_State[3] = m_State[3] ^ (m_State[3] >> 19) ^ t ^ (t >> 8);
    return m_State[3];
}

float Random::Value()
{
    // The low 23 bits over their largest value, so both 0 and 1 can come out.
    return static_cast<float>(NextUInt() & 0x7fffffu) / static_cast<float>(0x7fffffu);
}

float Random::Range(float min, float max)
{
    return min + (max - min) * Value();
}

int Random::Range(int min, int max)
{
    if (max <= min)
    {
        return min;
    }
    // Widened before subtracting, since the distance between two ints can exceed an int.
    const auto span = static_cast<std::uint32_t>(static_cast<long long>(max) - min);
    return static_cast<int>(min + static_cast<long long>(NextUInt() % span));
}

} // namespace Platform
