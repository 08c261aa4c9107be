// The rich text of the detailed dialog's General, Assembler and CPU pages: the report's plain
// texts coloured by fixed rules that follow the report's line layout (this program's 64-bit
// registers and addresses), and the loading of rich text into a rich-edit control.
#include <algorithm>
#include <cstring>

#include "platform/runtime/SysUtils.h"
#include "platform/user/ReportControls.h"
#include "reporter/RepMain.h"

namespace {

// Inserts before the 1-based position; past the end appends.
void InsertAt(std::string& line, size_t position, const std::string& text) {
  if (position == 0) position = 1;
  if (position - 1 >= line.size())
    line += text;
  else
    line.insert(position - 1, text);
}

void DeleteAt(std::string& line, size_t position, size_t count) {
  if (position == 0 || position - 1 >= line.size()) return;
  line.erase(position - 1, count);
}

// The escaped text's lines, split at CRLF: each but an unterminated last one ends with "\par".
std::vector<std::string> EscapedLines(const std::string& text) {
  const std::string escaped = RtfEscape(text);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = escaped.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(escaped.substr(start, end - start));
  if (start < escaped.size()) lines.push_back(escaped.substr(start));
  return lines;
}

std::string Document(const TRtfLook& look, const std::vector<std::string>& lines) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset" +
                    std::to_string(look.Charset) + " " + look.FaceName +
                    ";}}\r\n{\\colortbl ;\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;"
                    "\\red0\\green0\\blue160;\\red160\\green0\\blue0;\\red80\\green80\\blue80;\\red0\\green100\\blue0;}"
                    "\r\n\\f0\\fs" +
                    std::to_string(2 * look.FontSize) + "\r\n";
  for (const std::string& line : lines) rtf += line + "\r\n";
  return rtf + "}";
}

// The CPU section's columns in this program's layout: "RAX: " and 16 digits, three blanks,
// "RDI: " and 16 digits; the stack and memory titles split at column 37; a dump row is the
// stack address (16), ": ", its value (16), three blanks, the code address (16), ": ", sixteen
// bytes of "XX ", a blank and the characters.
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
  std::vector<std::string> lines = EscapedLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (i == 0) {
      line = "\\cf1\\b " + line + "\\b0";
      continue;
    }
    const size_t colon = line.find(':');
    const size_t c = colon == std::string::npos ? 0 : colon + 1;
    const size_t p = line.find(": ");
    if (line.size() == c + 4 && !line.empty() && line[0] != ' ') {
      line = "\\cf3\\b " + line + "\\b0";
    } else if (!line.empty() && line[0] == '-') {
      line = "\\cf3 " + line;
    } else if (p != std::string::npos) {
      // The first blank after the item's leading two characters, counted from the third.
      const size_t blank = line.size() > 2 ? line.find(' ', 2) : std::string::npos;
      const size_t b = blank == std::string::npos ? 0 : blank - 1;
      line = "\\cf5 " + line.substr(0, p + 1) + "\\cf4 " + line.substr(p + 1);
      InsertAt(line, b + 7, "\\cf2 ");
    }
  }
  return Document(look, lines);
}

std::string AssemblerTabRtf(const std::string& text, const TRtfLook& look) {
  std::vector<std::string> lines = EscapedLines(text);
  for (std::string& line : lines) {
    if (line.empty() || line[0] != ';') {
      // The address (16 digits and two blanks), the instruction bold, then its operands.
      line = "\\cf5 " + line;
      InsertAt(line, 23, "\\cf4\\b ");
      const size_t b = line.size() >= 31 ? line.find(' ', 30) : std::string::npos;
      if (b != std::string::npos)
        InsertAt(line, b + 1, "\\b0\\cf7 ");
      else
        line += "\\b0";
    }
    if (const size_t semicolon = line.find(';'); semicolon != std::string::npos) line.insert(semicolon, "\\cf6 ");
  }
  return Document(look, lines);
}

std::string CpuTabRtf(const std::string& text, const TRtfLook& look) {
  std::vector<std::string> lines = EscapedLines(text);
  const size_t titles = 2 + kRegisterLines + 1;
  // A text shorter than the section's layout (titles, registers, stack and memory titles) is
  // not the CPU section: shown as it is.
  if (lines.size() < titles + 2) return Document(look, lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (i == 0) {
      line = "\\cf3\\b " + line + "\\cf2\\b0";
    } else if (i == 1) {
      line = "\\cf3 " + line + "\\cf2";
    } else if (i < 2 + kRegisterLines) {
      // Each value blue, each name black; inserts in this order, each after the last.
      if (line.size() > 5) {
        InsertAt(line, 6, "\\cf4 ");
        InsertAt(line, 27, "\\cf2 ");
      }
      if (line.size() > 40) {
        InsertAt(line, 40, "\\cf4 ");
        InsertAt(line, 61, "\\cf2 ");
      }
    } else if (i == titles) {
      const std::string head = Trim(line.substr(0, std::min(line.size(), kTitleSplit)));
      const std::string tail = line.size() > kTitleSplit ? Trim(line.substr(kTitleSplit)) : std::string();
      line = "\\pard\\tx" + std::to_string(look.TitleColumnWidth * 15) + "\\cf3\\b " + head + "\\tab " + tail +
             "\\cf2\\b0";
    } else if (i == titles + 1) {
      DeleteAt(line, 35, 3);
      InsertAt(line, 35, "\\tab ");
      line = "\\cf3 " + line + "\\cf2";
    } else if (i > titles + 1) {
      if (line.size() <= 4) continue;  // a lone "\par"
      InsertAt(line, 19, "\\cf4 ");
      InsertAt(line, 40, "\\cf2 ");
      DeleteAt(line, 45, 3);
      InsertAt(line, 45, "\\tab ");
      InsertAt(line, 68, "\\cf4 ");
      InsertAt(line, 121, "\\cf5 ");
      line += "\\cf2 ";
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
  SendMessage(control, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colour));
}
