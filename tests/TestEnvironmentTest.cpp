// Every test ctest runs gets each entry of the environment the build gives the tests, not only
// the first: the tests of the source tree's files find it through the last one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

TEST(TestEnvironment, EveryEntryReachesTheTest) {
  EXPECT_EQ(Variable("QT_QPA_PLATFORM"), "offscreen");
  const std::string source = Variable("TARVOLIN_SOURCE_DIR");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(source) / "cmake" / "Tarvolin.cmake"))
      << "TARVOLIN_SOURCE_DIR is " << source;
}
