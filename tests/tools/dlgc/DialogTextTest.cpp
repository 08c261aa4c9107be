// The dialog compiler's text form and the binary template it writes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/runtime/Exceptions.h"
#include "tools/dlgc/DialogText.h"

namespace {

// Takes one dialog through the whole path: text is compiled, written as bytes, read back, and
// written again to the same bytes. The sample mixes escaped quotes, a raw number among named
// styles, a class kept by name and one stored as an ordinal.
TEST(DialogText, CompilesAndTheBinaryReadsBack) {
  const TCompiledDialog c = CompileDialogText(R"(# a comment line
dialog ZZ_Test 12 25 473 168
style WS_POPUP WS_VISIBLE DS_MODALFRAME 0x8
exstyle WS_EX_TOOLWINDOW
font 8 700 "MS SANS SERIF"
caption "Say \"hi\" \\ there"
control 103 RichEdit20A "" 4 15 462 146 ES_MULTILINE WS_VSCROLL / WS_EX_CLIENTEDGE
control 2 BUTTON "OK" 260 135 50 14 BS_DEFPUSHBUTTON -WS_VISIBLE
)");
  EXPECT_EQ(c.Name, "ZZ_Test");
  const std::vector<uint8_t> bytes = WriteDialogTemplate(c.Dialog);
  // The header: version 1, signature 0xFFFF, help id 0, extended style 0x80, style
  // popup | visible | DS_MODALFRAME | 8 | DS_SETFONT = 0x900000C8, two items.
  const uint8_t head[] = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0, 0, 0, 0xC8, 0, 0, 0x90, 2, 0};
  // Stops the test here if the output is shorter than the 18 header bytes, because std::equal
  // below would read past its end.
  ASSERT_GE(bytes.size(), sizeof head);
  EXPECT_TRUE(std::equal(head, head + sizeof head, bytes.begin()));
  const TDialogTemplate d = ReadDialogTemplate(bytes.data(), bytes.size());
  EXPECT_EQ(d.X, 12);
  EXPECT_EQ(d.Cy, 168);
  EXPECT_EQ(d.Title, "Say \"hi\" \\ there");
  EXPECT_EQ(d.PointSize, 8);
  EXPECT_EQ(d.Weight, 700);
  EXPECT_EQ(d.FaceName, "MS SANS SERIF");
  ASSERT_EQ(d.Items.size(), 2u);
  EXPECT_EQ(d.Items[0].ClassName.Text, "RichEdit20A");
  // The text names only ES_MULTILINE and WS_VSCROLL; the compiler adds child and visible itself,
  // giving 0x50200004.
  EXPECT_EQ(d.Items[0].Style, 0x40000000u | 0x10000000u | 0x4u | 0x00200000u);  // child, visible, multi-line, v-scroll
  EXPECT_EQ(d.Items[0].ExStyle, 0x200u);
  EXPECT_EQ(d.Items[1].ClassName.Ordinal, 0x80);  // BUTTON
  EXPECT_EQ(DialogClassOfOrdinal(d.Items[1].ClassName.Ordinal), "BUTTON");
  // The minus in -WS_VISIBLE clears a default bit, so 0x50000001 becomes 0x40000001.
  EXPECT_EQ(d.Items[1].Style, 0x40000000u | 0x1u);  // child, default push button, not visible
  EXPECT_EQ(d.Items[1].Text.Text, "OK");
  EXPECT_EQ(d.Items[1].Id, 2u);
  // Every item starts on a 4-byte boundary: the second one's help id follows padding.
  EXPECT_EQ(WriteDialogTemplate(d), bytes);
}

TEST(DialogText, RefusesWhatItDoesNotUnderstandNamingTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no dialog in the text"},
      {"style WS_POPUP\n", "line 1: the file must start with \"dialog\""},
      {"dialog A 0 0 1 1\nstyle WS_NOSUCH\n", "line 2: unknown style WS_NOSUCH"},
      {"dialog A 0 0 1 1\ncontrol 1 BUTTON \"x 0 0 1 1\n", "line 2: the quoted text has no end"},
      {"dialog A 0 0 1 99999\n", "line 1: out of range: 99999"},
      {"dialog A 0 0 1 1x\n", "line 1: not a number: 1x"},
      {"dialog A 0 0 1 1 extra\n", "line 1: more than the statement takes"},
      {"dialog A 0 0 1 1\ndialog B 0 0 1 1\n", "line 2: one dialog per file"},
      {"dialog A 0 0 1 1\nmenu X\n", "line 2: unknown statement menu"},
  };
  // Empty text is the one case whose message carries no line number.
  for (const auto& c : cases) {
    try {
      CompileDialogText(c.text);
      // Reached only when the compiler accepts the bad text. It records the failure without
      // throwing, so the remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(DialogText, TheReaderRefusesCutAndForeignBytes) {
  const std::vector<uint8_t> whole = WriteDialogTemplate(
      CompileDialogText("dialog A 0 0 10 10\nfont 8 400 \"F\"\ncontrol 1 STATIC \"t\" 0 0 5 5\n").Dialog);
  // Every proper prefix must throw, from zero bytes up to one short of the whole, so the reader
  // can't fill in a missing tail with defaults.
  for (size_t n = 0; n < whole.size(); ++n) EXPECT_THROW(ReadDialogTemplate(whole.data(), n), EReadError) << n;
  std::vector<uint8_t> old = whole;
  // The signature is the little-endian word at bytes 2 and 3, so this turns 0xFFFF into 0xFF00.
  old[2] = 0;  // not the extended signature
  EXPECT_THROW(ReadDialogTemplate(old.data(), old.size()), EReadError);
  // A null pointer with a nonzero size must also end in EReadError, not in a read through it.
  EXPECT_THROW(ReadDialogTemplate(nullptr, 40), EReadError);
}

}  // namespace
