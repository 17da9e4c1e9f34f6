/*
 * Turns JSON documents into detached trees of scene objects or lists of data assets, and writes a
 * live object back to JSON so that it can be copied. A load runs in two passes: SceneBuilder or
 * PrepareAssets first creates every instance and registers its ids in a Session, then the Session
 * resolves the references and hook listeners that the ReadContext collected along the way. Only
 * after both are filled in are the instances validated. The Session and the context are shared by
 * all steps of one load and hold raw pointers, while ownership stays with the prepared result. The
 * first error ends the load, reported with the JSON path where it arose.
 */
#include "platform/scene/SceneLoader.h"

#include <map>

#include "platform/io/Files.h"
#include "platform/reflect/Codec.h"
#include "platform/reflect/JsonText.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/World.h"

namespace Platform
{

namespace
{

// How deeply scene objects may nest (each level is two levels of JSON, well inside kMaxJsonDepth).
constexpr std::size_t kMaxObjectDepth = 250;

// One load: the ids of the document, and the resolution of references and listeners.
class Session
{
public:
    // `assets` may be null, in which case ids are looked up in the document only. The context is
    // held by reference, so it must outlive the session.
    Session(ReadContext& ctx, const AssetDatabase* assets) : m_Ctx(ctx), m_Assets(assets) {}

    // Callers open an "id" scope first, because the context's current path is stored here and is
    // what a later duplicate reports as the first use.
    void AddId(const std::string& id, Object* object)
    {
        // emplace leaves an existing entry alone, so on a duplicate `it` points at the first owner
        // and its path can go into the message.
        auto [it, inserted] = m_Ids.emplace(id, Entry{object, m_Ctx.Path()});
        if (!inserted)
        {
            m_Ctx.Fail("duplicate id \"" + id + "\" (first used at " + it->second.path + ")");
        }
        if (m_Assets && m_Assets->Find(id))
        {
            m_Ctx.Fail("duplicate id \"" + id + "\" (an asset already has it)");
        }
    }

    // Instance ids of an original tree, redirected to the copy.
    void AddCopy(InstanceId original, Object* copy) { m_Copies[original] = copy; }

    // Text keys are ids written by hand: the document is searched before the asset database.
    // Unsigned numbers are instance ids: the copies of this load come first, then the live
    // objects. With original 7 registered as copied, key 7 gives the copy, while key 20 from
    // outside the copied tree gives the live object 20. Other JSON kinds, negative numbers
    // included, give null.
    Object* Lookup(const Json& key) const
    {
        if (key.is_string())
        {
            const std::string id = key.get<std::string>();
            if (auto it = m_Ids.find(id); it != m_Ids.end())
            {
                return it->second.object;
            }
            return m_Assets ? m_Assets->Find(id) : nullptr;
        }
        if (key.is_number_unsigned())
        {
            const auto id = key.get<InstanceId>();
            if (auto it = m_Copies.find(id); it != m_Copies.end())
            {
                return it->second;
            }
            return Object::FindByInstanceId(id);
        }
        return nullptr;
    }

    // Renders a key for messages so that both forms can be told apart: the text id door becomes
    // "door" in quotes, the instance id 42 becomes #42.
    static std::string KeyText(const Json& key)
    {
        return key.is_string() ? "\"" + key.get<std::string>() + "\"" : "#" + WriteJsonText(key);
    }

    // Accepts objects without a registered type, since the messages that use it may be about just
    // such an object. `o` must not be null.
    static std::string TypeNameOf(const Object* o)
    {
        const TypeInfo* t = o->GetType();
        return t ? t->GetName() : "unregistered type";
    }

    // The object `key` names, converted to `expected`: a scene object id stands for its first
    // component of a component type.
    Object* ResolveAs(const Json& key, const TypeInfo* expected, const std::string& path) const
    {
        // Null never leaves this function: the FailAt calls do not return, and the code after them
        // relies on that.
        Object* target = Lookup(key);
        if (!target)
        {
            m_Ctx.FailAt(path, "no object, component or asset has the id " + KeyText(key));
        }
        // Without an expected type the object is returned as found. ResolveListener uses this to
        // get at the target before it knows which component is meant.
        if (!expected)
        {
            return target;
        }
        const TypeInfo* actual = target->GetType();
        if (actual && actual->IsA(expected))
        {
            return target;
        }
        // Tried only after the direct type match, so an id that already names a fitting component
        // is never redirected. The first fitting component in the object's order wins when there
        // are several.
        if (auto* object = dynamic_cast<SceneObject*>(target);
            object && expected->GetKind() == TypeKind::Component)
        {
            for (const auto& c : object->GetAllComponents())
            {
                if (c->GetType() && c->GetType()->IsA(expected))
                {
                    return c.get();
                }
            }
            m_Ctx.FailAt(path, "expected the id of a " + expected->GetName() + ", but object " +
                                   KeyText(key) + " has no " + expected->GetName() + " component");
        }
        m_Ctx.FailAt(path, "expected the id of a " + expected->GetName() + ", but " + KeyText(key) +
                               " is a " + TypeNameOf(target));
    }

