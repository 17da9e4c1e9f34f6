#pragma once
// Scene and asset files (JSON) into objects. The format is described in docs/scene-format.md.
//
// Loading is all or nothing: objects are built detached from the world, every reference and
// authored listener is resolved and every invariant checked; only then does the caller attach
// them. Any problem throws LoadError with "<file>: <JSON path>: <what was expected>".

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect/JsonFwd.h"
#include "platform/reflect/LoadError.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneObject.h"

namespace Platform
{

class World;
class AssetDatabase;

struct PreparedScene
{
    std::vector<std::unique_ptr<SceneObject>> roots;
};

struct PreparedAssets
{
    std::vector<std::pair<std::string, std::unique_ptr<DataAsset>>> assets;
};

class SceneLoader
{
public:
    // Reads and parses a JSON file; throws LoadError when it is missing or malformed.
    static Json ReadJsonFile(const std::string& path);

    // Builds the objects of a scene document. References may name objects of the document or
    // assets of the world's database.
    static PreparedScene Prepare(World& world, const Json& document, const std::string& file);
    // Builds the assets of an asset document; references may name assets of the document or
    // of `database`.
    static PreparedAssets PrepareAssets(AssetDatabase& database, const Json& document,
                                        const std::string& file);
    // A detached copy of an object tree (fields, children, listeners), with references into
    // the tree redirected to the copy.
    static PreparedScene PrepareCopy(World& world, const SceneObject& original);

    // The document form of an object tree, references and listener targets as instance ids.
    static Json WriteObject(const SceneObject& object);

    enum class FileKind
    {
        Scene,
        Assets,
    };
    // Which kind of document this is; throws LoadError when it is neither.
    static FileKind KindOf(const Json& document, const std::string& file);
};

} // namespace Platform
