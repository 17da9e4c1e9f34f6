/*
 * Turns the registry's concrete component and asset types into a single JSON Schema document.
 * MakeFileSchema makes one entry per type from its name and its fields' codecs, then joins them to
 * a fixed layout for scene objects. The parts refer to each other by "$ref" paths, so the keys
 * under "definitions" must match those paths. The result reflects the registry at the time of the
 * call, so types have to be registered first.
 */
#include "platform/reflect/Schema.h"

#include "platform/reflect/Json.h"
#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

namespace
{
Json FieldsSchema(const TypeInfo& type)
{
    Json properties = Json::object();
    for (const FieldInfo* field : type.GetAllFields())
    {
        // Bases come first in GetAllFields, so a derived field that reuses a base field's name
        // replaces the base's schema here.
        properties[field->GetName()] = field->GetCodec().Schema();
    }
    // There is no "required" list, so a file may omit fields, but a misspelt field name is
    // rejected.
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

Json TypedEntry(const TypeInfo& type, Json extra)
{
    Json properties = std::move(extra);
    // The constant tells the entries of a "oneOf" apart: an entry whose "type" is another type's
    // name cannot match this one.
    properties["type"] = {{"const", type.GetName()}};
    properties["fields"] = FieldsSchema(type);
    properties["id"] = {{"type", "string"}};
    // An empty schema accepts any JSON value.
    properties["comment"] = Json::object();
    return {{"type", "object"},
            {"properties", properties},
            {"required", Json::array({"type"})},
            {"additionalProperties", false}};
}
} // namespace

Json MakeFileSchema()
{
    Json components = Json::array();
    Json assets = Json::array();
    for (const TypeInfo* type : TypeRegistry::Get().All())
    {
        if (type->IsAbstract())
        {
            continue;
        }
        if (type->GetKind() == TypeKind::Component)
        {
            components.push_back(TypedEntry(*type, {{"enabled", {{"type", "boolean"}}}}));
        }
        else if (type->GetKind() == TypeKind::Asset)
        {
            assets.push_back(TypedEntry(*type, {{"name", {{"type", "string"}}}}));
        }
    }
    const Json vec3 = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    Json object = {{"type", "object"},
                   {"properties",
                    {{"id", {{"type", "string"}}},
                     {"name", {{"type", "string"}}},
                     {"tag", {{"type", "string"}}},
                     {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}},
                     {"active", {{"type", "boolean"}}},
                     {"position", vec3},
                     {"rotation", BasicCodec(BasicValue::Rotation).Schema()},
                     {"euler", vec3},
                     {"scale", vec3},
                     {"components", {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}}},
                     {"children", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}},
                     {"comment", Json::object()}}},
                   {"additionalProperties", false}};
    // "oneOf" demands exactly one match, so a document with valid "objects" and valid "assets"
    // fits both branches and is rejected.
    return {
        {"$schema", "http://json-schema.org/draft-07/schema#"},
        {"title", "Scene and asset files"},
        {"definitions",
         {{"object", object}, {"component", {{"oneOf", components}}}, {"asset", {{"oneOf", assets}}}}},
        {"oneOf",
         Json::array({{{"type", "object"},
                       {"properties",
                        {{"objects", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}}}},
                       {"required", Json::array({"objects"})}},
                      {{"type", "object"},
                       {"properties",
                        {{"assets", {{"type", "array"}, {"items", {{"$ref", "#/definitions/asset"}}}}}}},
                       {"required", Json::array({"assets"})}}})}};
}

} // namespace Platform