    // Must run after the whole document is built: a reference may name an object that comes later
    // in the file, and its id is known only then.
    void ResolveReferences()
    {
        for (auto& request : m_Ctx.Refs())
        {
            const TypeInfo* expected = TypeRegistry::Get().Find(*request.type);
            request.assign(ResolveAs(request.key, expected, request.path));
        }
    }

    // A hook receives its listeners in one call, in document order, once all of them have
    // resolved. Each is reported under the hook's path plus its index, so the third listener of a
    // hook ends in "/2".
    void ResolveHooks()
    {
        for (auto& request : m_Ctx.Hooks())
        {
            std::vector<AuthoredListener> listeners;
            for (std::size_t i = 0; i < request.listeners.size(); ++i)
            {
                listeners.push_back(
                    ResolveListener(request, request.listeners[i], request.path + "/" + std::to_string(i)));
            }
            request.hook->SetAuthoredListeners(std::move(listeners));
        }
    }

    // Checks the invariants of every instance read.
    void Validate(const std::vector<std::pair<Object*, std::string>>& instances) const
    {
        // Runs after references and hooks are resolved, so that a type's check sees the final
        // field values. The instances need a registered type, which holds because they were
        // created through their TypeInfo.
        for (const auto& [object, path] : instances)
        {
            const TypeInfo* type = object->GetType();
            try
            {
                type->Validate(object);
            }
            catch (const std::invalid_argument& e)
            {
                // The check itself knows nothing of the document, so its exception is turned into
                // a load error carrying the path recorded when the instance was built.
                m_Ctx.FailAt(path, type->GetName() + ": " + e.what());
            }
        }
    }

private:
    // Works in stages: check the shape of the JSON, find the target, find the operation (which may
    // move the target to a component), choose among its forms, then settle the argument. Later
    // stages use the target and operation as the earlier ones left them, so the order matters.
    AuthoredListener ResolveListener(const ReadContext::HookRequest& request, const Json& json,
                                     const std::string& path)
    {
        if (!json.is_object())
        {
            m_Ctx.FailAt(path, "expected a listener {\"target\": id, \"operation\": name}, got " +
                                   DescribeJson(json));
        }
        // Unknown members are refused so that a misspelled "argument" does not silently turn into
        // a listener without one. "comment" is accepted and ignored.
        for (auto it = json.begin(); it != json.end(); ++it)
        {
            if (it.key() != "target" && it.key() != "operation" && it.key() != "argument" &&
                it.key() != "comment")
            {
                m_Ctx.FailAt(path + "/" + it.key(), "unknown listener member \"" + it.key() +
                                                        "\" (expected target, operation, argument)");
            }
        }
        if (!json.contains("target") || !(json["target"].is_string() || json["target"].is_number_unsigned()))
        {
            m_Ctx.FailAt(path + "/target", "expected the id of the listener's target");
        }
        if (!json.contains("operation") || !json["operation"].is_string())
        {
            m_Ctx.FailAt(path + "/operation", "expected the name of an operation");
        }
        std::string opName = json["operation"].get<std::string>();
        // Resolved without an expected type, because the operation name decides whether the object
        // itself or one of its components is called.
        Object* target = ResolveAs(json["target"], nullptr, path + "/target");

        // "Type.Operation" on a scene object: the object's first component of that type.
        if (const auto dot = opName.find('.'); dot != std::string::npos)
        {
            // The split is at the first dot: "Door.Open" gives the type "Door" and, further down,
            // the operation "Open".
            const std::string typeName = opName.substr(0, dot);
            const TypeInfo* type = TypeRegistry::Get().Find(typeName);
            auto* object = dynamic_cast<SceneObject*>(target);
            if (!type || !object)
            {
                m_Ctx.FailAt(path + "/operation",
                             "\"Type.Operation\" needs a registered type and a scene object "
                             "target; \"" +
                                 typeName + "\" on " + TypeNameOf(target) + " is not");
            }
            // The same id is resolved a second time, now with the type, which picks the first
            // component of that type or fails with a message naming it.
            target = ResolveAs(json["target"], type, path + "/target");
            opName = opName.substr(dot + 1);
        }

        const TypeInfo* targetType = target->GetType();
        const OperationInfo* op = targetType ? targetType->FindOperation(opName) : nullptr;
        // The scene object's own operations take precedence; its components are searched only when
        // it has none of that name. `targetType` keeps describing the scene object, so it must not
        // be used for the component found here.
        if (auto* object = dynamic_cast<SceneObject*>(target); !op && object)
        {
            // An operation of no scene object: the object's first component that has it.
            for (const auto& c : object->GetAllComponents())
            {
                // `op` is assigned inside the condition, so it stays null when the loop ends
                // without a match and the check below reports the failure.
                if (const TypeInfo* t = c->GetType(); t && (op = t->FindOperation(opName)))
                {
                    target = c.get();
                    break;
                }
            }
        }
        if (!op)
        {
            // Lists the operations of the type that was searched first, to make a misspelled name
            // easy to correct.
            std::string known;
            if (targetType)
            {
                for (const OperationInfo* o : targetType->GetAllOperations())
                {
                    known += (known.empty() ? "" : ", ") + o->GetName();
                }
            }
            m_Ctx.FailAt(path + "/operation",
                         "unknown operation \"" + opName + "\" of " + TypeNameOf(target) +
                             (known.empty() ? " (it has none)" : " (operations: " + known + ")"));
        }

        // Lookup by name gives just one form of an overloaded operation. The argument kind is read
        // only after this call, since another form may take another kind.
        op = ChooseForm(*target, *op, request.signature, json);

        AuthoredListener listener;
        listener.target = Ref<Object>(target);
        listener.operation = op;
        const ValueKind kind = op->GetArgumentKind();
        const std::string opText = TypeNameOf(target) + "." + opName;
        if (json.contains("argument"))
        {
            // Tests for the presence of the member, not its value, so even "argument": null is
            // refused for an operation that takes nothing.
            if (kind == ValueKind::None)
            {
                m_Ctx.FailAt(path + "/argument", opText + " takes no argument");
            }
            listener.hasFixedArgument = true;
            listener.fixedArgument = ReadArgument(*op, json["argument"], path + "/argument", opText);
        }
        else if (kind != ValueKind::None)
        {
            // With no fixed argument the value must come from the hook, so the two kinds have to
            // match exactly; a hook that passes an Int does not fit an operation that takes a
            // Float. An operation that takes nothing skips this branch and fits every hook.
            const HookSignature& sig = request.signature;
            bool fits = sig.kind == kind;
            if (fits && kind == ValueKind::Object)
            {
                const TypeInfo* passed = sig.objectType ? TypeRegistry::Get().Find(*sig.objectType) : nullptr;
                const TypeInfo* wanted = TypeRegistry::Get().Find(*op->GetArgumentObjectType());
                // For objects the passed type must be the wanted one or derive from it. A type
                // name that is not registered gives null and counts as no fit.
                fits = passed && wanted && passed->IsA(wanted);
            }
            if (!fits)
            {
                const std::string passed = sig.kind == ValueKind::Object && sig.objectType
                                               ? detail::DescribeObjectType(*sig.objectType)
                                               : std::string(ValueKindName(sig.kind));
                m_Ctx.FailAt(path + "/operation", opText + " takes a " + op->DescribeArgument() +
                                                      " but the hook passes " +
                                                      (sig.kind == ValueKind::None ? "nothing"
                                                       : sig.kind == ValueKind::Unsupported
                                                           ? "a value that authored listeners cannot take"
                                                           : "a " + passed) +
                                                      "; give it a fixed \"argument\"");
            }
        }
        return listener;
    }

