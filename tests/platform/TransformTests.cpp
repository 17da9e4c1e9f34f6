/*
 * Checks the transforms of scene objects: world and local poses, reparenting, sibling order, path
 * lookup and aiming. Many tests hang objects under one parent that is moved, turned and scaled, so
 * an error in the order of these steps changes the result. World values are kept between reads,
 * and one test compares them with a freshly built chain after each kind of change above the
 * object.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;
using PlatformTests::SameRotation;

namespace
{

class TransformTest : public TestSupport::WorldFixture
{
protected:
    // A parent at (10, 0, 0), turned 90 degrees right, scaled 2.
    SceneObject* MakeTurnedParent()
    {
        SceneObject* p = Make("Parent");
        p->SetPosition({10, 0, 0});
        p->SetEulerAngles({0, 90, 0});
        p->SetLocalScale(Vec3(2.0f));
        return p;
    }

    // Lists names in sibling order, so that a test can compare the whole order at once.
    static std::vector<std::string> ChildNames(const SceneObject& o)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < o.GetChildCount(); ++i)
        {
            names.push_back(o.GetChild(i)->GetName());
        }
        return names;
    }
};

TEST_F(TransformTest, WorldPoseUnderATurnedScaledParent)
{
    SceneObject* parent = MakeTurnedParent();
    SceneObject* child = Make("Child", parent);
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalRotation(FromEuler({30, 0, 0}));
    child->SetLocalScale({1, 3, 1});

    // Local +X under a right turn is world -Z, doubled by the scale.
    EXPECT_TRUE(Near(child->GetPosition(), {10, 0, -2}));
    // The parent's turn of 90 is applied outside the child's pitch of 30, which combines to Euler
    // angles (30, 90, 0).
    EXPECT_TRUE(SameRotation(child->GetRotation(), FromEuler({30, 90, 0})));
    EXPECT_TRUE(Near(child->GetForward(), FromEuler({30, 90, 0}) * kForward));
    EXPECT_TRUE(Near(child->GetLossyScale(), {2, 6, 2}));

    // The target is (0, 0, 4) away from the parent. World +Z is local -X under the right turn, and
    // the scale of 2 halves it, giving (-2, 0, 0).
    child->SetPosition({10, 0, 4});
    EXPECT_TRUE(Near(child->GetLocalPosition(), {-2, 0, 0}));
    EXPECT_TRUE(Near(child->GetPosition(), {10, 0, 4}));

    child->SetRotation(FromEuler({0, 45, 0}));
    // World 45 less the parent's 90 leaves a local turn of -45.
    EXPECT_TRUE(SameRotation(child->GetLocalRotation(), FromEuler({0, -45, 0})));
    EXPECT_TRUE(Near(child->GetEulerAngles(), {0, 45, 0}, 0.01f));

    const Vec3 local{0.5f, -1.0f, 2.0f};
    EXPECT_TRUE(Near(child->InverseTransformPoint(child->TransformPoint(local)), local));
    EXPECT_TRUE(Near(child->TransformPoint(Vec3(0.0f)), child->GetPosition()));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseUnlessAskedNotTo)
{
    SceneObject* parent = MakeTurnedParent();
    SceneObject* mover = Make("Mover");
    mover->SetPosition({5, 5, 5});
    mover->SetEulerAngles({0, 30, 0});
    mover->SetLocalScale({4, 4, 4});

    mover->SetParent(parent);
    EXPECT_EQ(mover->GetParent(), parent);
    EXPECT_TRUE(Near(mover->GetPosition(), {5, 5, 5}));
    EXPECT_TRUE(SameRotation(mover->GetRotation(), FromEuler({0, 30, 0})));
    EXPECT_TRUE(Near(mover->GetLossyScale(), {4, 4, 4}));
    // To keep the world pose, the local scale becomes 4 / 2 = 2, and the local turn below becomes
    // 30 - 90 = -60.
    EXPECT_TRUE(Near(mover->GetLocalScale(), {2, 2, 2}));
    EXPECT_TRUE(SameRotation(mover->GetLocalRotation(), FromEuler({0, -60, 0})));

    // Without a parent, local and world values agree, and the object joins the scene's roots at
    // the end.
    mover->SetParent(nullptr);
    EXPECT_EQ(mover->GetParent(), nullptr);
    EXPECT_EQ(mover->GetScene(), scene);
    EXPECT_TRUE(Near(mover->GetLocalPosition(), {5, 5, 5}));
    EXPECT_EQ(scene->GetRoot(scene->GetRootCount() - 1), mover);

    // With false the local values stay and the world pose moves: (5, 5, 5) is doubled, turned to
    // (10, 10, -10) and shifted to (20, 10, -10).
    mover->SetParent(parent, false);
    EXPECT_TRUE(Near(mover->GetLocalPosition(), {5, 5, 5}));
    EXPECT_TRUE(Near(mover->GetPosition(), parent->TransformPoint({5, 5, 5})));
}

// World values are kept between reads: after any change above an object, its world values are
// those of a twin chain built fresh with the same local transforms (rounding aside: setting a
// rotation normalises it again).
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAbove)
{
    struct Change
    {
        const char* what;
        // A plain function pointer, so the entries must be lambdas without captures. The third
        // object is a separate root that serves as the new parent in the last two cases.
        void (*apply)(SceneObject& root, SceneObject& middle, SceneObject& other);
    };
    const Change changes[] = {
        {"root moved",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.SetLocalPosition({1, 2, 3});
         }},
        {"root turned",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.SetLocalRotation(FromEuler({0, 40, 0}));
         }},
        {"root scaled",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             r.SetLocalScale({1, 2, 3});
         }},
        {"middle placed in the world",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.SetPosition({-4, 0, 1});
         }},
        {"middle turned in the world",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.SetRotation(FromEuler({10, 0, 20}));
         }},
        {"middle looks at a point",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.LookAt({0, 5, 9});
         }},
        {"middle moved under another, keeping its pose",
         [](SceneObject&, SceneObject& m, SceneObject& o) { m.SetParent(&o); }},
        {"middle moved under another",
         [](SceneObject&, SceneObject& m, SceneObject& o) { m.SetParent(&o, false); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        SceneObject* root = MakeTurnedParent();
        SceneObject* middle = Make("Middle", root);
        middle->SetLocalPosition({0, 1, 2});
        middle->SetLocalRotation(FromEuler({0, 0, 30}));
        SceneObject* leaf = Make("Leaf", middle);
        leaf->SetLocalPosition({3, 0, 0});
        leaf->SetLocalScale({2, 1, 1});
        SceneObject* other = Make("Other");
        other->SetLocalPosition({0, -7, 0});
        other->SetLocalRotation(FromEuler({0, -90, 0}));
        // Read first, so that the values are kept.
        (void)leaf->GetLocalToWorld();
        (void)leaf->GetWorldToLocal();
        (void)leaf->GetRotation();
        (void)other->GetLocalToWorld();

        change.apply(*root, *middle, *other);

        SceneObject* twin = nullptr;
        // Walks the parents as they are after the change, so when middle has moved, the twin chain
        // includes other in place of root.
        for (const SceneObject* o = leaf; o; o = o->GetParent())
        {
            // From the leaf up: each twin becomes the parent of the one made before it.
            SceneObject* made = Make("Twin");
            // Only local values are copied. The twin's world values are thus worked out anew and
            // cannot share a stale one with the leaf.
            made->SetLocalPosition(o->GetLocalPosition());
            made->SetLocalRotation(o->GetLocalRotation());
            made->SetLocalScale(o->GetLocalScale());
            if (twin)
            {
                // Passing false is essential, since keeping the world pose would rewrite the local
                // values just copied.
                twin->SetParent(made, false);
            }
            twin = made;
        }
        // The loop ends with twin at the top of the chain. Every twin has at most one child, so
        // following the first child leads to the leaf's counterpart.
        SceneObject* twinLeaf = twin;
        while (twinLeaf->GetChildCount() > 0)
        {
            twinLeaf = twinLeaf->GetChild(0);
        }
        const Vec3 point{1, 2, 3};
        EXPECT_TRUE(Near(leaf->TransformPoint(point), twinLeaf->TransformPoint(point)));
        EXPECT_TRUE(Near(leaf->InverseTransformPoint(point), twinLeaf->InverseTransformPoint(point)));
        // (The angle between two float rotations this close reads a few hundredths of a degree.)
        EXPECT_TRUE(SameRotation(leaf->GetRotation(), twinLeaf->GetRotation(), 0.2f));
        EXPECT_TRUE(Near(leaf->GetPosition(), twinLeaf->GetPosition()));
    }
}

TEST_F(TransformTest, SetParentRefusesCyclesAndFollowsActivation)
{
    SceneObject* a = Make("A");
    SceneObject* b = Make("B", a);
    SceneObject* c = Make("C", b);
    // Moving an object under its own grandchild or itself would cut the loop off from the scene.
    // The refused call leaves the parent as it was.
    EXPECT_THROW(a->SetParent(c), std::invalid_argument);
    EXPECT_THROW(a->SetParent(a), std::invalid_argument);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));

    SceneObject* off = Make("Off");
    off->SetActive(false);
    c->SetParent(off);
    // The object's own flag is untouched by reparenting. Whether it is active in the hierarchy
    // also depends on the parents above it.
    EXPECT_TRUE(c->IsActiveSelf());
    EXPECT_FALSE(c->IsActiveInHierarchy());
    c->SetParent(a);
    EXPECT_TRUE(c->IsActiveInHierarchy());
}

TEST_F(TransformTest, SiblingOrder)
{
    SceneObject* p = Make("P");
    SceneObject* a = Make("a", p);
    SceneObject* b = Make("b", p);
    SceneObject* c = Make("c", p);
    EXPECT_EQ(ChildNames(*p), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c->GetSiblingIndex(), 2u);

    b->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(*p), (std::vector<std::string>{"b", "a", "c"}));
    b->SetAsLastSibling();
    EXPECT_EQ(ChildNames(*p), (std::vector<std::string>{"a", "c", "b"}));
    // The index counts after removal: taking "a" out of a, c, b leaves c, b, and inserting at 1
    // gives c, a, b.
    a->SetSiblingIndex(1);
    EXPECT_EQ(ChildNames(*p), (std::vector<std::string>{"c", "a", "b"}));
    // An index past the end is limited to the last place.
    c->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(*p), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a->GetSiblingIndex(), 0u);

    // Roots of a scene have a sibling order too.
    SceneObject* r2 = Make("R2");
    EXPECT_EQ(r2->GetSiblingIndex(), scene->GetRootCount() - 1);
    r2->SetAsFirstSibling();
    EXPECT_EQ(scene->GetRoot(0), r2);
}

TEST_F(TransformTest, FindByPath)
{
    SceneObject* root = Make("Root");
    SceneObject* arm = Make("Arm", root);
    SceneObject* hand = Make("Hand", arm);
    SceneObject* finger = Make("Finger", hand);
    // Added after Arm and without children, so a search that skipped levels would give itself away
    // by finding a Finger for "Hand/Finger".
    Make("Hand", root); // same name elsewhere
    SceneObject* second = Make("Finger", hand);

    struct Case
    {
        const char* path;
        SceneObject* expected;
    };
    // A path starts at a direct child and must name every level. "Finger" alone is therefore not
    // found, nor is a path with an empty last part.
    const std::vector<Case> cases = {
        {"Arm", arm},          {"Arm/Hand", hand}, {"Arm/Hand/Finger", finger}, {"Hand/Finger", nullptr},
        {"Arm/Nope", nullptr}, {"", nullptr},      {"Arm/", nullptr},           {"Finger", nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(root->Find(c.path), c.expected) << "path \"" << c.path << "\"";
    }
    EXPECT_NE(second, finger);
    // FindObject, unlike Find, searches by bare name at any depth.
    EXPECT_EQ(scene->FindObject("Finger"), finger) << "depth first, first match";
    EXPECT_EQ(scene->FindObject("Missing"), nullptr);
}

TEST_F(TransformTest, LookAtTurnsTheForwardAxisToThePoint)
{
    SceneObject* parent = MakeTurnedParent();
    SceneObject* eye = Make("Eye", parent);
    eye->SetLocalPosition({0, 1, 0});
    // The eye is at (10, 2, 0) in the world, its local height of 1 doubled by the parent. The
    // targets lie ahead of it, to its left, steeply below and behind.
    const std::vector<Vec3> targets = {{10, 2, 10}, {0, 2, 0}, {10, -5, 2}, {13, 2, -4}};
    for (const Vec3& target : targets)
    {
        eye->LookAt(target);
        EXPECT_TRUE(Near(eye->GetForward(), glm::normalize(target - eye->GetPosition())));
        EXPECT_NEAR(eye->GetRight().y, 0.0f, 1e-5f) << "stays level";
    }
    const Quat before = eye->GetRotation();
    // There is no direction to normalise here, so the former rotation has to stay.
    eye->LookAt(eye->GetPosition());
    EXPECT_TRUE(SameRotation(eye->GetRotation(), before)) << "looking at its own position changes nothing";
}

} // namespace
