// The rich text of the detailed dialog's General, Assembler and CPU pages: the report's plain
// texts coloured by fixed rules that follow the report's line layout (this program's 64-bit
// registers and addresses), and the loading of rich text into a rich-edit control.
#include "reporter/RepMain/RepDetailedRtf.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Colors.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/ReportControls.h"

namespace {

// One line of a report text on its way into rich text. The colouring rules name places in the
// report's layout, so the control words are placed by positions in the plain line and the text
// between them is escaped afterwards: a word never lands inside an escape or a "\par".
struct TRtfLine {
  std::string Raw;     // without its CRLF
  bool Ended = false;  // a CRLF followed: the line ends with "\par"
  std::string Prefix, Suffix;
  std::vector<std::pair<size_t, std::string>> Marks;  // before the character at the position
  size_t CutAt = std::string::npos, CutLength = 0;    // characters replaced by CutText
  std::string CutText;

  void Mark(size_t at, const std::string& word) {
    if (at <= Raw.size()) Marks.emplace_back(at, word);
  }
  void AppendTo(std::string& out) const {
    std::vector<std::pair<size_t, std::string>> marks = Marks;
    std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out += Prefix;
    size_t m = 0;
    for (size_t i = 0; i <= Raw.size(); ++i) {
      for (; m < marks.size() && marks[m].first == i; ++m) out += marks[m].second;
      if (i == Raw.size()) break;
      if (i == CutAt) {
        out += CutText;
        i += CutLength - 1;
        continue;
      }
      if (Raw[i] == '\\' || Raw[i] == '{' || Raw[i] == '}') out += '\\';
      out += Raw[i];
    }
    if (Ended) out += "\\par";
    out += Suffix;
  }
};

std::vector<TRtfLine> SplitLines(const std::string& text) {
  std::vector<TRtfLine> lines;
  // Thousands of lines: one allocation instead of moving every line at each growth.
  size_t count = 1;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  lines.reserve(count);
  size_t start = 0;
  auto add = [&](std::string raw, bool ended) {
    TRtfLine line;
    line.Raw = std::move(raw);
    line.Ended = ended;
    lines.push_back(std::move(line));
  };
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    add(text.substr(start, end - start), true);
  if (start < text.size()) add(text.substr(start), false);
  return lines;
}

std::string Document(const TRtfLook& look, const std::vector<TRtfLine>& lines) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset" +
                    std::to_string(look.Charset) + " " + look.FaceName +
                    ";}}\r\n{\\colortbl ;\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;"
                    "\\red0\\green0\\blue160;\\red160\\green0\\blue0;\\red80\\green80\\blue80;\\red0\\green100\\blue0;}"
                    "\r\n\\f0\\fs" +
                    std::to_string(2 * look.FontSize) + "\r\n";
  size_t size = rtf.size() + 1;
  for (const TRtfLine& line : lines) size += line.Raw.size() + line.Raw.size() / 8 + 48;
  rtf.reserve(size);
  for (const TRtfLine& line : lines) {
    line.AppendTo(rtf);
    rtf += "\r\n";
  }
  return rtf + "}";
}

// This program's layouts. An assembler line: the address (16 digits) and two blanks, then the
// instruction. The CPU section: "RAX: " and 16 digits, three blanks, "RDI: " and 16 digits; the
// stack and memory titles split at column 37; a dump row is the stack address (16), ": ", its
// value (16), three blanks, the code address (16), ": ", sixteen bytes of "XX ", a blank and
// the characters.
constexpr size_t kAddressDigits = 16;
constexpr size_t kRegisterLines = 9;
constexpr size_t kTitleSplit = 37;

}  // namespace

std::string RtfEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\par\r\n";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string GeneralTabRtf(const std::string& text, const TRtfLook& look) {
  std::vector<TRtfLine> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    TRtfLine& line = lines[i];
    const std::string& raw = line.Raw;
    if (i == 0) {
      line.Prefix = "\\cf1\\b ", line.Suffix = "\\b0";
    } else if (line.Ended && !raw.empty() && raw.back() == ':' && raw.find(':') == raw.size() - 1 && raw[0] != ' ') {
      line.Prefix = "\\cf3\\b ", line.Suffix = "\\b0";  // a section title
    } else if (!raw.empty() && raw[0] == '-') {
      line.Prefix = "\\cf3 ";  // a title's underline
    } else if (const size_t p = raw.find(": "); p != std::string::npos) {
      // The item number dark red, from the blank after it the label black, the value blue.
      line.Prefix = "\\cf5 ";
      line.Mark(p + 1, "\\cf4 ");
      if (const size_t blank = raw.size() > 2 ? raw.find(' ', 2) : std::string::npos; blank != std::string::npos)
        line.Mark(blank, "\\cf2 ");
    }
  }
  return Document(look, lines);
}