    // Of an operation with several forms, the one the listener means: with a fixed argument,
    // the form that takes it (an id of an object of the form's type first); without one, the
    // form that takes what the hook passes, else the one that takes nothing. `found` when the
    // operation has one form or none fits (its messages then say what is wrong).
    const OperationInfo* ChooseForm(const Object& target, const OperationInfo& found,
                                    const HookSignature& sig, const Json& json) const
    {
        const TypeInfo* type = target.GetType();
        const std::vector<const OperationInfo*> forms =
            type ? type->FindOperations(found.GetName()) : std::vector<const OperationInfo*>{};
        // Also covers a target without a registered type, for which the list is empty.
        if (forms.size() < 2)
        {
            return &found;
        }
        // Call it only for a form whose argument kind is Object, because it dereferences the name
        // of the argument's object type.
        const auto takesObject = [](const OperationInfo& op, const TypeInfo* passed)
        {
            const TypeInfo* wanted = TypeRegistry::Get().Find(*op.GetArgumentObjectType());
            return passed && wanted && passed->IsA(wanted);
        };
        if (json.contains("argument"))
        {
            const Json& argument = json["argument"];
            // A string can be an id or plain text. If it names an object that some form accepts,
            // that form wins over one taking a String; otherwise the loop below treats it as text.
            if (argument.is_string() || argument.is_number_unsigned())
            {
                if (const Object* object = Lookup(argument))
                {
                    for (const OperationInfo* op : forms)
                    {
                        if (op->GetArgumentKind() == ValueKind::Object && takesObject(*op, object->GetType()))
                        {
                            return op;
                        }
                    }
                }
            }
            // The first form whose kind matches the JSON is taken, so the order of `forms`
            // matters: 2.5 matches only Float, but 3 matches both Int and Float and goes to
            // whichever comes first. null selects a form that takes an object.
            for (const OperationInfo* op : forms)
            {
                const ValueKind kind = op->GetArgumentKind();
                if ((kind == ValueKind::Bool && argument.is_boolean()) ||
                    (kind == ValueKind::Int && argument.is_number_integer()) ||
                    (kind == ValueKind::Float && argument.is_number()) ||
                    (kind == ValueKind::String && argument.is_string()) ||
                    (kind == ValueKind::Object && argument.is_null()))
                {
                    return op;
                }
            }
            return &found;
        }
        // A hook that passes nothing matches no form here, because None is excluded, and goes on
        // to the loop below.
        for (const OperationInfo* op : forms)
        {
            if (op->GetArgumentKind() == sig.kind && sig.kind != ValueKind::None &&
                (sig.kind != ValueKind::Object ||
                 takesObject(*op, sig.objectType ? TypeRegistry::Get().Find(*sig.objectType) : nullptr)))
            {
                return op;
            }
        }
        // A form without an argument can follow any hook, whose value is then dropped. It is the
        // second choice, so that a form able to use the value is preferred.
        for (const OperationInfo* op : forms)
        {
            if (op->GetArgumentKind() == ValueKind::None)
            {
                return op;
            }
        }
        return &found;
    }

