#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shapes.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace Platform
{

namespace
{

enum class ContactKind : std::uint8_t
{
    Collision,
    Trigger,
    Trigger2D,
};

// One touching pair, `a` the one with the smaller instance id.
struct Contact
{
    ContactKind kind;
    InstanceId a;
    InstanceId b;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};           // from a towards b
    Vec3 relativeVelocity{0.0f}; // a's relative to b's
    float depth = 0.0f;
    // Where the pair's colliders stand in the order they were enabled: the reporting order.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

bool ReportedBefore(const Contact& x, const Contact& y)
{
    if (x.kind != y.kind)
    {
        return x.kind < y.kind;
    }
    return x.first != y.first ? x.first < y.first : x.second < y.second;
}

bool Before(const Contact& x, const Contact& y)
{
    if (x.kind != y.kind)
    {
        return x.kind < y.kind;
    }
    return x.a != y.a ? x.a < y.a : x.b < y.b;
}

// A collider taking part in this step, with its body and its shape.
template <class C>
struct Entry
{
    C* collider;
    Rigidbody* body;
    detail::Shape shape;
    std::uint32_t order; // in the order the colliders were enabled
};

// Calls `f(x, y)` for every pair of `entries` whose bounds overlap along the axis on which the
// shapes lie furthest apart (sort and sweep), `x` the one enabled first. Reorders `entries`.
template <class C, class F>
void ForEachNearPair(std::vector<Entry<C>>& entries, F&& f)
{
    if (entries.size() < 2)
    {
        return;
    }
    Vec3 low = entries.front().shape.centre;
    Vec3 high = low;
    for (const Entry<C>& e : entries)
    {
        low = glm::min(low, e.shape.centre);
        high = glm::max(high, e.shape.centre);
    }
    const Vec3 spread = high - low;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    auto lowest = [axis](const Entry<C>& e) { return e.shape.centre[axis] - e.shape.radius; };
    std::sort(entries.begin(), entries.end(),
              [&lowest](const Entry<C>& a, const Entry<C>& b) { return lowest(a) < lowest(b); });
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const float reach = entries[i].shape.centre[axis] + entries[i].shape.radius;
        for (std::size_t j = i + 1; j < count && lowest(entries[j]) <= reach; ++j)
        {
            Entry<C>& a = entries[i];
            Entry<C>& b = entries[j];
            if (a.order < b.order)
            {
                f(a, b);
            }
            else
            {
                f(b, a);
            }
        }
    }
}

// The contacts of one world, kept from one step to the next, and the step's scratch lists.
struct WorldState
{
    World* world = nullptr;
    std::vector<Contact> previous; // in the order found
    std::vector<Contact> current;
    std::vector<Contact> previousSorted; // the same, sorted for look-ups
    std::vector<Contact> currentSorted;
    std::vector<Entry<Collider>> colliders;
    std::vector<Entry<Collider2D>> colliders2D;
};

std::vector<WorldState>& States()
{
    static std::vector<WorldState> states;
    return states;
}

// Whether no contact of `state` names a collider that still exists (its world is gone, or it has
// no contacts).
bool IsIdle(const WorldState& state)
{
    return std::none_of(state.previous.begin(), state.previous.end(),
                        [](const Contact& c) {
                            return ObjectTable::Resolve(c.a) != nullptr ||
                                   ObjectTable::Resolve(c.b) != nullptr;
                        });
}

// The state of `world`. A world seen for the first time takes over an idle state (one of a world
// that is gone, or of one that will take a state back when it needs it), so that worlds that
// come and go do not pile states up.
WorldState& StateOf(World& world)
{
    for (WorldState& s : States())
    {
        if (s.world == &world)
        {
            return s;
        }
    }
    WorldState* idle = nullptr;
    for (WorldState& s : States())
    {
        if (IsIdle(s))
        {
            idle = &s;
            break;
        }
    }
    if (!idle)
    {
        idle = &States().emplace_back();
    }
    idle->world = &world;
    idle->previous.clear();
    idle->previousSorted.clear();
    return *idle;
}

bool Takes(const SceneComponent& c, const World& world)
{
    return c.IsActiveAndEnabled() && !c.IsDestroyRequested() && &c.GetWorld() == &world;
}

bool Dynamic(const Rigidbody* body)
{
    return body && !body->m_IsKinematic;
}

// Whether a pair of bodies can touch at all: not one and the same body, no body that has its
// detection off, and (for trigger volumes) at least one body.
bool Eligible(const Rigidbody* x, const Rigidbody* y)
{
    if (x == y)
    {
        return false; // both static, or parts of one body
    }
    return (!x || x->m_DetectCollisions) && (!y || y->m_DetectCollisions);
}

// The start of an exception line about `call` of `component`.
std::string Where(const SceneComponent& component, const char* call)
{
    const TypeInfo* type = component.GetType();
    return (type ? type->GetName() : std::string("SceneComponent")) + "." + call + ": ";
}

// A contact call whose listener throws is logged as an exception line naming the listener's type
// and the call; the step goes on.
template <class F>
void Guarded(SceneComponent& component, const char* call, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        Log::Exception(Where(component, call) + e.what(), &component);
    }
    catch (...)
    {
        Log::Exception(Where(component, call) + "an exception of unknown type", &component);
    }
}

