/*
 * Reads resources embedded in the test program by name, number and type, directly and as a stream,
 * along with its string tables and its own path.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Resources.h"

TEST(ResourcesTest, FindsEmbeddedResourcesByNameNumberAndType) {
  HRSRC r = FindResource(HInstance, "hello", RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(HInstance, r), 18u);
  EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(HInstance, r))), 5), "Hello");
  EXPECT_NE(FindResource(HInstance, MAKEINTRESOURCE(101), RT_RCDATA), nullptr);
  // The type is part of the lookup: the name exists as RT_RCDATA, not as a bitmap.
  EXPECT_EQ(FindResource(HInstance, "HELLO", RT_BITMAP), nullptr);
}

TEST(ResourcesTest, ResourceStreamReadsAndMissingOnesRaise) {
  TResourceStream s(HInstance, 101, RT_RCDATA);
  EXPECT_EQ(s.Size(), 18);
  char buf[6];
  s.ReadBuffer(buf, 6);
  EXPECT_EQ(std::string(buf, 6), "Hello,");
  try {
    TResourceStream missing(HInstance, "NOPE", RT_RCDATA);
    // Reached just when the constructor did not raise.
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NOPE not found");
  }
}

TEST(ResourcesTest, StringTablesByNumber) {
  EXPECT_EQ(LoadStr(1001), "First");
  EXPECT_EQ(LoadStr(1002), "Two\nlines");
  // An unknown number gives an empty text and no exception.
  EXPECT_EQ(LoadStr(999), "");
}

TEST(ResourcesTest, ModuleFileNameIsTheRunningProgramCutToTheBuffer) {
  char name[4096];
  const DWORD length = GetModuleFileName(HInstance, name, sizeof name);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(name[0], '/');
  // The test program's own file name ends the path.
  EXPECT_TRUE(std::string(name).ends_with("/runtime_tests")) << name;
  char small[6];
  // Six bytes hold five characters and the closing nul, which the returned length leaves out. A
  // size of 0 has no room even for the nul and returns 0.
  EXPECT_EQ(GetModuleFileName(HInstance, small, sizeof small), 5u);
  EXPECT_EQ(std::string(small), std::string(name, 5));
  EXPECT_EQ(GetModuleFileName(HInstance, small, 0), 0u);
}