std::string AssemblerTabRtf(const std::string& text, const TRtfLook& look) {
  std::vector<TRtfLine> lines = SplitLines(text);
  for (TRtfLine& line : lines) {
    const std::string& raw = line.Raw;
    if (raw.empty() || raw[0] != ';') {
      // The address dark red, the instruction blue and bold, its operands green.
      line.Prefix = "\\cf5 ";
      line.Mark(kAddressDigits + 1, "\\cf4\\b ");
      const size_t b = raw.size() > kAddressDigits + 2 ? raw.find(' ', kAddressDigits + 2) : std::string::npos;
      if (b != std::string::npos)
        line.Mark(b, "\\b0\\cf7 ");
      else
        line.Suffix = "\\b0";
    }
    if (const size_t semicolon = raw.find(';'); semicolon != std::string::npos) line.Mark(semicolon, "\\cf6 ");
  }
  return Document(look, lines);
}

std::string CpuTabRtf(const std::string& text, const TRtfLook& look) {
  std::vector<TRtfLine> lines = SplitLines(text);
  const size_t titles = 2 + kRegisterLines + 1;
  // A text shorter than the section's layout (titles, registers, stack and memory titles) is
  // not the CPU section: shown as it is.
  if (lines.size() < titles + 2) return Document(look, lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    TRtfLine& line = lines[i];
    const std::string& raw = line.Raw;
    if (i == 0) {
      line.Prefix = "\\cf3\\b ", line.Suffix = "\\cf2\\b0";
    } else if (i == 1) {
      line.Prefix = "\\cf3 ", line.Suffix = "\\cf2";
    } else if (i < 2 + kRegisterLines) {
      // Each register's value blue, its name black.
      for (size_t at : {size_t{5}, size_t{29}}) {
        if (at >= raw.size()) break;
        line.Mark(at, "\\cf4 ");
        line.Mark(at + kAddressDigits, "\\cf2 ");
      }
    } else if (i == titles) {
      const std::string head = Trim(raw.substr(0, std::min(raw.size(), kTitleSplit)));
      const std::string tail = raw.size() > kTitleSplit ? Trim(raw.substr(kTitleSplit)) : std::string();
      line.Raw = head + tail;
      line.Prefix = "\\pard\\tx" + std::to_string(look.TitleColumnWidth * 15) + "\\cf3\\b ";
      line.Mark(head.size(), "\\tab ");
      line.Suffix = "\\cf2\\b0";
    } else if (i == titles + 1) {
      line.Prefix = "\\cf3 ", line.Suffix = "\\cf2";
      if (raw.size() >= 37) line.CutAt = 34, line.CutLength = 3, line.CutText = "\\tab ";
    } else if (raw.size() >= 37) {
      // The stack slot's value blue; the code bytes blue and their characters dark red.
      line.Mark(18, "\\cf4 ");
      line.Mark(34, "\\cf2 ");
      line.CutAt = 34, line.CutLength = 3, line.CutText = "\\tab ";
      line.Mark(55, "\\cf4 ");
      line.Mark(103, "\\cf5 ");
      line.Suffix = "\\cf2 ";
    }
  }
  return Document(look, lines);
}

namespace {

struct TStreamCookie {
  const std::string* Text;
  size_t Position;
};

DWORD ReadFromCookie(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read) {
  try {
    auto* c = reinterpret_cast<TStreamCookie*>(cookie);
    const size_t n = std::min(static_cast<size_t>(std::max<LONG>(size, 0)), c->Text->size() - c->Position);
    std::memcpy(buffer, c->Text->data() + c->Position, n);
    c->Position += n;
    *read = static_cast<LONG>(n);
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace

void RichEditSetRtf(HWND control, const std::string& rtf) {
  TStreamCookie cookie{&rtf, 0};
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
  stream.pfnCallback = ReadFromCookie;
  SendMessage(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

void RichEditSetBackground(HWND control, COLORREF colour) {
  if (colour & 0x80000000u) colour = GetSysColor(static_cast<int>(colour & 0xFF));
  SendMessage(control, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colour));
}
