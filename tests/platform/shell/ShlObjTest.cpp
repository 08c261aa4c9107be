/*
 * Checks the folder path and result SHGetFolderPath gives for different XDG_DATA_HOME and HOME
 * settings, and that another folder number fails. Each table row holds its settings in TScopedEnv
 * objects for one loop pass, so none leak into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/shell/ShlObj.h"

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : FName(name) {
    // Copied before the change below, since setenv may invalidate getenv's pointer; a variable
    // that was unset leaves FOld empty and is unset again.
    if (const char* old = std::getenv(name)) FOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~TScopedEnv() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

 private:
  // Only the pointer is kept, so the name must outlive this object.
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(ShellFolderTest, ApplicationDataFollowsTheDataFolderSettings) {
  const std::string tooLong = "/" + std::string(300, 'a');
  struct Case {
    const char* xdg;
    const char* home;
    HRESULT result;
    std::string path;
  } cases[] = {
      {"/data/user", "/home/u", S_OK, "/data/user"},
      {"/data/user/", "/home/u", S_OK, "/data/user"},  // no trailing separator
      {nullptr, "/home/u", S_OK, "/home/u/.local/share"},
      {"relative/dir", "/home/u", S_OK, "/home/u/.local/share"},  // only an absolute setting counts
      {nullptr, nullptr, E_FAIL, ""},
      {tooLong.c_str(), nullptr, E_FAIL, ""},
  };
  for (const Case& c : cases) {
    TScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    TScopedEnv home("HOME", c.home);
    // Starts non-empty so that the E_FAIL rows prove the call clears the buffer.
    char path[MAX_PATH] = "junk";
    EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), c.result) << c.path;
    EXPECT_EQ(std::string(path), c.path);
  }
}

TEST(ShellFolderTest, OtherFoldersAreNotKnown) {
  char path[MAX_PATH] = "junk";
  EXPECT_EQ(SHGetFolderPath(nullptr, 0x0005, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
  EXPECT_EQ(std::string(path), "");
}

}  // namespace
