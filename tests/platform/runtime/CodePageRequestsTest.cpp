// What converting page text asks of the heap. In the program every request passes the leak
// tracker, which walks the stack and puts some 600 bytes in front of the block, and a page
// converts its text word by word.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/CodePages.h"
#include "tests/AllocationCount.h"

namespace {

// Short ASCII text fits in the string's own room: in a page that keeps the ASCII characters it
// needs no converter and no buffer. Text beyond ASCII, or in the Johab page, still takes them.
TEST(CodePageRequests, ShortAsciiTextAsksForNothing) {
  const struct {
    int32_t CodePage;
    const char* Text;
    bool AsksTheHeap;
  } cases[] = {
      {1252, "select", false}, {CP_UTF8, "option", false}, {932, "two", false},
      {1252, "caf\xE9", true}, {1361, "a\\b", true},
  };
  for (const auto& c : cases) {
    std::string out, back;
    CodePageToUtf8(c.CodePage, c.Text, out);  // the page's converter opened, its answers known
    Utf8ToCodePage(c.CodePage, out, back);
    out.reserve(32);
    back.reserve(32);
    TAllocationCount count;
    CodePageToUtf8(c.CodePage, c.Text, out);
    const size_t reading = count.Requests();
    Utf8ToCodePage(c.CodePage, out, back);
    EXPECT_EQ(reading > 0, c.AsksTheHeap) << c.CodePage << " " << c.Text;
    EXPECT_EQ(count.Requests() - reading > 0, c.AsksTheHeap) << c.CodePage << " " << c.Text;
  }
}

}  // namespace
