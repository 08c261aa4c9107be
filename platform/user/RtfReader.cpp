/*
 * Turns RTF bytes into runs of UTF-8 text that share a format, plus one face name and one list of
 * tab stops. Read goes through the input once, and characters pass through Emit, where the current
 * destination makes them text, a face name or a colour entry; plain ASCII text joins its run
 * directly. An opening brace saves the state and the closing one restores it, so formats end with
 * their group, while the colour table and the document outlive it. \cf looks its colour up at
 * once, so the table has to come first.
 */
#include "platform/user/RtfReader.h"

#include <cctype>
#include <optional>

#include "platform/runtime/Unicode.h"

namespace {

// Code page 1252's characters for the bytes 0x80 to 0x9F (0 where it has none); the others are
// Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A zero in the table marks a byte the code page leaves open; it comes back as the code point of
// the same number, so the byte is not lost.
char32_t FromCp1252(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : byte;
  return byte;
}

struct TState {
  TRtfRun Format;
  int Skip = 0;  // >0: a destination whose text is not shown (font table, {\* ...})
  int UnicodeSkip = 1;
  enum { Text, FontTable, ColorTable } Destination = Text;
};

// Serves for one document: FIn is a view of the caller's bytes, which must outlive the reader, and
// Read moves FDoc out.
class TReader {
 public:
  explicit TReader(std::string_view rtf) : FIn(rtf) {}

  TRtfDocument Read() {
    while (FPos < FIn.size()) {
      const char c = FIn[FPos];
      if (c == '{') {
        ++FPos;
        // Deeper nesting than any document needs is counted, not kept.
        if (FStack.size() >= kMaxDepth) {
          ++FExtraDepth;
          continue;
        }
        FStack.push_back(FState);
        // The mark is set after the push, so it belongs to the new group and ends with it. Groups
        // nested inside copy it, and no text up to the matching brace joins a run.
        if (FPos + 1 < FIn.size() && FIn[FPos] == '\\' && FIn[FPos + 1] == '*') {
          FPos += 2;
          FState.Skip = 1;
        }
      } else if (c == '}') {
        ++FPos;
        EndGroup();
      } else if (c == '\\') {
        ++FPos;
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        // Raw line ends wrap the RTF source and are not text; breaks come from \par, \line or an
        // escaped line end.
        ++FPos;
      } else {
        PlainText();
      }
    }
    return std::move(FDoc);
  }

 private:
  void EndGroup() {
    // Groups past kMaxDepth were not pushed, so their closing braces use up the count first;
    // popping for them would restore an outer group's state too early.
    if (FExtraDepth) {
      --FExtraDepth;
      return;
    }
    // A name that ends with its group instead of a semicolon is complete here, so the next font's
    // name is not added to it.
    if (FState.Destination == TState::FontTable && !FFaceDone) {
      FFaceDone = !FDoc.FaceName.empty();
    }
    if (FStack.empty()) return;  // an unmatched "}" is ignored
    FState = FStack.back();
    FStack.pop_back();
  }

  // A character of the text: bytes above 127 as UTF-8 where they form it, else code page 1252.
  void PlainText() {
    const auto byte = static_cast<uint8_t>(FIn[FPos]);
    if (byte < 0x80 && FState.Destination == TState::Text) {
      // A stretch of plain ASCII joins the run at once: pages are long.
      size_t end = FPos + 1;
      while (end < FIn.size() && IsPlainAscii(FIn[end])) ++end;
      const std::string_view stretch = FIn.substr(FPos, end - FPos);
      FPos = end;
      if (FState.Skip) return;
      CurrentRun().Text.append(stretch);
      return;
    }
    if (byte < 0x80) {
      ++FPos;
      Emit(byte);
      return;
    }
    const TDecodedChar d = DecodeUtf8(FIn.substr(FPos));
    if (d.Valid && d.Length > 1) {
      FPos += d.Length;
      Emit(d.Code);
    } else {
      ++FPos;
      Emit(FromCp1252(byte));
    }
  }

  void Emit(char32_t code) {
    if (FState.Destination == TState::FontTable) {
      if (!FFaceDone && code != ';') AppendUtf8(FDoc.FaceName, code);
      if (code == ';' && !FDoc.FaceName.empty()) FFaceDone = true;
      return;
    }
    if (FState.Destination == TState::ColorTable) {
      if (code == ';') {
        // Closes one colour entry. In ";\red255\green0\blue0;" the first semicolon follows no
        // component and stores an automatic entry as number 0; the second stores red as number 1.
        FColors.push_back(FColorSet ? std::optional<COLORREF>(RGB(FRed, FGreen, FBlue)) : std::nullopt);
        FRed = FGreen = FBlue = 0;
        FColorSet = false;
      }
      return;
    }
    if (FState.Skip) return;
    AppendUtf8(CurrentRun().Text, code);
  }

  // The run that takes text in the current format: the last one, or a new one.
  TRtfRun& CurrentRun() {
    // A run starts when text arrives, not when the format changes, so switches with no text
    // between them leave no empty runs.
    if (FDoc.Runs.empty() || !SameFormat(FDoc.Runs.back(), FState.Format)) {
      FDoc.Runs.push_back(FState.Format);
      FDoc.Runs.back().Text.clear();
    }
    return FDoc.Runs.back();
  }

  static bool IsPlainAscii(char c) {
    return static_cast<uint8_t>(c) < 0x80 && c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n';
  }

