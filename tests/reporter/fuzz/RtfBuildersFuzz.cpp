// The pages' rich text is built from report texts that hold whatever the program and the
// system said: each builder must take any text, and what it builds must read back as the text
// itself, every brace and backslash included. The CPU page rearranges its columns (tabs for
// blanks, trimmed titles), so of it only the building and reading are run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user/RtfReader.h"
#include "reporter/RepMain.h"

namespace {

// The text as the reader gives it back: line ends as "\n", other control bytes as they are.
std::string Expected(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string ReadBack(const std::string& rtf) {
  std::string text;
  for (const TRtfRun& run : ReadRtf(rtf).Runs) text += run.Text;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Plain printable report text with CRLF line ends, as the report writes it.
  for (char& c : text)
    if ((static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') || static_cast<unsigned char>(c) > 126) c = '.';
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      text[i] = '.';
    else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
      text[i] = '.';
  TRtfLook look;
  look.TitleColumnWidth = 300;
  const std::string expected = Expected(text);
  for (auto build : {GeneralTabRtf, AssemblerTabRtf}) {
    if (ReadBack(build(text, look)) != expected) std::abort();
  }
  ReadBack(CpuTabRtf(text, look));
  return 0;
}
