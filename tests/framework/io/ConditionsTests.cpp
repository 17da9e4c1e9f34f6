/*
 * Checks that setting conditions raise the right hook and that setting helpers write the right
 * list. Both go through the static SaveController, which keeps a transient and a persistent list
 * for each value type; a flag on the component selects the list, and persistent updates also
 * rewrite the save file. The fixture points the persistent data path at a temporary folder, and a
 * controller must exist before a setting is read or written. HookCounts turns one evaluation into
 * a word that tests can compare. The last fixture runs the same components from a scene file,
 * driven by button clicks and read through labels.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "framework/io/Conditions.h"
#include "framework/io/SaveController.h"
#include "framework/io/SettingHelpers.h"
#include "framework/streaming/StreamingFixture.h"
#include "platform/io/Files.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

using namespace Corvane::IO;

namespace
{

// Counts what each hook of a condition raised.
struct HookCounts
{
    int onTrue = 0;
    int onFalse = 0;
    int onMissing = 0;
    void True() { ++onTrue; }
    void False() { ++onFalse; }
    void Missing() { ++onMissing; }
    // The listeners are bound to this object's address, so it must outlive the condition or be
    // removed from it first, as Evaluate does. One object may listen to several conditions, whose
    // hooks then add up in the same counters.
    template <class Condition>
    void Listen(Condition& condition)
    {
        condition.m_OnTrue.template AddListener<&HookCounts::True>(this);
        condition.m_OnFalse.template AddListener<&HookCounts::False>(this);
        condition.m_OnMissing.template AddListener<&HookCounts::Missing>(this);
    }
    // "true", "false" or "missing" when exactly one hook was raised once; what was raised else.
    std::string Outcome() const
    {
        // Any total other than 1 is an error for a single evaluation. The three counts are
        // returned in the order true/false/missing, so a condition that raised both true and
        // missing yields "1/0/1" and the failed comparison shows what happened.
        if (onTrue + onFalse + onMissing != 1)
        {
            return std::to_string(onTrue) + "/" + std::to_string(onFalse) + "/" + std::to_string(onMissing);
        }
        return onTrue ? "true" : onFalse ? "false" : "missing";
    }
};

class SettingsComponentsTest : public TestSupport::WorldFixture
{
protected:
    // The old path is read in the initialiser list, before the body replaces it. The data folder
    // is declared ahead of m_PreviousData and so already exists when its path is used.
    SettingsComponentsTest() : m_PreviousData(Platform::Files::GetPersistentDataPath())
    {
        Platform::Files::SetPersistentDataPath(data.Path());
    }
    // A destructor's body runs before the members are destroyed, so the path has stopped naming
    // the temporary folder when `data` goes. Without this the setting would carry over into later
    // tests in the same process.
    ~SettingsComponentsTest() override { Platform::Files::SetPersistentDataPath(m_PreviousData); }

    // Kept out of the constructor so that a test can also run with no controller.
    void MakeController() { Make("Save")->AddComponent<SaveController>(); }
    template <class T>
    T* Add()
    {
        // The object takes the registered name of its component type. The result of Find is used
        // without a check, so T has to be a registered type.
        return Make(Platform::TypeRegistry::Get().Find<T>()->GetName())->template AddComponent<T>();
    }
    // Evaluates `condition` once and says which hook it raised.
    template <class Condition>
    static std::string Evaluate(Condition& condition)
    {
        // The counts are local, so each call starts from zero and repeated evaluations of one
        // condition do not add up. For the same reason the listeners have to be removed before
        // returning: they hold the address of a variable that is about to disappear.
        HookCounts counts;
        counts.Listen(condition);
        condition.EvaluateCondition();
        condition.m_OnTrue.template RemoveListener<&HookCounts::True>(&counts);
        condition.m_OnFalse.template RemoveListener<&HookCounts::False>(&counts);
        condition.m_OnMissing.template RemoveListener<&HookCounts::Missing>(&counts);
        return counts.Outcome();
    }
    std::string SaveFileText() const
    {
        const std::string path = data.File("save.dat");
        // A file that does not exist reads as an empty string, which lets tests compare with "" to
        // show that nothing was written.
        return Platform::Files::Exists(path) ? Platform::Files::ReadAllText(path) : "";
    }

    StreamingTest::TempFolder data;

private:
    std::string m_PreviousData;
};

TEST_F(SettingsComponentsTest, DefaultsOfTheAuthoredFields)
{
    // The components are plain temporaries here, attached to no object, so the values seen are
    // those given by construction alone.
    EXPECT_TRUE(BoolCondition().m_ValueToCheckFor);
    EXPECT_EQ(FloatCondition().m_ValueToCheckFor, 1.0f);
    EXPECT_EQ(IntCondition().m_ValueToCheckFor, 1);
    EXPECT_EQ(StringCondition().m_ValueToCheckFor, "");
    EXPECT_TRUE(BoolCondition().m_IsTransientSetting);
    EXPECT_TRUE(FloatCondition().m_IsTransientSetting);
    // The list flag is called m_TransientSetting on IntCondition and on the helpers, but
    // m_IsTransientSetting on the other three conditions.
    EXPECT_TRUE(IntCondition().m_TransientSetting);
    EXPECT_TRUE(StringCondition().m_IsTransientSetting);
    EXPECT_TRUE(BoolSettingHelper().m_TransientSetting);
    EXPECT_TRUE(FloatSettingHelper().m_TransientSetting);
    EXPECT_TRUE(IntSettingHelper().m_TransientSetting);
    EXPECT_TRUE(StringSettingHelper().m_TransientSetting);
    EXPECT_EQ(IntSettingHelper().m_Key, "");
}

// Each condition against the selected list: missing (also when the value checked for is what a
// missing name reads as, and when only the other list or another type holds the name), equal,
// and different.
TEST_F(SettingsComponentsTest, EachConditionRaisesExactlyOneHookForTheListItSelects)
{
    MakeController();
    auto* b = Add<BoolCondition>();
    auto* f = Add<FloatCondition>();
    auto* i = Add<IntCondition>();
    auto* s = Add<StringCondition>();
    b->m_Key = f->m_Key = i->m_Key = s->m_Key = "k";
    // These are the values a missing name reads as. A condition that only compared the value it
    // read would report "true" below, so it has to find out separately whether the name exists.
    b->m_ValueToCheckFor = false;
    f->m_ValueToCheckFor = -1.0f;
    i->m_ValueToCheckFor = -1;
    s->m_ValueToCheckFor = "";
    EXPECT_EQ(Evaluate(*b), "missing");
    EXPECT_EQ(Evaluate(*f), "missing");
    EXPECT_EQ(Evaluate(*i), "missing");
    EXPECT_EQ(Evaluate(*s), "missing");

    // In the persistent list only, and under another type in the transient one: still missing.
    SaveController::UpdateBoolSetting(false, "k", false);
    SaveController::UpdateFloatSetting(false, "k", -1.0f);
    SaveController::UpdateIntSetting(false, "k", -1);
    SaveController::UpdateStringSetting(false, "k", "");
    // Only the string condition can find this record, as names are looked up within one value
    // type. It compares "x" with "" and reports "false", while the other three still find nothing
    // in the transient list.
    SaveController::UpdateStringSetting(true, "k", "x");
    EXPECT_EQ(Evaluate(*b), "missing");
    EXPECT_EQ(Evaluate(*f), "missing");
    EXPECT_EQ(Evaluate(*i), "missing");
    EXPECT_EQ(Evaluate(*s), "false");

    // Selecting the persistent list finds the stored values, which equal the defaults.
    b->m_IsTransientSetting = f->m_IsTransientSetting = i->m_TransientSetting = s->m_IsTransientSetting =
        false;
    EXPECT_EQ(Evaluate(*b), "true");
    EXPECT_EQ(Evaluate(*f), "true");
    EXPECT_EQ(Evaluate(*i), "true");
    EXPECT_EQ(Evaluate(*s), "true");

    SaveController::UpdateBoolSetting(false, "k", true);
    SaveController::UpdateIntSetting(false, "k", 0);
    SaveController::UpdateStringSetting(false, "k", "K");
    EXPECT_EQ(Evaluate(*b), "false");
    EXPECT_EQ(Evaluate(*i), "false");
    EXPECT_EQ(Evaluate(*s), "false") << "strings compare case-sensitively";
}

TEST_F(SettingsComponentsTest, FloatConditionsCompareExactly)
{
    MakeController();
    auto* condition = Add<FloatCondition>();
    condition->m_Key = "f";
    condition->m_ValueToCheckFor = 0.3f;
    struct Case
    {
        float stored;
        const char* outcome;
    };
    // std::nextafter gives the neighbouring float, the smallest possible difference, so even a
    // tiny tolerance in the comparison would fail the second and third rows. The last row stores
    // NaN, which equals nothing: the name exists, so the outcome is "false" and not "missing".
    const Case cases[] = {
        {0.3f, "true"},
        {std::nextafter(0.3f, 1.0f), "false"},
        {std::nextafter(0.3f, 0.0f), "false"},
        {static_cast<float>(0.3), "true"}, // the same float, however it was spelled
        {std::numeric_limits<float>::quiet_NaN(), "false"},
    };
    for (const Case& c : cases)
    {
        // Each pass stores under the same name, so the condition sees only the value of the
        // current row.
        SaveController::UpdateFloatSetting(true, "f", c.stored);
        EXPECT_EQ(Evaluate(*condition), c.outcome) << c.stored;
    }
    condition->m_ValueToCheckFor = 0.0f;
    SaveController::UpdateFloatSetting(true, "f", -0.0f);
    EXPECT_EQ(Evaluate(*condition), "true") << "-0 equals 0 as floats compare";
}

TEST_F(SettingsComponentsTest, TheLastRecordOfANameCounts)
{
    MakeController();
    // The list is assigned directly in order to hold the same name twice. The condition must then
    // see 2 and ignore the earlier 1.
    SaveController::s_SaveController->m_TransientSettingsList.m_IntSettings = {{"n", 1}, {"n", 2}};
    auto* condition = Add<IntCondition>();
    condition->m_Key = "n";
    condition->m_ValueToCheckFor = 2;
    EXPECT_EQ(Evaluate(*condition), "true");
    condition->m_ValueToCheckFor = 1;
    EXPECT_EQ(Evaluate(*condition), "false");
}

TEST_F(SettingsComponentsTest, GroupsEvaluateTheirConditionsInOrderAndSkipAbsentOnes)
{
    MakeController();
    std::string order;
    // Appends its mark to a shared string, which records the order of the evaluations as well as
    // their number. No setting has been stored in this test, so each evaluation raises the missing
    // hook.
    struct Recorder
    {
        std::string* order;
        char mark;
        void Record() { *order += mark; }
    };
    Recorder first{&order, 'a'};
    Recorder second{&order, 'b'};
    auto* a = Add<BoolCondition>();
    auto* b = Add<BoolCondition>();
    a->m_OnMissing.AddListener<&Recorder::Record>(&first);
    b->m_OnMissing.AddListener<&Recorder::Record>(&second);
    auto* gone = Add<BoolCondition>();

    auto* group = Add<BoolConditionGroup>();
    // The order differs from the order of creation, and b appears twice, so "bab" shows that the
    // list's own order is followed and repeats are kept. The empty entry and the one whose object
    // is destroyed next must be passed over without ending the loop.
    group->m_Conditions = {b, {}, a, gone, b};
    world.Destroy(&gone->GetObject());
    Step();
    group->EvaluateConditions();
    EXPECT_EQ(order, "bab");

    order.clear();
    group->m_Conditions.clear();
    group->EvaluateConditions();
    EXPECT_EQ(order, "") << "an empty group evaluates nothing";

    // The other three groups call their own kind.
    HookCounts counts;
    auto* f = Add<FloatCondition>();
    auto* i = Add<IntCondition>();
    auto* s = Add<StringCondition>();
    counts.Listen(*f);
    counts.Listen(*i);
    counts.Listen(*s);
    auto* floats = Add<FloatConditionGroup>();
    auto* ints = Add<IntConditionGroup>();
    auto* strings = Add<StringConditionGroup>();
    floats->m_Conditions = {f};
    ints->m_Conditions = {i, i};
    strings->m_Conditions = {s};
    floats->EvaluateConditions();
    ints->EvaluateConditions();
    strings->EvaluateConditions();
    // One float, the same int condition twice and one string make four evaluations.
    EXPECT_EQ(counts.onMissing, 4);
}

TEST_F(SettingsComponentsTest, HelpersWriteTheSelectedListAndPersistentOnesRewriteTheSaveFile)
{
    MakeController();
    auto* b = Add<BoolSettingHelper>();
    auto* f = Add<FloatSettingHelper>();
    auto* i = Add<IntSettingHelper>();
    auto* s = Add<StringSettingHelper>();
    // The same name serves four helpers without a clash, because each value type has a list of its
    // own.
    b->m_Key = f->m_Key = i->m_Key = s->m_Key = "k";

    b->UpdateBoolSetting(true);
    f->UpdateFloatSetting(0.5f);
    i->UpdateIntSetting(4);
    s->UpdateStringSetting("text");
    EXPECT_TRUE(SaveController::GetBoolSetting(true, "k"));
    EXPECT_EQ(SaveController::GetFloatSetting(true, "k"), 0.5f);
    EXPECT_EQ(SaveController::GetIntSetting(true, "k"), 4);
    EXPECT_EQ(SaveController::GetStringSetting(true, "k"), "text");
    EXPECT_FALSE(SaveController::HasIntSetting(false, "k"));
    EXPECT_EQ(SaveFileText(), "") << "transient updates write nothing";

    // Clearing the flag redirects the same helpers, with the same key, to the persistent list. The
    // values differ from the transient ones, so a write to the wrong list would show in the checks
    // below.
    b->m_TransientSetting = f->m_TransientSetting = i->m_TransientSetting = s->m_TransientSetting = false;
    b->UpdateBoolSetting(false);
    f->UpdateFloatSetting(0.25f);
    i->UpdateIntSetting(-9);
    s->UpdateStringSetting("saved");
    // The whole text is compared, so the order of the four lists, the spacing and the number
    // format are all fixed by this test. A name stored in each list must appear there once.
    EXPECT_EQ(SaveFileText(), R"({"m_BoolSettings":[{"m_SettingName":"k","m_Value":false}],)"
                              R"("m_FloatSettings":[{"m_SettingName":"k","m_Value":0.25}],)"
                              R"("m_IntSettings":[{"m_SettingName":"k","m_Value":-9}],)"
                              R"("m_StringSettings":[{"m_SettingName":"k","m_Value":"saved"}]})");
    EXPECT_EQ(SaveController::GetIntSetting(true, "k"), 4) << "the transient list is untouched";
}

TEST_F(SettingsComponentsTest, AddingToAMissingValueStoresTheAdditionThenAddsToIt)
{
    MakeController();
    auto* i = Add<IntSettingHelper>();
    auto* f = Add<FloatSettingHelper>();
    i->m_Key = f->m_Key = "n";
    // Reading the missing name gives -1, so adding to that would store 4. The helper has to treat
    // a missing name as its own case and store 5; the next call finds 5 and stores 10.
    i->AddToCurrentValue(5);
    EXPECT_EQ(SaveController::GetIntSetting(true, "n"), 5) << "the missing value's -1 is not added";
    i->AddToCurrentValue(5);
    EXPECT_EQ(SaveController::GetIntSetting(true, "n"), 10);
    i->AddToCurrentValue(-12);
    EXPECT_EQ(SaveController::GetIntSetting(true, "n"), -2);

    f->AddToCurrentValue(0.1f);
    // The float helper follows the same rule: starting from the -1 of a missing value would give
    // -0.9 here.
    EXPECT_EQ(SaveController::GetFloatSetting(true, "n"), 0.1f);
    f->AddToCurrentValue(0.2f);
    EXPECT_EQ(SaveController::GetFloatSetting(true, "n"), 0.1f + 0.2f) << "single-precision addition";

    // On the persistent list the file follows each addition.
    i->m_TransientSetting = false;
    // The persistent list does not hold this name yet, even though the transient one has -2. The
    // first addition therefore stores 3 and the second makes it 6.
    i->AddToCurrentValue(3);
    i->AddToCurrentValue(3);
    EXPECT_EQ(SaveController::GetIntSetting(false, "n"), 6);
    EXPECT_NE(SaveFileText().find(R"({"m_SettingName":"n","m_Value":6})"), std::string::npos)
        << SaveFileText();
}

TEST_F(SettingsComponentsTest, AnIntegerFromAFloatIsItsFloorAndOneOutOfRangeIsRefused)
{
    MakeController();
    auto* helper = Add<IntSettingHelper>();
    helper->m_Key = "n";
    struct Case
    {
        float value;
        std::int32_t stored;
    };
    // Negative fractions tell floor from truncation: -2.3 becomes -3 and not -2. The last two rows
    // are the limits: -2^31 is exactly representable as a float, while 2^31 - 1 is not, so the
    // largest usable float is 2^31 - 128.
    const Case cases[] = {{2.7f, 2},
                          {-2.3f, -3},
                          {-0.5f, -1},
                          {3.0f, 3},
                          {-0.0f, 0},
                          {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
                          {2147483520.0f, 2147483520}}; // the largest float below 2^31
    for (const Case& c : cases)
    {
        helper->UpdateIntSetting(c.value);
        EXPECT_EQ(SaveController::GetIntSetting(true, "n"), c.stored) << c.value;
    }

    // Values whose floor no 32-bit integer holds change nothing and say why.
    helper->UpdateIntSetting(7);
    // The first two are the floats just outside the range: 2^31 itself, and -2^31 - 256, the next
    // float below the minimum. Infinity and NaN have no integer floor at all.
    for (const float bad : {2147483648.0f, -2147483904.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()})
    {
        // Clearing on each pass ties the single expected error to the value being tried.
        log.Clear();
        helper->UpdateIntSetting(bad);
        EXPECT_EQ(SaveController::GetIntSetting(true, "n"), 7) << bad;
        // This is an ASSERT because the next line reads element 0, which would be out of bounds if
        // nothing had been logged.
        ASSERT_EQ(log.Texts(Platform::LogLevel::Error).size(), 1u) << bad;
        EXPECT_NE(log.Texts(Platform::LogLevel::Error)[0].find("<IntSettingHelper> "), std::string::npos);
    }

    // So does an addition beyond the range, either way.
    helper->UpdateIntSetting(std::numeric_limits<std::int32_t>::max());
    log.Clear();
    // The maximum plus 1 does not fit. The stored value has to stay as it was, neither wrapping
    // round to the minimum nor vanishing, and the refusal logs one error.
    helper->AddToCurrentValue(1);
    EXPECT_EQ(SaveController::GetIntSetting(true, "n"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(log.Texts(Platform::LogLevel::Error).size(), 1u);
    helper->UpdateIntSetting(std::numeric_limits<std::int32_t>::min());
    helper->AddToCurrentValue(-1);
    EXPECT_EQ(SaveController::GetIntSetting(true, "n"), std::numeric_limits<std::int32_t>::min());
    // A large addition is accepted when its result fits: the minimum plus the maximum is -1.
    helper->AddToCurrentValue(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(SaveController::GetIntSetting(true, "n"), -1);
}

TEST_F(SettingsComponentsTest, WithoutAControllerTheOperationsFail)
{
    // The pointer is static and so not tied to this test's world; resetting it guarantees the
    // empty state whatever ran before.
    SaveController::s_SaveController.Reset();
    EXPECT_THROW(Add<IntCondition>()->EvaluateCondition(), std::logic_error);
    EXPECT_THROW(Add<StringSettingHelper>()->UpdateStringSetting("x"), std::logic_error);
}

// The scene of tests/data wires buttons to the helpers and conditions to labels.
class SettingsSceneTest : public SettingsComponentsTest
{
protected:
    // SetUp runs after the constructor, so the data path already names the temporary folder when
    // the scene loads. If loading fails, the fatal assertion also keeps the test body from
    // running. Click and Label look the scene up by the name given here.
    void SetUp() override
    {
        ASSERT_NE(
            LoadSceneFile("Settings", std::string(TRUSS_TEST_DATA_DIR) + "/settings-conditions.scene.json"),
            nullptr);
    }
    void Click(const std::string& button)
    {
        Platform::SceneObject* object = world.Scenes().GetSceneByName("Settings")->FindObject(button);
        // A fatal assertion leaves only this function; the calling test goes on after the failure
        // is recorded.
        ASSERT_NE(object, nullptr) << button;
        object->GetComponent<Platform::Button>()->Click();
    }
    std::string Label(const std::string& name)
    {
        // Nothing is checked on the way, so the name must belong to an object in the scene that
        // carries a Text component.
        return world.Scenes()
            .GetSceneByName("Settings")
            ->FindObject(name)
            ->GetComponent<Platform::Text>()
            ->GetText();
    }
    std::string Labels()
    {
        std::string text;
        // This order fixes the order of the words in the expected strings: ten, default, volume,
        // name, sound.
        for (const char* name : {"label.ten", "label.default", "label.volume", "label.name", "label.sound"})
        {
            text += (text.empty() ? "" : " ") + Label(name);
        }
        return text;
    }
    // Hides the base class's function of the same name, because the file looked for here is
    // conditions.dat instead of save.dat.
    std::string SaveFileText() const
    {
        const std::string path = data.File("conditions.dat");
        return Platform::Files::Exists(path) ? Platform::Files::ReadAllText(path) : "";
    }
};

TEST_F(SettingsSceneTest, ButtonsWriteSettingsAndConditionGroupsReportThem)
{
    Click("check");
    EXPECT_EQ(Labels(), "missing missing missing missing missing");

    // The first click stores 5 under a missing name, so the condition for ten goes from "missing"
    // to "false"; the second click brings the value to 10.
    Click("add-five");
    // Labels change only when the conditions are evaluated, so each change of a setting is
    // followed by a click on "check" before its label is read.
    Click("check");
    EXPECT_EQ(Label("label.ten"), "false");
    EXPECT_EQ(Label("label.default"), "false");
    Click("add-five");
    Click("check");
    EXPECT_EQ(Label("label.ten"), "true") << "5 on a missing key, then 5 more";

    Click("level-floor");
    EXPECT_EQ(SaveController::GetIntSetting(true, "Level"), -3)
        << "a fractional argument picks the float form";
    Click("check");
    EXPECT_EQ(Label("label.default"), "false");
    Click("level-whole");
    EXPECT_EQ(SaveController::GetIntSetting(true, "Level"), 7);

    // The clicks so far have changed transient settings only, so there is no save file yet.
    EXPECT_EQ(SaveFileText(), "");
    Click("settings");
    EXPECT_EQ(SaveFileText(),
              R"({"m_BoolSettings":[],"m_FloatSettings":[{"m_SettingName":"Volume","m_Value":0.3}],)"
              R"("m_IntSettings":[],"m_StringSettings":[{"m_SettingName":"Name","m_Value":"Ana"}]})");
    Click("check");
    // The sound label reads "true" although the text just saved lists no bool setting, so the
    // value it found is not a persistent one.
    EXPECT_EQ(Labels(), "false false true true true");

    // A stored value one bit away from the authored 0.3 is not equal.
    SaveController::UpdateFloatSetting(false, "Volume", std::nextafter(0.3f, 1.0f));
    Click("check");
    // The persistent list is changed from code here, and the scene's condition sees the new value
    // at its next evaluation.
    EXPECT_EQ(Label("label.volume"), "false");
}

} // namespace
