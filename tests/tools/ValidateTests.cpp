/*
 * Feeds scene files to the application's Validate inside the test process and checks its return
 * code and the text it writes to the two streams. Calls go through a small wrapper that collects
 * all three in one value, so nothing has to be captured from the console. The schema test at the
 * end stands apart: it registers the types and looks up one component in the generated file
 * schema.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/App.h"

namespace
{

const std::string kData = TRUSS_TEST_DATA_DIR;
const std::string kDocs = std::string(TRUSS_TEST_DATA_DIR) + "/../../docs";

struct ValidateRun
{
    int code;
    std::string out;
    std::string err;
};

ValidateRun Validate(const std::vector<std::string>& files)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = TrussTrainer::Validate(files, TRUSS_CONTENT_DIR, out, err);
    return {code, out.str(), err.str()};
}

TEST(Validate, TheDocumentedExampleIsAValidScene)
{
    const ValidateRun run = Validate({kDocs + "/examples/button.scene.json"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, kDocs + "/examples/button.scene.json: ok\n");
}

TEST(Validate, StopsAtTheFirstBadFileWithItsMessage)
{
    const ValidateRun run = Validate({kDocs + "/examples/button.scene.json", kData + "/malformed.scene.json",
                                      kData + "/does-not-exist.scene.json"});
    EXPECT_EQ(run.code, 1);
    // rfind at position 0 is a prefix test; the rest of the parser's wording is left open.
    EXPECT_EQ(run.err.rfind(kData + "/malformed.scene.json: malformed JSON: parse error at line 3", 0), 0u)
        << run.err;
    EXPECT_EQ(run.err.find("does-not-exist"), std::string::npos); // nothing after the first bad file
}

// Files that crashed the reader (found by fuzzing and by hand): each is one message now.
TEST(Validate, HostileFilesAreOneMessageNotACrash)
{
    // Scene objects nested 14,000 deep: {"objects": [{"children": [{"children": [...]}]}]}.
    std::string deepObjects = R"({"objects": [)";
    for (int i = 0; i < 14000; ++i)
    {
        deepObjects += R"({"children": [)";
    }
    for (int i = 0; i < 14000; ++i)
    {
        deepObjects += "]}";
    }
    deepObjects += "]}";
    // The depth messages name the first bracket past 512 levels. In deepObjects, 13 characters
    // open two levels and each 14-character repeat opens two more: 255 repeats reach level 512 at
    // column 3583, so the brace at 3584 fails. In the array case 24 characters precede the run of
    // brackets and the outer object is level 1, so bracket 512 is level 513, at column 24 + 512 =
    // 536.
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"objects": [{"position": [1e400, 0, 0]}]})", "malformed JSON: number overflow parsing '1e400'"},
        {R"({"objects": [{"position": [-1e400, 0, 0]}]})",
         "malformed JSON: number overflow parsing '-1e400'"},
        {deepObjects, "JSON nested deeper than 512 levels at line 1, column 3584"},
        {R"({"objects": [], "deep": )" + std::string(50000, '[') + std::string(50000, ']') +
             R"(, "more": 1})",
         "JSON nested deeper than 512 levels at line 1, column 536"},
        {"{\"objects\": [{\"name\": \"\xC3\x28\"}]}", "malformed JSON: parse error at line 1, column "},
    };
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("validate-hostile-" + std::to_string(::getpid()) + ".scene.json"))
                                 .string();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The temporary stream closes here, before Validate opens the file; trunc drops the text
        // of the previous case.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const ValidateRun run = Validate({file});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err.rfind(file + ": " + c.message, 0), 0u) << run.err.substr(0, 300);
        // One newline means the failure was reported once, on a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    std::filesystem::remove(file);
}

TEST(Validate, AMissingFileIsNamed)
{
    const ValidateRun run = Validate({kData + "/does-not-exist.scene.json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, kData + "/does-not-exist.scene.json: cannot open the file\n");
}

} // namespace

#include "platform/reflect/Json.h"
#include "platform/reflect/Schema.h"

namespace
{

TEST(Schema, DescribesEveryComponentWithItsFields)
{
    TrussTrainer::RegisterAllTypes();
    const Platform::Json schema = Platform::MakeFileSchema();
    const Platform::Json* button = nullptr;
    for (const auto& entry : schema["definitions"]["component"]["oneOf"])
    {
        if (entry["properties"]["type"]["const"] == "Button")
        {
            button = &entry;
        }
    }
    // ASSERT rather than EXPECT: it ends the test before a null pointer could be dereferenced
    // below.
    ASSERT_NE(button, nullptr);
    const auto& fields = (*button)["properties"]["fields"]["properties"];
    EXPECT_EQ(fields["m_Interactable"]["type"], "boolean");
    EXPECT_EQ(fields["m_OnClick"]["type"], "array");
}

} // namespace
