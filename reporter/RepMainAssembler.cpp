// The report's assembler section: about ten instructions before the exception address and up to
// ten after it, with the procedure and line each lies in and call and jump targets named.
#include <algorithm>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepDisasm.h"
#include "reporter/RepHook.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain.h"

namespace {

// Bytes looked at on each side of the exception address: the span searched for a start before it,
// and the furthest an instruction after it may begin.
constexpr uintptr_t kWindow = 70;
constexpr int32_t kInstructionsAround = 10;

bool Readable(uintptr_t address, size_t count) { return IsReadableMemory(reinterpret_cast<const void*>(address), count); }

// Falls back to 1 when decoding fails, so a caller that adds the result to an address moves
// forward even through bytes that are no instruction.
int32_t LengthAt(uintptr_t address, uintptr_t end) {
  int32_t length = 0;
  const size_t available = end > address ? end - address : 1;
  if (!DecodeInstructionLength(reinterpret_cast<const uint8_t*>(address), available, length, true) || length <= 0)
    return 1;
  return length;
}

// Leaves the text as it came when the target resolves to neither a procedure nor an object, so the
// operand keeps its plain form.
void SymbolText(uintptr_t target, std::string& text) {
  TCallStackItem item;
  ResolveAddress(ResolveJumpThunk(target), item);
  if (item.DetailLevel >= 2 && item.DetailLevel <= 4) {
    text = QualifiedProcName(item);
    if (item.LineOffset > 1) text += " (Line=" + std::to_string(item.Line) + ")";
  } else if (IsValidObject(reinterpret_cast<const TObject*>(target))) {
    text = reinterpret_cast<const TObject*>(target)->ClassName();
  }
}

void TargetHook(uint32_t, const uint8_t*, uintptr_t target, std::string& text) { SymbolText(target, text); }
void AddressHook(uint32_t, const uint8_t*, uint32_t value, std::string& text) { SymbolText(value, text); }

// Appends the characters an immediate points at, if it is a four-byte unsigned value shown as "$"
// and digits. At most 32 are taken, and "..." marks a string whose end was not reached.
void StringComment(uint32_t, const uint8_t*, int32_t size, std::string& text, bool isSigned) {
  if (size != 4 || isSigned || !text.starts_with("$")) return;
  uintptr_t address = 0;
  try {
    address = static_cast<uintptr_t>(StrToInt64(text));
  } catch (...) {
    return;
  }
  std::string chars;
  bool ended = false;
  for (uintptr_t p = address; chars.size() < 32; ++p) {
    // Tested byte by byte, since the string may run into an unreadable page; in that case the
    // operand gets no comment at all.
    if (!Readable(p, 1)) return;
    const char c = *reinterpret_cast<const char*>(p);
    if (c == 0) {
      ended = true;
      break;
    }
    chars += static_cast<uint8_t>(c) < 32 ? '.' : c;
  }
  text += "  ; '" + chars + "'" + (ended ? "" : "...");
}

}  // namespace

// Joins the parts that are not empty with dots, the unit without its extension: "Main.cpp",
// "TForm" and "Click" give "Main.TForm.Click".
std::string QualifiedProcName(const TCallStackItem& item) {
  std::string unit = item.UnitName;
  const size_t dot = unit.rfind('.');
  if (dot != std::string::npos) unit.resize(dot);
  std::string name;
  const std::string* parts[] = {&unit, &item.ClassName, &item.ProcedureName};
  for (const std::string* part : parts)
    if (!part->empty()) name += (name.empty() ? "" : ".") + *part;
  return name;
}