// Calls `f` on every enabled contact listener of `object`.
template <class F>
void ForListeners(SceneObject& object, const char* call, F&& f)
{
    const auto& components = object.GetAllComponents();
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count && i < components.size(); ++i)
    {
        SceneComponent* c = components[i].get();
        if (!c->IsActiveAndEnabled() || c->IsDestroyRequested())
        {
            continue;
        }
        if (auto* listener = dynamic_cast<ContactListener*>(c))
        {
            Guarded(*c, call, [&] { f(*listener); });
        }
    }
}

// The objects that hear of a contact of `collider`: its own and its body's.
template <class F>
void Notify(SceneComponent& collider, const char* call, F&& f)
{
    ForListeners(collider.GetObject(), call, f);
    if (Rigidbody* body = PhysicsWorld::FindBody(collider);
        body && &body->GetObject() != &collider.GetObject())
    {
        ForListeners(body->GetObject(), call, f);
    }
}

enum class Phase
{
    Enter,
    Stay,
    Exit,
};

template <class C>
C* Resolve(InstanceId id)
{
    return dynamic_cast<C*>(ObjectTable::Resolve(id));
}

// The contact calls of one pair, to both sides; a side whose collider is gone hears nothing,
// and neither side hears of a collider that is gone.
void Report(const Contact& contact, Phase phase)
{
    static constexpr const char* kTrigger[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    static constexpr const char* kCollision[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    static constexpr const char* kTrigger2D[] = {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
    const auto p = static_cast<std::size_t>(phase);
    if (contact.kind == ContactKind::Trigger2D)
    {
        Collider2D* a = Resolve<Collider2D>(contact.a);
        Collider2D* b = Resolve<Collider2D>(contact.b);
        if (!a || !b)
        {
            return;
        }
        auto call = [phase](Collider2D& other)
        {
            return [phase, &other](ContactListener& l)
            {
                phase == Phase::Enter  ? l.OnTriggerEnter2D(other)
                : phase == Phase::Stay ? l.OnTriggerStay2D(other)
                                       : l.OnTriggerExit2D(other);
            };
        };
        Notify(*a, kTrigger2D[p], call(*b));
        Notify(*b, kTrigger2D[p], call(*a));
        return;
    }
    Collider* a = Resolve<Collider>(contact.a);
    Collider* b = Resolve<Collider>(contact.b);
    if (!a || !b)
    {
        return;
    }
    if (contact.kind == ContactKind::Trigger)
    {
        auto call = [phase](Collider& other)
        {
            return [phase, &other](ContactListener& l)
            {
                phase == Phase::Enter  ? l.OnTriggerEnter(other)
                : phase == Phase::Stay ? l.OnTriggerStay(other)
                                       : l.OnTriggerExit(other);
            };
        };
        Notify(*a, kTrigger[p], call(*b));
        Notify(*b, kTrigger[p], call(*a));
        return;
    }
    auto call = [phase](const Collision& collision)
    {
        return [phase, &collision](ContactListener& l)
        {
            phase == Phase::Enter  ? l.OnCollisionEnter(collision)
            : phase == Phase::Stay ? l.OnCollisionStay(collision)
                                   : l.OnCollisionExit(collision);
        };
    };
    const Collision toA{b,
                        PhysicsWorld::FindBody(*b),
                        contact.point,
                        -contact.normal,
                        contact.relativeVelocity,
                        contact.depth};
    const Collision toB{a,
                        PhysicsWorld::FindBody(*a),
                        contact.point,
                        contact.normal,
                        -contact.relativeVelocity,
                        contact.depth};
    Notify(*a, kCollision[p], call(toA));
    Notify(*b, kCollision[p], call(toB));
}

// Moves every cached shape of `body` by `delta` after a push.
void ShiftShapes(WorldState& s, const Rigidbody* body, const Vec3& delta)
{
    for (Entry<Collider>& e : s.colliders)
    {
        if (e.body == body)
        {
            e.shape.centre += delta;
        }
    }
}

// Pushes the bodies of a solid pair apart along the contact normal (n from x to y) and takes
// away the speed with which they approach each other.
void Separate(WorldState& s, Rigidbody* x, Rigidbody* y, const detail::ShapeContact& contact)
{
    const float invX = Dynamic(x) ? 1.0f / x->m_Mass : 0.0f;
    const float invY = Dynamic(y) ? 1.0f / y->m_Mass : 0.0f;
    const float sum = invX + invY;
    if (sum <= 0.0f)
    {
        return;
    }
    const Vec3& n = contact.normal;
    const Vec3 vx = x ? x->m_Velocity : Vec3(0.0f);
    const Vec3 vy = y ? y->m_Velocity : Vec3(0.0f);
    const float approach = glm::dot(vx - vy, n);
    if (invX > 0.0f)
    {
        const Vec3 delta = -n * (contact.depth * invX / sum);
        x->GetObject().SetPosition(x->GetObject().GetPosition() + delta);
        ShiftShapes(s, x, delta);
        if (approach > 0.0f)
        {
            x->m_Velocity -= n * (approach * invX / sum);
        }
    }
    if (invY > 0.0f)
    {
        const Vec3 delta = n * (contact.depth * invY / sum);
        y->GetObject().SetPosition(y->GetObject().GetPosition() + delta);
        ShiftShapes(s, y, delta);
        if (approach > 0.0f)
        {
            y->m_Velocity += n * (approach * invY / sum);
        }
    }
}

template <class C>
void Record(WorldState& s, ContactKind kind, const Entry<C>& ex, const Entry<C>& ey,
            const detail::ShapeContact& contact, const Vec3& relativeVelocity)
{
    const SceneComponent& x = *ex.collider;
    const SceneComponent& y = *ey.collider;
    const bool swap = y.GetInstanceId() < x.GetInstanceId();
    Contact c{kind, swap ? y.GetInstanceId() : x.GetInstanceId(),
              swap ? x.GetInstanceId() : y.GetInstanceId()};
    c.point = contact.point;
    c.normal = swap ? -contact.normal : contact.normal;
    c.relativeVelocity = swap ? -relativeVelocity : relativeVelocity;
    c.depth = contact.depth;
    c.first = ex.order;
    c.second = ey.order;
    s.current.push_back(c);
}

void FindContacts(WorldState& s, World& world)
{
    s.colliders.clear();
    for (Collider* c : Collider::GetEnabledColliders())
    {
        if (c && Takes(*c, world))
        {
            s.colliders.push_back({c, PhysicsWorld::FindBody(*c), detail::MakeShape(*c),
                                   static_cast<std::uint32_t>(s.colliders.size())});
        }
    }
    ForEachNearPair(s.colliders,
                    [&s](Entry<Collider>& x, Entry<Collider>& y)
                    {
                        if (!Eligible(x.body, y.body))
                        {
                            return;
                        }
                        const bool trigger = x.collider->m_IsTrigger || y.collider->m_IsTrigger;
                        if (!trigger && !Dynamic(x.body) && !Dynamic(y.body))
                        {
                            return; // kinematic and static solids pass through each other unreported
                        }
                        detail::ShapeContact contact;
                        if (!detail::Overlap(x.shape, y.shape, contact))
                        {
                            return;
                        }
                        const Vec3 vx = x.body ? x.body->m_Velocity : Vec3(0.0f);
                        const Vec3 vy = y.body ? y.body->m_Velocity : Vec3(0.0f);
                        Record(s, trigger ? ContactKind::Trigger : ContactKind::Collision, x, y, contact,
                               vx - vy);
                        if (!trigger)
                        {
                            Separate(s, x.body, y.body, contact);
                        }
                    });

    s.colliders2D.clear();
    for (Collider2D* c : Collider2D::GetEnabledColliders())
    {
        if (c && Takes(*c, world))
        {
            s.colliders2D.push_back({c, PhysicsWorld::FindBody(*c), detail::MakeShape2D(*c),
                                     static_cast<std::uint32_t>(s.colliders2D.size())});
        }
    }
    ForEachNearPair(s.colliders2D,
                    [&s](const Entry<Collider2D>& x, const Entry<Collider2D>& y)
                    {
                        if ((x.collider->m_IsTrigger || y.collider->m_IsTrigger) &&
                            Eligible(x.body, y.body) && detail::Overlap2D(x.shape, y.shape))
                        {
                            Record(s, ContactKind::Trigger2D, x, y, {}, Vec3(0.0f));
                        }
                    });
    // Reported in the order the colliders were enabled, whatever order the sweep found them in.
    std::sort(s.current.begin(), s.current.end(), ReportedBefore);
}

} // namespace

Rigidbody* PhysicsWorld::FindBody(const SceneComponent& collider)
{
    for (const SceneObject* o = &collider.GetObject(); o; o = o->GetParent())
    {
        if (Rigidbody* body = o->GetComponent<Rigidbody>(); body && body->IsActiveAndEnabled())
        {
            return body;
        }
    }
    return nullptr;
}

void PhysicsWorld::Step(World& world, float dt)
{
    bool anyBody = false;
    for (Rigidbody* body : Rigidbody::GetEnabledBodies())
    {
        if (body && Takes(*body, world))
        {
            body->Integrate(s_Gravity, dt);
            anyBody = true;
        }
    }
    // Every contact needs a body: a world without one, and without contacts to end, has
    // nothing more to do (and needs no state).
    if (!anyBody && std::none_of(States().begin(), States().end(),
                                 [&world](const WorldState& state)
                                 { return state.world == &world && !state.previous.empty(); }))
    {
        return;
    }
    WorldState& s = StateOf(world);
    s.current.clear();
    FindContacts(s, world);
    s.currentSorted.assign(s.current.begin(), s.current.end());
    std::sort(s.currentSorted.begin(), s.currentSorted.end(), Before);

    // Exits, then enters, then stays; each in the order the pairs were found (the order the
    // colliders were enabled in).
    auto missing = [](const std::vector<Contact>& sorted, const Contact& c)
    { return !std::binary_search(sorted.begin(), sorted.end(), c, Before); };
    for (const Contact& c : s.previous)
    {
        if (missing(s.currentSorted, c))
        {
            Report(c, Phase::Exit);
        }
    }
    for (const Contact& c : s.current)
    {
        if (missing(s.previousSorted, c))
        {
            Report(c, Phase::Enter);
        }
    }
    for (const Contact& c : s.current)
    {
        if (!missing(s.previousSorted, c))
        {
            Report(c, Phase::Stay);
        }
    }
    std::swap(s.previous, s.current);
    std::swap(s.previousSorted, s.currentSorted);
    s.current.clear();
}

} // namespace Platform
