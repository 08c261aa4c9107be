/*
 * Turns a dialog's text into an in-memory template in one pass, line by line. CompileDialogText
 * wraps each line in a TLine, whose cursor moves forward as the statement's fields are read in
 * order, and stores the values straight into the template. The first fault throws, so no partly
 * filled result reaches the caller. Style words change the value already there, which makes their
 * order matter.
 */
#include "tools/dlgc/DialogText.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// The style names the templates use, with their values.
const std::map<std::string, uint32_t>& StyleNames() {
  // Some names share a bit, as WS_GROUP and WS_MINIMIZEBOX do, so taking one away also clears the
  // other. WS_CAPTION is WS_BORDER and WS_DLGFRAME together.
  static const std::map<std::string, uint32_t> names = {
      {"WS_POPUP", 0x80000000},
      {"WS_CHILD", 0x40000000},
      {"WS_VISIBLE", 0x10000000},
      {"WS_DISABLED", 0x08000000},
      {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000},
      {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000},
      {"WS_DLGFRAME", 0x00400000},
      {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000},
      {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000},
      {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000},
      {"WS_MAXIMIZEBOX", 0x00010000},
      {"DS_3DLOOK", 0x4},
      {"DS_SETFONT", 0x40},
      {"DS_MODALFRAME", 0x80},
      {"DS_CONTROL", 0x400},
      {"DS_CENTER", 0x800},
      {"BS_PUSHBUTTON", 0x0},
      {"BS_DEFPUSHBUTTON", 0x1},
      {"BS_AUTOCHECKBOX", 0x3},
      {"BS_LEFTTEXT", 0x20},
      {"BS_RIGHT", 0x200},
      {"BS_FLAT", 0x8000},
      {"SS_LEFT", 0x0},
      {"SS_CENTER", 0x1},
      {"SS_BLACKFRAME", 0x7},
      {"SS_NOPREFIX", 0x80},
      {"ES_MULTILINE", 0x4},
      {"ES_AUTOVSCROLL", 0x40},
      {"ES_AUTOHSCROLL", 0x80},
      {"ES_READONLY", 0x800},
      {"ES_WANTRETURN", 0x1000},
      {"LVS_REPORT", 0x1},
      {"LVS_OWNERDRAWFIXED", 0x400},
      {"TCS_HOTTRACK", 0x40},
      {"TCS_RAGGEDRIGHT", 0x800},
      {"WS_EX_DLGMODALFRAME", 0x1},
      {"WS_EX_TRANSPARENT", 0x20},
      {"WS_EX_TOOLWINDOW", 0x80},
      {"WS_EX_WINDOWEDGE", 0x100},
      {"WS_EX_CLIENTEDGE", 0x200},
      {"WS_EX_RIGHT", 0x1000},
      {"WS_EX_STATICEDGE", 0x20000},
  };
  return names;
}