std::string BuildAssemblerSection(uintptr_t exceptionAddress, std::string& title) {
  // Here the title is left untouched; it is set only at the end.
  if (exceptionAddress < 4 || !Readable(exceptionAddress, 4)) return "";
  // The first start from which whole instructions land on the exception address.
  uintptr_t first = exceptionAddress > kWindow ? exceptionAddress - kWindow : 0;
  while (first < exceptionAddress && !Readable(first, 1)) ++first;
  uintptr_t start = exceptionAddress;
  int32_t before = 0;
  // Instructions vary in length and cannot be decoded backwards, so each byte is tried as a start.
  // A run that steps over the exception address is rejected and the next byte is tried.
  for (uintptr_t s = first; s < exceptionAddress; ++s) {
    uintptr_t p = s;
    int32_t count = 0;
    while (p < exceptionAddress) p += static_cast<uintptr_t>(LengthAt(p, exceptionAddress)), ++count;
    if (p == exceptionAddress) {
      start = s, before = count;
      break;
    }
  }
  // Drops the earliest instructions: with 23 found, 13 are skipped and start moves to the tenth
  // before the exception.
  for (; before > kInstructionsAround; --before) start += static_cast<uintptr_t>(LengthAt(start, exceptionAddress));
  uintptr_t end = exceptionAddress + kWindow;
  while (end > exceptionAddress && !Readable(end, 1)) --end;

  TDisAsm disasm;
  disasm.X64 = true;
  disasm.OnJumpTarget = disasm.OnCallTarget = TargetHook;
  disasm.OnAddressOperand = AddressHook;
  disasm.OnImmediate = StringComment;
  std::vector<std::string> lines;
  size_t longestCode = 0, procedureStart = 0;
  std::string lastProc, lastLine;
  int32_t after = 0;
  for (uintptr_t p = start; p <= end;) {
    if (p > exceptionAddress) ++after;
    int32_t size = 0;
    std::string text;
    disasm.Disassemble(reinterpret_cast<const uint8_t*>(p), end - p + 1, size, text);
    // Without a size of at least 1 the loop would not advance.
    if (size <= 0) size = 1;
    // AssemblerTabRtf colours by these fixed columns, 16 digits and two blanks, so the two must
    // change together.
    std::string line = IntToHex(static_cast<int64_t>(p), 16) + "  " + text;
    // Measured without any comment and before the exception mark is added, because it sets the
    // column where comments are aligned.
    longestCode = std::max(longestCode, Trim(line.substr(0, line.find(';'))).size());
    if (p == exceptionAddress) line += (line.find(';') == std::string::npos ? "  ; " : " ") + std::string("<-- EXCEPTION");
    TCallStackItem item;
    ResolveAddress(p, item);
    if (item.DetailLevel >= 2 && item.DetailLevel <= 4) {
      const std::string procText = QualifiedProcName(item) + " ";
      const std::string lineText = "Line=" + std::to_string(item.Line) + " - Offset=" + std::to_string(item.LineOffset);
      std::string header;
      if (procText != lastProc) {
        header = procText;
        lastProc = procText;
        // Remembers where the last procedure begun at or before the exception address starts, so
        // that the lines of earlier ones can be cut off below.
        if (p <= exceptionAddress) procedureStart = lines.size();
      }
      if (lineText != lastLine) {
        header = header.empty() ? lineText : header + "(" + lineText + ")";
        lastLine = lineText;
      }
      if (!header.empty()) {
        if (!lines.empty()) lines.push_back(";");
        lines.push_back("; " + header);
        lines.push_back("; " + std::string(header.size(), '-'));
      }
    }
    lines.push_back(line);
    const uint8_t firstByte = *reinterpret_cast<const uint8_t*>(p);
    // Checked after the line is stored, so the instruction that ends the listing is still shown.
    if (after >= kInstructionsAround || (p > exceptionAddress && firstByte >= 0xC2 && firstByte <= 0xCB)) break;
    p += static_cast<uintptr_t>(size);
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(procedureStart, lines.size())));
  // The cut can leave the separator that stood before the procedure's header as the first line.
  if (!lines.empty() && lines.front() == ";") lines.erase(lines.begin());
  const size_t width = longestCode + 2;
  size_t longest = 0;
  std::string body;
  for (std::string& line : lines) {
    const size_t semicolon = line.find(';');
    // Header lines have their semicolon at 0 and stay as they are. With a longest code of 40 the
    // width is 42, so a semicolon at 30 moves to 42.
    if (semicolon != std::string::npos && semicolon > 0 && semicolon + 1 < width)
      line = PadRight(line.substr(0, semicolon), width) + line.substr(semicolon);
    longest = std::max(longest, line.size());
    body += line + "\r\n";
  }
  const std::string name = ReportOptions().GetExpandedText(14);
  title = name + ":\r\n" + std::string(std::max(name.size() + 1, longest), '-');
  return body;
}
