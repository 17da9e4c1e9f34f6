/*
 * Gives each object a table slot for as long as it lives and packs the slot's index and generation
 * into its id. The constructor acquires the slot and the destructor releases it; released slots go
 * on a free list that Acquire draws from before it grows the table.
 */
#include "platform/core/Object.h"

namespace Platform
{

Object::Object() : m_InstanceId(ObjectTable::Acquire(this)) {}

Object::~Object()
{
    ObjectTable::Release(m_InstanceId);
}

Object* Object::FindByInstanceId(InstanceId id)
{
    return ObjectTable::Resolve(id);
}

InstanceId ObjectTable::Acquire(Object* object)
{
    if (s_Slots.empty())
    {
        s_Slots.emplace_back();
        s_Generations.push_back(s_Slots[0].generation + 1); // never matches an id of slot 0
    }
    std::uint32_t index;
    if (!s_FreeList.empty())
    {
        index = s_FreeList.back();
        s_FreeList.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(s_Slots.size());
        s_Slots.push_back({});
        s_Generations.push_back(s_Slots[index].generation);
    }
    s_Slots[index].object = object;
    // Generation in the high half, index in the low: slot 3 in generation 2 gives 0x200000003.
    return (static_cast<InstanceId>(s_Slots[index].generation) << 32) | index;
}

void ObjectTable::Release(InstanceId id)
{
    const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    if (index == 0 || index >= s_Slots.size())
    {
        return;
    }
    s_Slots[index].object = nullptr;
    ++s_Slots[index].generation; // every outstanding reference to this slot now reads as null
    s_Generations[index] = s_Slots[index].generation;
    s_FreeList.push_back(index);
    ++s_ReleaseCount;
}

std::size_t ObjectTable::LiveCount()
{
    // Slot 0 holds no object, so 5 slots with 1 free make 3 live.
    return s_Slots.empty() ? 0 : s_Slots.size() - 1 - s_FreeList.size();
}

} // namespace Platform
