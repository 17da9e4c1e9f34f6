#pragma once
// The project's data assets, by authored id. Asset files load all or nothing.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/DataAsset.h"

namespace Platform
{

class AssetDatabase
{
public:
    AssetDatabase() = default;
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // Loads every asset of an asset file. Throws LoadError naming the file, the JSON path and
    // what was expected; nothing of the file is kept then.
    void LoadFile(const std::string& path);

    // Adds an asset made in code under `id`; throws std::invalid_argument when the id is taken.
    DataAsset* Add(const std::string& id, std::unique_ptr<DataAsset> asset);
    template <class T>
    T* Create(const std::string& id)
    {
        return static_cast<T*>(Add(id, std::make_unique<T>()));
    }

    DataAsset* Find(const std::string& id) const;
    template <class T>
    T* Find(const std::string& id) const
    {
        return dynamic_cast<T*>(Find(id));
    }
    // Throws std::out_of_range when there is no asset of that id and type.
    template <class T>
    T& Get(const std::string& id) const
    {
        if (T* found = Find<T>(id))
        {
            return *found;
        }
        throw std::out_of_range("no asset \"" + id + "\" of the requested type");
    }
    // The authored id of an asset of this database; empty when it is not one of them.
    std::string IdOf(const Object* asset) const;
    std::size_t GetCount() const { return m_Assets.size(); }

private:
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> m_Assets;
};

} // namespace Platform
