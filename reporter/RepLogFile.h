// The report's numbered header sections and the log of reports.
//
// TLogItem writes sections of numbered items ("  2.7 ID: 1A2B"): an item that is hidden still
// takes its number, so a key always names the same field, and the finishing pass drops sections
// without items, lines up each section's ": " and makes each underline as long as its longest
// line. Multi-line values are stored so that they can be read back: ": " inside becomes ":_",
// an empty line ".", and continuation lines sit under the first line's value.
// The text helpers below are the ones the log reads and writes fields with (CR LF line ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string BlankRun(int32_t count);
std::string DashRun(int32_t count);
// A CR without LF after it, or an LF without CR before it.
bool HasLoneLineBreak(const std::string& text);
// Every lone CR or LF becomes CR LF.
std::string NormalizeLineBreaks(const std::string& text);
std::string PadRight(const std::string& text, size_t width);
// Lines of a CR LF text; a final line break adds no empty line.
std::vector<std::string> SplitCrLfLines(const std::string& text);

class TLogItem {
 public:
  explicit TLogItem(int32_t firstHeaderNumber) : FFirstHeaderNumber(firstHeaderNumber) { Restart(); }
  void Restart();
  void AddHeader(const std::string& title);
  void AddField(const std::string& label, const std::string& value, bool visible);
  // The sections with their items, each line followed by CR LF.
  void Finish(std::string& text) const;

 private:
  int32_t FFirstHeaderNumber;
  int32_t FHeaderNumber = 0;
  int32_t FItemNumber = 0;
  std::string FText;
};

// The finishing steps, on the text as lines.
void DropEmptySections(std::vector<std::string>& lines);
void AlignItemSeparators(std::vector<std::string>& lines);
void ExtendUnderlines(std::vector<std::string>& lines);
