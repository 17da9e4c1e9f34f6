/*
 * Pins down the math layer by comparing its results with values worked out by hand. The rotation
 * tests fix the axis directions, the order of the Euler angles and the behaviour at the poles,
 * where several sets of angles describe one rotation. The random tests check repeatable sequences
 * and range ends. The curve tests compare evaluation with explicit cubics, then load the same
 * kinds of curves from scene text through a small component that has a curve as its reflected
 * field.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/World.h"
#include "support/Fixture.h"
#include "tests/platform/Near.h"

using namespace Platform;
using PlatformTests::Near;
using PlatformTests::SameRotation;

namespace
{

// --- Space conventions ---------------------------------------------------------------------

TEST(Conventions, EulerAnglesRoundTripInTheirCanonicalRanges)
{
    // Near compares plain numbers without wrapping, so 359.99 would not pass for an expected 0.
    struct Case
    {
        Vec3 in;
        Vec3 canonical; // X in -90..90, Y and Z in 0..360
    };
    // X keeps its sign, so -45 stays -45, while Y and Z wrap: -30 becomes 330, -20 becomes 340 and
    // 735 becomes 15.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},           {{30, 45, 60}, {30, 45, 60}},     {{-45, 200, 10}, {-45, 200, 10}},
        {{10, -30, -20}, {10, 330, 340}}, {{80, 350, 359}, {80, 350, 359}}, {{0, 720 + 15, 0}, {0, 15, 0}},
        {{-89, 120, 0}, {-89, 120, 0}},
    };
    for (const Case& c : cases)
    {
        const Quat q = FromEuler(c.in);
        const Vec3 e = ToEuler(q);
        EXPECT_TRUE(Near(e, c.canonical, 0.02f)) << "euler " << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_TRUE(SameRotation(FromEuler(e), q));
    }
}

// This close to the pole yaw and roll are still separate angles, so a special case for the pole
// must not take over as early as 89.95 degrees.
TEST(Conventions, NearlyStraightUpOrDownKeepsYawAndRoll)
{
    for (const float pitch : {89.5f, 89.8f, 89.9f, 89.95f, -89.8f, -89.9f})
    {
        const Vec3 e = ToEuler(FromEuler({pitch, 10, 30}));
        EXPECT_TRUE(Near(e, {pitch, 10, 30}, 0.05f)) << "pitch " << pitch;
    }
}

// At exactly 90 degrees yaw and roll turn about the same axis, so just their combination is fixed:
// (90, 30, 0) is the same rotation as (90, 0, 330). The test therefore compares pitch and the
// whole rotation, not yaw and roll.
TEST(Conventions, StraightUpOrDownStillRoundTripsTheRotation)
{
    for (const Vec3 in : {Vec3(90, 30, 0), Vec3(-90, 10, 40), Vec3(90, 0, 25)})
    {
        const Quat q = FromEuler(in);
        const Vec3 e = ToEuler(q);
        EXPECT_NEAR(std::abs(e.x), 90.0f, 0.05f);
        EXPECT_TRUE(SameRotation(FromEuler(e), q, 0.05f));
    }
}

TEST(Conventions, AxesOfTheBasicRotations)
{
    struct Case
    {
        Vec3 euler;
        Vec3 axis;
        Vec3 expected;
        const char* what;
    };
    const float s = std::sqrt(0.5f);
    // The last three cases fix the order of the angles, since swapping the two turns gives another
    // axis. For (90, 90, 0), turning about Y first would leave up in place and X would then take
    // it to forward, not right.
    const std::vector<Case> cases = {
        {{45, 0, 0}, kForward, {0, -s, s}, "positive X tilts forward down"},
        {{-45, 0, 0}, kForward, {0, s, s}, "negative X tilts forward up"},
        {{0, 90, 0}, kForward, {1, 0, 0}, "positive Y turns right"},
        {{0, 0, 90}, kUp, {-1, 0, 0}, "positive Z rolls up to the left"},
        // Z, then X, then Y: up -> (X 90) forward -> (Y 90) right.
        {{90, 90, 0}, kUp, {1, 0, 0}, "X before Y"},
        // up -> (Z 90) left -> (Y 90) forward.
        {{0, 90, 90}, kUp, {0, 0, 1}, "Z before Y"},
        // forward -> (Z 90) forward -> (X 90) down.
        {{90, 0, 90}, kForward, {0, -1, 0}, "Z before X"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Near(FromEuler(c.euler) * c.axis, c.expected)) << c.what;
    }
}

TEST(Conventions, LookRotationPointsForwardAndKeepsUpUpright)
{
    // Neither unit length nor a forward-facing direction is required: the list holds longer
    // vectors and the exact opposite of forward.
    const std::vector<Vec3> directions = {{0, 0, 1}, {1, 0, 0}, {0, -1, 1}, {-3, 2, -5}, {0, 0, -1}};
    for (const Vec3& d : directions)
    {
        const Quat q = LookRotation(d);
        EXPECT_TRUE(Near(q * kForward, glm::normalize(d)));
        const Vec3 up = q * kUp;
        EXPECT_NEAR(glm::dot(up, q * kForward), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f) << "up stays on the upper side";
        EXPECT_NEAR((q * kRight).y, 0.0f, 1e-5f) << "no roll";
    }
    EXPECT_TRUE(SameRotation(LookRotation({1, 0, 0}), FromEuler({0, 90, 0})));
    EXPECT_TRUE(SameRotation(LookRotation({0, -1, 1}), FromEuler({45, 0, 0})));
    // A zero direction has no heading and gives the identity instead of NaN.
    EXPECT_TRUE(SameRotation(LookRotation({0, 0, 0}), IdentityRotation()));
    // Along the up axis itself: still a proper rotation with that forward.
    const Quat straightUp = LookRotation({0, 5, 0});
    // Here the direction is parallel to up, so their cross product is zero and cannot supply the
    // sideways axis. The length check also fails on NaN.
    EXPECT_TRUE(Near(straightUp * kForward, {0, 1, 0}));
    EXPECT_NEAR(glm::length(straightUp * kUp), 1.0f, 1e-5f);
}

// From 10 to 350 degrees the short way is 20 degrees through 0, so the midpoint is the identity;
// averaging the angles would give 180. Negating a quaternion leaves its rotation the same and must
// not send the path the long way round.
TEST(Conventions, SlerpTakesTheShorterArcAndClampsT)
{
    const Quat from = FromEuler({0, 10, 0});
    const Quat to = FromEuler({0, 350, 0});
    EXPECT_TRUE(SameRotation(Slerp(from, to, 0.5f), IdentityRotation(), 0.05f));
    EXPECT_TRUE(SameRotation(Slerp(from, -to, 0.5f), IdentityRotation(), 0.05f)) << "sign of the quaternion";
    EXPECT_TRUE(
        SameRotation(Slerp(IdentityRotation(), FromEuler({0, 90, 0}), 0.5f), FromEuler({0, 45, 0}), 0.05f));
    EXPECT_TRUE(SameRotation(Slerp(from, to, 2.0f), to));
    EXPECT_TRUE(SameRotation(Slerp(from, to, -1.0f), from));
    // Equal ends have an angle of zero, where the usual division by its sine would fail.
    EXPECT_TRUE(SameRotation(Slerp(from, from, 0.3f), from));
    EXPECT_NEAR(AngleBetween(from, to), 20.0f, 0.01f);
}

// --- Random ----------------------------------------------------------------------------------

TEST(RandomTest, ASeedGivesTheSameSequenceAndOtherSeedsDiffer)
{
    // Takes the generator by reference, so that it really advances. With a copy, the InitState
    // check below would pass without any restart.
    auto sequence = [](Random& r)
    {
        std::vector<std::uint32_t> values;
        for (int i = 0; i < 50; ++i)
        {
            values.push_back(r.NextUInt());
        }
        return values;
    };
    Random a(1234);
    Random b(1234);
    Random c(1235);
    const auto first = sequence(a);
    EXPECT_EQ(first, sequence(b));
    EXPECT_NE(first, sequence(c));
    a.InitState(1234);
    EXPECT_EQ(first, sequence(a)) << "InitState restarts the sequence";

    World w1;
    World w2;
    w1.GetRandom().InitState(7);
    w2.GetRandom().InitState(7);
    for (int i = 0; i < 20; ++i)
    {
        // The draws alternate between the worlds, so a generator shared by both would hand them
        // different numbers.
        EXPECT_EQ(w1.GetRandom().Range(0, 1000), w2.GetRandom().Range(0, 1000));
    }
}

TEST(RandomTest, RangesStayInBounds)
{
    Random r(99);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i)
    {
        const float v = r.Value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        // Float bounds may come in either order, and both ends are allowed. Integer ranges exclude
        // the upper end, so -2 to 3 yields -2 up to 2.
        const float f = r.Range(5.0f, -5.0f);
        EXPECT_GE(f, -5.0f);
        EXPECT_LE(f, 5.0f);
        const int n = r.Range(-2, 3);
        EXPECT_GE(n, -2);
        EXPECT_LT(n, 3);
        sawLow = sawLow || n == -2;
        sawHigh = sawHigh || n == 2;
    }
    EXPECT_TRUE(sawLow && sawHigh) << "both ends of an integer range come up";
    // An empty or reversed integer range returns its first bound.
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
}

// --- Animation curves ------------------------------------------------------------------------

TEST(AnimationCurveTest, HermiteBetweenKeysMatchesTheCubicOfTheirValuesAndTangents)
{
    // p(0) = 0, p'(0) = 2, p(2) = 4, p'(2) = 0 is p(t) = -t^3/2 + t^2 + 2t.
    const AnimationCurve curve({{2.0f, 4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 2.0f}}); // unsorted on purpose
    // Key members are time, value, in tangent and out tangent. The curve must sort its keys first,
    // or the span would run backwards. At t = 1 the cubic gives -0.5 + 1 + 2 = 2.5.
    auto p = [](float t) { return -0.5f * t * t * t + t * t + 2.0f * t; };
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 1.9f, 2.0f})
    {
        EXPECT_NEAR(curve.Evaluate(t), p(t), 1e-5f) << "t = " << t;
    }
    // Three keys: the middle key's in tangent belongs to the first span, its out tangent to the second.
    AnimationCurve three({{0, 0, 0, 0}, {1, 1, 5, -3}, {2, 0, 0, 0}});
    // First span q(s) with q(0)=0, q'(0)=0, q(1)=1, q'(1)=5: q(s) = 3s^3 - 2s^2.
    EXPECT_NEAR(three.Evaluate(0.5f), 3 * 0.125f - 2 * 0.25f, 1e-5f);
    // Second span r(s) with r(0)=1, r'(0)=-3, r(1)=0, r'(1)=0: r(s) = -s^3 + 3s^2 - 3s + 1 = (1 - s)^3.
    EXPECT_NEAR(three.Evaluate(1.5f), 0.125f, 1e-5f);
}

TEST(AnimationCurveTest, ClampedOutsideTheKeysAndDegenerateCurves)
{
    // The steep tangents would show at once if the curve ran on past its end keys instead of
    // holding their values.
    const AnimationCurve curve({{1, 3, 7, 7}, {2, 5, 7, 7}});
    EXPECT_EQ(curve.Evaluate(-10.0f), 3.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(50.0f), 5.0f);
    // A time that is not a number (0 / 0 from a zero-length tween) reads as the start, not past the keys.
    EXPECT_EQ(curve.Evaluate(std::nanf("")), 3.0f);
    // With no keys the value is 0. A single key gives its value at any time, whatever its
    // tangents.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve({{3, 9, 1, 1}}).Evaluate(-1.0f), 9.0f);
    EXPECT_EQ(AnimationCurve({{3, 9, 1, 1}}).Evaluate(8.0f), 9.0f);
}

TEST(AnimationCurveTest, EaseInOutIsSmoothStepAndLinearIsStraight)
{
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(ease.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f) << "t = " << t;
    }
    const AnimationCurve scaled = AnimationCurve::EaseInOut(2, 10, 4, 20);
    // Time 3 is halfway from 2 to 4, so the value is halfway from 10 to 20. Time 2.5 is a quarter
    // of the way, where smooth step gives 0.15625 and the value is 11.5625.
    EXPECT_NEAR(scaled.Evaluate(3.0f), 15.0f, 1e-5f);
    EXPECT_NEAR(scaled.Evaluate(2.5f), 10.0f + 10.0f * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
    const AnimationCurve line = AnimationCurve::Linear(0, 1, 4, 9);
    for (float t : {0.0f, 1.0f, 2.5f, 4.0f})
    {
        // The slope is (9 - 1) / 4 = 2, starting from 1.
        EXPECT_NEAR(line.Evaluate(t), 1.0f + 2.0f * t, 1e-5f);
    }
    AnimationCurve added;
    added.AddKey({1, 1, 0, 0});
    added.AddKey({0, 0, 0, 0});
    EXPECT_EQ(added.GetKeys().front().time, 0.0f) << "keys stay sorted";
    EXPECT_NEAR(added.Evaluate(0.5f), 0.5f, 1e-6f);
}

} // namespace

namespace
{

class CurveHolder final : public SceneComponent
{
public:
    AnimationCurve m_Curve;
};

// Registers the curve field by name, which is what lets scene text set it.
class CurveFileTest : public TestSupport::WorldFixture
{
protected:
    CurveFileTest()
    {
        auto type = TypeRegistry::Get().Component<CurveHolder>("CurveHolder").Base<SceneComponent>();
        REFLECT_FIELD(type, m_Curve);
    }
    // The text after the curve closes the brackets opened before it, so the curve must itself be
    // one complete JSON value.
    static std::string SceneWith(const std::string& curve)
    {
        return R"({"objects": [{"name": "Holder", "components": [{"type": "CurveHolder", "fields": {"m_Curve": )" +
               curve + "}}]}]}";
    }
};

TEST_F(CurveFileTest, CurvesLoadFromShorthandsOrKeysAndSurviveACopy)
{
    // Both shorthands run from 0 to 1 in time and value. The keys are given out of order, and the
    // tangents left out face away from the span, so they do not affect the result.
    Scene* s = LoadSceneText("Curves", R"({"objects": [
        {"name": "Ease", "components": [{"type": "CurveHolder", "fields": {"m_Curve": "easeInOut"}}]},
        {"name": "Line", "components": [{"type": "CurveHolder", "fields": {"m_Curve": "linear"}}]},
        {"name": "Keys", "components": [{"type": "CurveHolder", "fields": {"m_Curve": {"keys": [
            {"time": 2, "value": 4, "in": 0}, {"time": 0, "value": 0, "out": 2}]}}}]}]})");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->FindObject("Ease")->GetComponent<CurveHolder>()->m_Curve.Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(s->FindObject("Line")->GetComponent<CurveHolder>()->m_Curve.Evaluate(0.25f), 0.25f, 1e-6f);
    const AnimationCurve& keys = s->FindObject("Keys")->GetComponent<CurveHolder>()->m_Curve;
    EXPECT_NEAR(keys.Evaluate(1.0f), 2.5f, 1e-5f) << "the cubic of the key test above";
    SceneObject* copy = world.Instantiate(*s->FindObject("Keys"));
    // Compares the keys themselves, not just a sampled value.
    EXPECT_EQ(copy->GetComponent<CurveHolder>()->m_Curve, keys);
}

TEST_F(CurveFileTest, ABadCurveNamesWhereAndWhat)
{
    struct Case
    {
        std::string curve;
        std::string message;
    };
    // Errors start with the scene's name and the JSON path of the offending element, which the
    // cases extend down to a single key or member.
    const std::string field = "test.scene.json: /objects/0/components/0/fields/m_Curve";
    const std::vector<Case> cases = {
        {R"({"keys": [{"time": 0, "speed": 1}]})",
         field + "/keys/0/speed: unknown member \"speed\" of a key (expected time, value, in, out)"},
        {R"({"keys": [{"time": "soon"}]})", field + "/keys/0/time: expected a number"},
        {R"({"points": []})", field + ": expected"},
        {R"("bouncy")", field + ": expected"},
        {R"({"keys": [1]})", field + "/keys/0: expected a key"},
    };
    for (const Case& c : cases)
    {
        const std::string error = TestSupport::SceneLoadError(world, SceneWith(c.curve));
        // rfind from position 0 can match at the very start alone, so this tests for a prefix.
        // Cases that stop at "expected" leave the rest of the wording free.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.curve << "\n  gave: " << error;
    }
}

} // namespace