    // Reads a fixed argument strictly by the operation's kind, without converting between kinds.
    // The caller has already ruled out operations that take nothing.
    Value ReadArgument(const OperationInfo& op, const Json& json, const std::string& path,
                       const std::string& opText)
    {
        Value v;
        v.kind = op.GetArgumentKind();
        // Does not return, so each case below may read the value right after its check.
        auto fail = [&](const std::string& what)
        { m_Ctx.FailAt(path, "expected " + what + " for " + opText + ", got " + DescribeJson(json)); };
        switch (v.kind)
        {
        case ValueKind::Bool:
            if (!json.is_boolean())
            {
                fail("true or false");
            }
            v.b = json.get<bool>();
            break;
        case ValueKind::Int:
            // A number stored as floating point is refused even when it is whole, such as 2.0. The
            // Float case is wider and takes 3 as 3.0.
            if (!json.is_number_integer())
            {
                fail("an integer");
            }
            v.i = json.get<std::int32_t>();
            break;
        case ValueKind::Float:
            if (!json.is_number())
            {
                fail("a number");
            }
            v.f = json.get<float>();
            break;
        case ValueKind::String:
            if (!json.is_string())
            {
                fail("a string");
            }
            v.s = json.get<std::string>();
            break;
        case ValueKind::Object:
            // null is a valid object argument: the kind stays Object and the reference keeps its
            // default value.
            if (json.is_null())
            {
                break;
            }
            if (!json.is_string() && !json.is_number_unsigned())
            {
                fail("the id of a " + op.DescribeArgument());
            }
            // The same resolution as for field references, so the id of a scene object may stand
            // for its first component of the wanted type.
            v.object =
                Ref<Object>(ResolveAs(json, TypeRegistry::Get().Find(*op.GetArgumentObjectType()), path));
            break;
        default:
            break;
        }
        return v;
    }

