// The JavaScript engine started once for the flash tests, as the program's main starts it.
#include <gtest/gtest.h>
#include <js/Initialization.h>

namespace {

class CJavaScriptEngineEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(JS_Init()); }
  void TearDown() override { JS_ShutDown(); }
};

[[maybe_unused]] ::testing::Environment* const kEngine =
    ::testing::AddGlobalTestEnvironment(new CJavaScriptEngineEnvironment);

}  // namespace