// Cursor over one line; each reader skips leading blanks and leaves FPos just behind what it took.
class TLine {
 public:
  TLine(const std::string& text, int number) : FText(text), FNumber(number) {}
  // Being noreturn, it lets Quoted() end in a failure without returning a value.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("line " + std::to_string(FNumber) + ": " + what);
  }
  bool AtEnd() {
    SkipBlanks();
    return FPos >= FText.size();
  }
  std::string Word() {
    SkipBlanks();
    size_t start = FPos;
    while (FPos < FText.size() && FText[FPos] != ' ' && FText[FPos] != '\t' && FText[FPos] != '\r') ++FPos;
    if (start == FPos) Fail("a word is missing");
    return FText.substr(start, FPos - start);
  }
  // Base 0 lets the prefix choose the base: "0x40" gives 64 and "010" gives 8. Both bounds are
  // allowed.
  long Number(long low, long high) {
    const std::string w = Word();
    long v = 0;
    size_t used = 0;
    try {
      v = std::stol(w, &used, 0);
    } catch (const std::logic_error&) {
      Fail("not a number: " + w);
    }
    // std::stol stops at the first character it can't use, so "12px" would otherwise pass as 12.
    if (used != w.size()) Fail("not a number: " + w);
    if (v < low || v > high) Fail("out of range: " + w);
    return v;
  }
  // The range check comes before the cast, so no coordinate is cut to 16 bits.
  int16_t Unit() { return static_cast<int16_t>(Number(-32768, 32767)); }
  std::string Quoted() {
    SkipBlanks();
    if (FPos >= FText.size() || FText[FPos] != '"') Fail("a quoted text is missing");
    std::string out;
    for (++FPos; FPos < FText.size(); ++FPos) {
      char c = FText[FPos];
      if (c == '"') {
        ++FPos;
        return out;
      }
      // A backslash makes the next character literal, whatever it is: "\n" gives the letter n, not
      // a line break.
      if (c == '\\' && FPos + 1 < FText.size()) c = FText[++FPos];
      out += c;
    }
    Fail("the quoted text has no end");
  }
  // Style words up to the end or up to "/"; "-NAME" takes the style away.
  void Styles(uint32_t& style, bool stopAtSlash) {
    while (!AtEnd()) {
      // The slash stays unread for Slash() to take. It counts only at the start of a word, so a
      // blank must stand before it.
      if (stopAtSlash && FText[FPos] == '/') return;
      std::string w = Word();
      // A lone "-" is kept as it is and fails below as an unknown style; w is thus never empty
      // when w[0] is read.
      const bool remove = w.size() > 1 && w[0] == '-';
      if (remove) w.erase(0, 1);
      uint32_t v = 0;
      if (auto it = StyleNames().find(w); it != StyleNames().end()) {
        v = it->second;
      } else if (w[0] >= '0' && w[0] <= '9') {
        size_t used = 0;
        try {
          v = static_cast<uint32_t>(std::stoul(w, &used, 0));
        } catch (const std::logic_error&) {
          Fail("not a style: " + w);
        }
        if (used != w.size()) Fail("not a style: " + w);
      } else {
        Fail("unknown style " + w);
      }
      style = remove ? style & ~v : style | v;
    }
  }
  bool Slash() {
    if (AtEnd() || FText[FPos] != '/') return false;
    ++FPos;
    return true;
  }

 private:
  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\r')) ++FPos;
  }
  std::string FText;
  int FNumber;
  size_t FPos = 0;
};

// The six predefined window classes become their template ordinals. The match is case-sensitive;
// any other name is stored as text.
TDialogName ClassName(const std::string& name) {
  static const std::map<std::string, uint16_t> ordinals = {{"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
                                                           {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
  TDialogName n;
  if (auto it = ordinals.find(name); it != ordinals.end())
    n.Ordinal = it->second;
  else
    n.Text = name;
  return n;
}

}  // namespace

TCompiledDialog CompileDialogText(const std::string& text) {
  TCompiledDialog out;
  bool begun = false;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so that messages give the line's number in the file.
    ++number;
    TLine line(raw, number);
    if (line.AtEnd()) continue;
    const std::string keyword = line.Word();
    if (keyword[0] == '#') continue;
    if (keyword != "dialog" && !begun) line.Fail("the file must start with \"dialog\"");
    TDialogTemplate& d = out.Dialog;
    if (keyword == "dialog") {
      if (begun) line.Fail("one dialog per file");
      begun = true;
      out.Name = line.Word();
      d.X = line.Unit();
      d.Y = line.Unit();
      d.Cx = line.Unit();
      d.Cy = line.Unit();
    } else if (keyword == "style") {
      line.Styles(d.Style, false);
    } else if (keyword == "exstyle") {
      line.Styles(d.ExStyle, false);
    } else if (keyword == "font") {
      // The flag announces the font fields in the binary template.
      d.Style |= DS_SETFONT;
      d.PointSize = static_cast<uint16_t>(line.Number(1, 72));
      d.Weight = static_cast<uint16_t>(line.Number(0, 1000));
      d.FaceName = line.Quoted();
    } else if (keyword == "caption") {
      d.Title = line.Quoted();
    } else if (keyword == "control") {
      TDialogItem item;
      item.Id = static_cast<uint32_t>(line.Number(0, 65535));
      item.ClassName = ClassName(line.Word());
      item.Text.Text = line.Quoted();
      item.X = line.Unit();
      item.Y = line.Unit();
      item.Cx = line.Unit();
      item.Cy = line.Unit();
      // Child and visible are set before the style words are read, so that "-WS_VISIBLE" can clear
      // its bit: 0x50000000 becomes 0x40000000.
      item.Style = 0x40000000 | 0x10000000;
      line.Styles(item.Style, true);
      if (line.Slash()) line.Styles(item.ExStyle, false);
      d.Items.push_back(std::move(item));
    } else {
      line.Fail("unknown statement " + keyword);
    }
    // Leftover words are an error, and so is a "#" behind a statement.
    if (!line.AtEnd()) line.Fail("more than the statement takes");
  }
  // Reached when the text is empty or holds only blank and comment lines, so there is no line to
  // name.
  if (!begun) throw std::runtime_error("no dialog in the text");
  return out;
}
