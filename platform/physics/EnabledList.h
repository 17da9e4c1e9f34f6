#pragma once
// A list of the enabled components of one kind, in the order they were enabled. Removing leaves
// a null behind; the list is compacted, keeping its order, once at least half of it is holes,
// so that enabling and disabling in bulk stays linear.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Platform::detail
{

inline constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

template <class T>
class EnabledList
{
public:
    // `index` is the item's own record of its place.
    void Add(T* item, std::size_t& index)
    {
        index = m_Items.size();
        m_Items.push_back(item);
    }
    template <class IndexOf>
    void Remove(T* item, std::size_t& index, IndexOf indexOf)
    {
        if (index >= m_Items.size() || m_Items[index] != item)
        {
            return;
        }
        m_Items[index] = nullptr;
        index = kNotListed;
        if (++m_Holes * 2 < m_Items.size())
        {
            return;
        }
        std::erase(m_Items, nullptr);
        for (std::size_t i = 0; i < m_Items.size(); ++i)
        {
            indexOf(*m_Items[i]) = i;
        }
        m_Holes = 0;
    }
    const std::vector<T*>& Items() const { return m_Items; }

private:
    std::vector<T*> m_Items;
    std::size_t m_Holes = 0;
};

} // namespace Platform::detail
