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
    if (s_Slots.empty())
    {
        s_Slots.emplace_back();
    }
    return s_Slots;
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
    FreeList().push_back(index);
}

std::size_t ObjectTable::LiveCount()
{
    return Slots().size() - 1 - FreeList().size();
}

} // namespace Platform