  static bool SameFormat(const TRtfRun& a, const TRtfRun& b) {
    return a.Color == b.Color && a.Automatic == b.Automatic && a.Bold == b.Bold && a.HalfPoints == b.HalfPoints;
  }

  // Reads what follows a backslash: one symbol, or a word with an optional number. Letters past
  // the 32nd are consumed so that they do not appear as text, and digits past the ninth are
  // dropped so that the number fits a 32-bit long.
  void ControlWord() {
    if (FPos >= FIn.size()) return;
    const char first = FIn[FPos];
    if (!std::isalpha(static_cast<unsigned char>(first))) {
      ++FPos;
      if (first == '\'') {
        Hex();
      } else if (first == '\\' || first == '{' || first == '}') {
        Emit(static_cast<unsigned char>(first));
      } else if (first == '~') {
        Emit(0xA0);
      } else if (first == '\r' || first == '\n') {
        Emit('\n');
      }
      return;
    }
    std::string word;
    while (FPos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn[FPos])) && word.size() < 32)
      word += FIn[FPos++];
    while (FPos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn[FPos]))) ++FPos;
    bool hasNumber = false;
    long number = 0;
    bool negative = false;
    if (FPos < FIn.size() && FIn[FPos] == '-') {
      negative = true;
      ++FPos;
    }
    int digits = 0;
    while (FPos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn[FPos]))) {
      if (digits++ < 9) number = number * 10 + (FIn[FPos] - '0');
      hasNumber = true;
      ++FPos;
    }
    if (negative) number = -number;
    if (FPos < FIn.size() && FIn[FPos] == ' ') ++FPos;  // the delimiting blank belongs to the word
    Apply(word, hasNumber, number);
  }

  // Takes two hex digits: e9 gives 14 * 16 + 9 = 233. At a character that is no hex digit it stops
  // without output and leaves that character in the input.
  void Hex() {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      if (FPos >= FIn.size() || !std::isxdigit(static_cast<unsigned char>(FIn[FPos]))) return;
      const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(FIn[FPos++])));
      value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
    }
    Emit(FromCp1252(static_cast<uint8_t>(value)));
  }

  void Apply(const std::string& word, bool hasNumber, long n) {
    TRtfRun& f = FState.Format;
    if (word == "fonttbl") {
      FState.Destination = TState::FontTable;
    } else if (word == "colortbl") {
      FState.Destination = TState::ColorTable;
    } else if (word == "red" || word == "green" || word == "blue") {
      const auto v = static_cast<BYTE>(n < 0 ? 0 : n > 255 ? 255 : n);
      (word == "red" ? FRed : word == "green" ? FGreen : FBlue) = v;
      FColorSet = true;
    } else if (word == "cf") {
      const size_t index = hasNumber && n > 0 ? static_cast<size_t>(n) : 0;
      // Entry 0, a number past the table and an empty entry mean the automatic colour. Color is
      // then 0, so SameFormat does not part two automatic stretches.
      f.Automatic = index == 0 || index >= FColors.size() || !FColors[index];
      f.Color = f.Automatic ? 0 : *FColors[index];
    } else if (word == "b") {
      f.Bold = !hasNumber || n != 0;
    } else if (word == "fs") {
      if (hasNumber && n > 0 && n < 3277) f.HalfPoints = static_cast<int32_t>(n);
    } else if (word == "par") {
      Emit('\n');
    } else if (word == "line") {
      Emit('\n');
    } else if (word == "tab") {
      Emit('\t');
    } else if (word == "pard") {
      FTabsOfParagraph.clear();
      FDoc.TabStops.clear();
    } else if (word == "tx") {
      if (hasNumber && n >= 0) {
        FTabsOfParagraph.push_back(static_cast<int32_t>(n));
        FDoc.TabStops = FTabsOfParagraph;
      }
    } else if (word == "uc") {
      if (hasNumber && n >= 0 && n < 10) FState.UnicodeSkip = static_cast<int>(n);
    } else if (word == "u") {
      if (!hasNumber) return;
      // RTF writes codes above 32767 as negative 16-bit numbers: -3840 stands for 61696.
      const long code = n < 0 ? n + 65536 : n;
      Emit(code >= 0 && code <= 0x10FFFF ? static_cast<char32_t>(code) : 0xFFFD);
      SkipReplacement();
    }
    // \rtf1 \ansi \ansicpgN \deff0 \deflangN \f \fmodern \fprq1 \fcharsetN and all others: nothing.
  }

  // The characters that stand for \u to readers that do not know it.
  void SkipReplacement() {
    for (int left = FState.UnicodeSkip; left > 0 && FPos < FIn.size(); --left) {
      if (FIn[FPos] == '\\' && FPos + 1 < FIn.size() && FIn[FPos + 1] == '\'') {
        FPos = std::min(FIn.size(), FPos + 4);
      } else if (FIn[FPos] == '{' || FIn[FPos] == '}' || FIn[FPos] == '\\') {
        return;
      } else {
        ++FPos;
      }
    }
  }

  static constexpr size_t kMaxDepth = 1024;
  std::string_view FIn;
  size_t FPos = 0;
  size_t FExtraDepth = 0;
  TState FState;
  std::vector<TState> FStack;
  TRtfDocument FDoc;
  bool FFaceDone = false;
  std::vector<std::optional<COLORREF>> FColors;
  BYTE FRed = 0, FGreen = 0, FBlue = 0;
  bool FColorSet = false;
  std::vector<int32_t> FTabsOfParagraph;
};

}  // namespace

TRtfDocument ReadRtf(std::string_view rtf) { return TReader(rtf).Read(); }
