#include "platform/core/Object.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

Object::Object() : m_InstanceId(ObjectTable::Acquire(this)) {}

Object::~Object()
{
    ObjectTable::Release(m_InstanceId);
}

const TypeInfo* Object::GetType() const
{
    return TypeRegistry::Get().Find(typeid(*this));
}

Object* Object::FindByInstanceId(InstanceId id)
{
    return ObjectTable::Resolve(id);
}

std::vector<ObjectTable::Slot>& ObjectTable::Slots()
{
    static std::vector<Slot> slots(1); // slot 0 is never used, so id 0 means "none"
    s_SlotsView = &slots;
    return slots;
}

std::vector<std::uint32_t>& ObjectTable::Generations()
{
    static std::vector<std::uint32_t> generations(1, 0); // slot 0 never matches a live id
    return generations;
}

void ObjectTable::SyncGenerations()
{
    const auto& generations = Generations();
    s_Generations = generations.data();
    s_GenerationCount = generations.size();
}

std::vector<std::uint32_t>& ObjectTable::FreeList()
{
    static std::vector<std::uint32_t> free;
    return free;
}

InstanceId ObjectTable::Acquire(Object* object)
{
    auto& slots = Slots();
    auto& free = FreeList();
    std::uint32_t index;
    if (!free.empty())
    {
        index = free.back();
        free.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
        Generations().push_back(slots[index].generation);
        SyncGenerations();
    }
    slots[index].object = object;
    return (static_cast<InstanceId>(slots[index].generation) << 32) | index;
}

void ObjectTable::Release(InstanceId id)
{
    const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    auto& slots = Slots();
    if (index == 0 || index >= slots.size())
    {
        return;
    }
    slots[index].object = nullptr;
    ++slots[index].generation; // every outstanding reference to this slot now reads as null
    Generations()[index] = slots[index].generation;
    FreeList().push_back(index);
}

std::size_t ObjectTable::LiveCount()
{
    return Slots().size() - 1 - FreeList().size();
}

} // namespace Platform