    // What an id stands for, and where it was first used, which is needed only to report a
    // duplicate.
    struct Entry
    {
        Object* object;
        std::string path;
    };
    ReadContext& m_Ctx;
    const AssetDatabase* m_Assets;
    // The pointers do not own. They stay valid while the tree grows, because the instances live on
    // the heap and only their unique_ptrs are moved.
    std::map<std::string, Entry> m_Ids;
    // Keyed by the original's instance id. It is consulted before the live objects, which is what
    // keeps references inside a copied tree within the copy.
    std::map<InstanceId, Object*> m_Copies;
};

// `json` must already be known to be an object, since the members are read by key. "comment" is
// allowed everywhere in addition to `allowed`, and its value is never looked at.
void CheckMembers(ReadContext& ctx, const Json& json, std::initializer_list<const char*> allowed,
                  const char* what)
{
    for (auto it = json.begin(); it != json.end(); ++it)
    {
        bool ok = it.key() == "comment";
        for (const char* a : allowed)
        {
            ok = ok || it.key() == a;
        }
        if (!ok)
        {
            std::string list;
            for (const char* a : allowed)
            {
                list += (list.empty() ? "" : ", ") + std::string(a);
            }
            // Extends the current path by the offending member, so the error points at it and not
            // at the object around it.
            ReadContext::Scope scope(ctx, it.key());
            ctx.Fail("unknown member \"" + it.key() + "\" of " + what + " (expected " + list + ")");
        }
    }
}

// The fallback is for an absent member only. A member that is present goes through ReadValue even
// when it is null, so a wrong value is not quietly replaced by the default.
template <class T>
T ReadMember(ReadContext& ctx, const Json& json, const char* key, T fallback)
{
    if (!json.contains(key))
    {
        return fallback;
    }
    ReadContext::Scope scope(ctx, key);
    T value{};
    ReadValue(value, json[key], ctx);
    return value;
}

// An empty result means that there is no id. This is unambiguous because an id written as "" is an
// error.
std::string ReadId(ReadContext& ctx, const Json& json)
{
    if (!json.contains("id"))
    {
        return {};
    }
    ReadContext::Scope scope(ctx, "id");
    if (!json["id"].is_string() || json["id"].get<std::string>().empty())
    {
        ctx.Expected("a non-empty string id", json["id"]);
    }
    return json["id"].get<std::string>();
}

// The instance id of the original an object or component is a copy of.
InstanceId ReadInstance(ReadContext& ctx, const Json& json)
{
    // Callers check that the member exists before calling, since reading a missing key of a const
    // Json is not allowed.
    ReadContext::Scope scope(ctx, "instance");
    if (!json["instance"].is_number_unsigned())
    {
        ctx.Expected("an instance id", json["instance"]);
    }
    return json["instance"].get<InstanceId>();
}

// Creates the objects and components of one document and registers them with the session as it
// goes. It resolves nothing itself: when a field is read, the object it refers to may not exist
// yet.
class SceneBuilder
{
public:
    SceneBuilder(World& world, ReadContext& ctx, Session& session)
        : m_World(world), m_Ctx(ctx), m_Session(session)
    {
    }

