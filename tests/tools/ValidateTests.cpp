#include <sstream>
#include <string>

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
    EXPECT_EQ(run.err.rfind(kData + "/malformed.scene.json: malformed JSON: parse error at line 3", 0), 0u)
        << run.err;
    EXPECT_EQ(run.err.find("does-not-exist"), std::string::npos); // nothing after the first bad file
}

TEST(Validate, AMissingFileIsNamed)
{
    const ValidateRun run = Validate({kData + "/does-not-exist.scene.json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, kData + "/does-not-exist.scene.json: cannot open the file\n");
}

} // namespace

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
    ASSERT_NE(button, nullptr);
    const auto& fields = (*button)["properties"]["fields"]["properties"];
    EXPECT_EQ(fields["m_Interactable"]["type"], "boolean");
    EXPECT_EQ(fields["m_OnClick"]["type"], "array");
}

} // namespace