    // Returns the finished subtree, owned by the caller. `parent` is stored as a plain back
    // pointer and is null for a root. If anything fails, the unique_ptr frees what was built so
    // far.
    std::unique_ptr<SceneObject> BuildObject(const Json& json, SceneObject* parent)
    {
        // Children are built by recursion: the depth is bounded so that a document made in code
        // (files are bounded by their JSON depth already) cannot overflow the stack.
        if (m_Depth >= kMaxObjectDepth)
        {
            m_Ctx.Fail("scene objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
        // Lowers the depth again on every way out, including an exception, so siblings start from
        // the same level. It is set up after the check so that a refused level is not counted.
        struct DepthScope
        {
            std::size_t& depth;
            ~DepthScope() { --depth; }
        } depthScope{++m_Depth};
        if (!json.is_object())
        {
            m_Ctx.Expected("an object {\"name\": ..., \"components\": [...]}", json);
        }
        CheckMembers(m_Ctx, json,
                     {"id", "instance", "name", "tag", "layer", "active", "position", "rotation", "euler",
                      "scale", "components", "children"},
                     "a scene object");
        std::unique_ptr<SceneObject> object = NewObject();
        const std::string id = ReadId(m_Ctx, json);
        if (!id.empty())
        {
            ReadContext::Scope scope(m_Ctx, "id");
            // Registered before components and children are read, so a duplicate further down is
            // reported against this object as the first use.
            m_Session.AddId(id, object.get());
        }
        // Present in documents made by WriteObject, where it links the new object to its original.
        if (json.contains("instance"))
        {
            m_Session.AddCopy(ReadInstance(m_Ctx, json), object.get());
        }
        // An unnamed object takes its id as its name, or "Object" when it has neither.
        object->SetName(ReadMember<std::string>(m_Ctx, json, "name", id.empty() ? "Object" : id));
        object->SetTag(ReadMember<std::string>(m_Ctx, json, "tag", "Untagged"));
        if (json.contains("layer"))
        {
            const std::int32_t layer = ReadMember<std::int32_t>(m_Ctx, json, "layer", 0);
            // ReadMember has closed its own scope by now, so it is opened again to make a range
            // error such as 32 point at the layer.
            ReadContext::Scope scope(m_Ctx, "layer");
            if (layer < 0 || layer > 31)
            {
                m_Ctx.Fail("a layer from 0 to 31, not " + std::to_string(layer));
            }
            object->SetLayer(layer);
        }
        ObjectAccess::ActiveSelf(*object) = ReadMember<bool>(m_Ctx, json, "active", true);
        ObjectAccess::Position(*object) = ReadMember<Vec3>(m_Ctx, json, "position", Vec3(0.0f));
        // Refused because the euler angles are applied after the rotation and would silently
        // replace it.
        if (json.contains("rotation") && json.contains("euler"))
        {
            m_Ctx.Fail("give either \"rotation\" or \"euler\", not both");
        }
        ObjectAccess::Rotation(*object) = ReadMember<Quat>(m_Ctx, json, "rotation", IdentityRotation());
        if (json.contains("euler"))
        {
            ObjectAccess::Rotation(*object) = FromEuler(ReadMember<Vec3>(m_Ctx, json, "euler", Vec3(0.0f)));
        }
        ObjectAccess::Scale(*object) = ReadMember<Vec3>(m_Ctx, json, "scale", Vec3(1.0f));
        ObjectAccess::Parent(*object) = parent;

        if (json.contains("components"))
        {
            ReadContext::Scope scope(m_Ctx, "components");
            const Json& list = json["components"];
            if (!list.is_array())
            {
                m_Ctx.Expected("an array of components", list);
            }
            for (std::size_t i = 0; i < list.size(); ++i)
            {
                ReadContext::Scope item(m_Ctx, i);
                // Components are appended in document order. This order decides which one is used
                // when an id or an operation name could mean several.
                BuildComponent(*object, list[i]);
            }
        }
        if (json.contains("children"))
        {
            ReadContext::Scope scope(m_Ctx, "children");
            const Json& list = json["children"];
            if (!list.is_array())
            {
                m_Ctx.Expected("an array of scene objects", list);
            }
            for (std::size_t i = 0; i < list.size(); ++i)
            {
                ReadContext::Scope item(m_Ctx, i);
                // The parent pointer handed down stays valid when `object` is returned, because
                // moving the unique_ptr does not move the object.
                ObjectAccess::Children(*object).push_back(BuildObject(list[i], object.get()));
            }
        }
        return object;
    }

    // The components built so far with their paths, for Session::Validate. Scene objects are not
    // in the list. The pointers are good only as long as the built trees exist.
    std::vector<std::pair<Object*, std::string>>& Instances() { return m_Instances; }

private:
    std::unique_ptr<SceneObject> NewObject() { return ObjectAccess::NewDetached(m_World); }

    // Checks the type before creating anything, then fills the component and attaches it as the
    // last step.
    void BuildComponent(SceneObject& object, const Json& json)
    {
        if (!json.is_object())
        {
            m_Ctx.Expected("a component {\"type\": ..., \"fields\": {...}}", json);
        }
        CheckMembers(m_Ctx, json, {"id", "instance", "type", "enabled", "fields"}, "a component");
        if (!json.contains("type") || !json["type"].is_string())
        {
            ReadContext::Scope scope(m_Ctx, "type");
            m_Ctx.Fail("expected the component's type name");
        }
        const std::string typeName = json["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        // The kind check is also what makes the static_cast below valid: only a component type
        // gets past it.
        if (!type || type->GetKind() != TypeKind::Component)
        {
            ReadContext::Scope scope(m_Ctx, "type");
            m_Ctx.Fail("unknown component type \"" + typeName + "\"" +
                       (type ? " (it is a " +
                                   std::string(type->GetKind() == TypeKind::Asset ? "data asset" : "record") +
                                   " type)"
                             : ""));
        }
        if (type->IsAbstract())
        {
            ReadContext::Scope scope(m_Ctx, "type");
            m_Ctx.Fail("component type \"" + typeName + "\" is abstract");
        }
        std::unique_ptr<Object> made = type->Create();
        auto* component = static_cast<SceneComponent*>(made.release());
        // Takes ownership right after the downcast, so that a failure in the id or the fields
        // still frees the component.
        std::unique_ptr<SceneComponent> owned(component);
        ObjectAccess::Owner(*component) = &object;
        ObjectAccess::Enabled(*component) = ReadMember<bool>(m_Ctx, json, "enabled", true);
        const std::string id = ReadId(m_Ctx, json);
        if (!id.empty())
        {
            ReadContext::Scope scope(m_Ctx, "id");
            m_Session.AddId(id, component);
        }
        if (json.contains("instance"))
        {
            m_Session.AddCopy(ReadInstance(m_Ctx, json), component);
        }
        // Recorded outside the "fields" scope, so a failed validation is reported at the component
        // as a whole.
        m_Instances.emplace_back(component, m_Ctx.Path());
        if (json.contains("fields"))
        {
            ReadContext::Scope scope(m_Ctx, "fields");
            ReadRecordFields(*type, component, json["fields"], m_Ctx);
        }
        ObjectAccess::Components(object).push_back(std::move(owned));
    }

    World& m_World;
    ReadContext& m_Ctx;
    Session& m_Session;
    std::vector<std::pair<Object*, std::string>> m_Instances;
    // The nesting level of the object being built; back at 0 between roots.
    std::size_t m_Depth = 0;
};

} // namespace

// Both failures become a LoadError that starts with the path. Reading and parsing have separate
// try blocks, so an unreadable file is not mistaken for malformed JSON.
Json SceneLoader::ReadJsonFile(const std::string& path)
{
    std::string text;
    try
    {
        text = Files::ReadAllText(path);
    }
    catch (const std::runtime_error&)
    {
        throw LoadError(path + ": cannot open the file");
    }
    try
    {
        return ParseJsonText(text);
    }
    catch (const JsonTextError& e)
    {
        throw LoadError(path + ": " + e.what());
    }
}

// Looks only at the top-level member names. A document with both "objects" and "assets" counts as
// a scene, and Prepare then refuses "assets" as an unknown member.
SceneLoader::FileKind SceneLoader::KindOf(const Json& document, const std::string& file)
{
    if (document.is_object() && document.contains("objects"))
    {
        return FileKind::Scene;
    }
    if (document.is_object() && document.contains("assets"))
    {
        return FileKind::Assets;
    }
    throw LoadError(file +
                    ": /: expected a scene {\"objects\": [...]} or an asset file {\"assets\": [...]}, got " +
                    DescribeJson(document));
}

// The result owns the root objects, and they own everything below them. On an error the exception
// leaves before the return and the partly built trees are destroyed with `scene`.
PreparedScene SceneLoader::Prepare(World& world, const Json& document, const std::string& file)
{
    ReadContext ctx(file);
    if (!document.is_object() || !document.contains("objects"))
    {
        ctx.Expected("a scene {\"objects\": [...]}", document);
    }
    CheckMembers(ctx, document, {"objects"}, "a scene");
    // Passing the world's assets lets the scene refer to them by id and also forbids a scene
    // object or component to reuse one of their ids.
    Session session(ctx, &world.Assets());
    SceneBuilder builder(world, ctx, session);
    PreparedScene scene;
    {
        ReadContext::Scope scope(ctx, "objects");
        const Json& list = document["objects"];
        if (!list.is_array())
        {
            ctx.Expected("an array of scene objects", list);
        }
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            ReadContext::Scope item(ctx, i);
            scene.roots.push_back(builder.BuildObject(list[i], nullptr));
        }
    }
    // Starts only when all roots are built, so objects of different roots can refer to each other
    // in either direction. Validation comes last because it has to see the resolved values.
    session.ResolveReferences();
    session.ResolveHooks();
    session.Validate(builder.Instances());
    return scene;
}

// Follows the same two passes as Prepare, but over a flat list, so no builder is needed. The
// assets are handed back to the caller with their ids and are not added to `database` here.
PreparedAssets SceneLoader::PrepareAssets(AssetDatabase& database, const Json& document,
                                          const std::string& file)
{
    ReadContext ctx(file);
    if (!document.is_object() || !document.contains("assets"))
    {
        ctx.Expected("an asset file {\"assets\": [...]}", document);
    }
    CheckMembers(ctx, document, {"assets"}, "an asset file");
    // The database serves two purposes: assets in the file may refer to ones already in it, and an
    // id it already holds is refused.
    Session session(ctx, &database);
    PreparedAssets prepared;
    std::vector<std::pair<Object*, std::string>> instances;
    ReadContext::Scope scope(ctx, "assets");
    const Json& list = document["assets"];
    if (!list.is_array())
    {
        ctx.Expected("an array of assets", list);
    }
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        ReadContext::Scope item(ctx, i);
        const Json& json = list[i];
        if (!json.is_object())
        {
            ctx.Expected("an asset {\"id\": ..., \"type\": ..., \"fields\": {...}}", json);
        }
        CheckMembers(ctx, json, {"id", "type", "name", "fields"}, "an asset");
        const std::string id = ReadId(ctx, json);
        // Optional for scene objects but required here, because the id is the key under which the
        // asset is returned.
        if (id.empty())
        {
            ctx.Fail("an asset needs an \"id\"");
        }
        if (!json.contains("type") || !json["type"].is_string())
        {
            ReadContext::Scope s(ctx, "type");
            ctx.Fail("expected the asset's type name");
        }
        const std::string typeName = json["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        // Checked before Create and the cast to DataAsset, both of which need a concrete asset
        // type.
        if (!type || type->GetKind() != TypeKind::Asset || type->IsAbstract())
        {
            ReadContext::Scope s(ctx, "type");
            ctx.Fail("unknown data asset type \"" + typeName + "\"");
        }
        std::unique_ptr<Object> made = type->Create();
        std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
        asset->SetName(ReadMember<std::string>(ctx, json, "name", id));
        {
            // Closed again before the path is recorded for validation, so that path names the
            // asset and not its id.
            ReadContext::Scope s(ctx, "id");
            session.AddId(id, asset.get());
        }
        instances.emplace_back(asset.get(), ctx.Path());
        if (json.contains("fields"))
        {
            ReadContext::Scope s(ctx, "fields");
            ReadRecordFields(*type, asset.get(), json["fields"], ctx);
        }
        // Moves only the unique_ptr; the pointers kept in the session and in `instances` still
        // point at the same asset.
        prepared.assets.emplace_back(id, std::move(asset));
    }
    session.ResolveReferences();
    session.ResolveHooks();
    session.Validate(instances);
    return prepared;
}

// Writes the format that BuildObject reads, with numeric instance ids in place of text ids. The
// copy therefore claims no text id that could clash, and its parts can still be matched with the
// originals.
Json SceneLoader::WriteObject(const SceneObject& object)
{
    WriteContext wctx;
    Json json = Json::object();
    json["instance"] = object.GetInstanceId();
    json["name"] = object.GetName();
    json["tag"] = object.GetTag();
    // Left out for layer 0; BuildObject then does not set a layer at all.
    if (object.GetLayer() != 0)
    {
        json["layer"] = object.GetLayer();
    }
    json["active"] = object.IsActiveSelf();
    // Local values, because the reader stores them directly as the object's own transform under
    // its parent.
    WriteValue(object.GetLocalPosition(), json["position"], wctx);
    WriteValue(object.GetLocalRotation(), json["rotation"], wctx);
    WriteValue(object.GetLocalScale(), json["scale"], wctx);
    Json components = Json::array();
    for (const auto& c : object.GetAllComponents())
    {
        const TypeInfo* type = c->GetType();
        if (!type || c->IsDestroyRequested())
        {
            continue; // an unregistered component cannot be described, so it is not copied
        }
        Json entry = Json::object();
        entry["instance"] = c->GetInstanceId();
        entry["type"] = type->GetName();
        entry["enabled"] = c->IsEnabled();
        // Indexing with "fields" creates the member, and the record is written straight into it.
        WriteRecordFields(*type, c.get(), entry["fields"], wctx);
        components.push_back(std::move(entry));
    }
    json["components"] = std::move(components);
    Json children = Json::array();
    for (std::size_t i = 0; i < object.GetChildCount(); ++i)
    {
        // Children that are about to be destroyed are skipped with their whole subtree, as such
        // components are above.
        if (!object.GetChild(i)->IsDestroyRequested())
        {
            children.push_back(WriteObject(*object.GetChild(i)));
        }
    }
    json["children"] = std::move(children);
    return json;
}

// Copies by writing and reading back, so a copy passes the same checks as a loaded scene. If the
// original tree has instances 7 and 9, a reference to 9 inside it leads to the copy of 9, while
// one to 20 outside it still leads to the live object 20. The copy becomes the single root of the
// result.
PreparedScene SceneLoader::PrepareCopy(World& world, const SceneObject& original)
{
    const Json document = {{"objects", Json::array({WriteObject(original)})}};
    return Prepare(world, document, "copy of " + original.GetName());
}

} // namespace Platform
