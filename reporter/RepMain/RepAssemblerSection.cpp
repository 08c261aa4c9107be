// The report's assembler section: about ten instructions before the exception address and up to
// ten after it, with the procedure and line each lies in and call and jump targets named.
#include "reporter/RepMain/RepAssemblerSection.h"

#include <algorithm>

#include "platform/runtime/SysUtils.h"
#include "reporter/RepDisasm.h"
#include "reporter/RepHook.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepStartup.h"

namespace {

// Copies up to 70 bytes on either side of the exception address, finds a start from which forward
// decoding lands on it, and lists instructions from there with headers, names and a marker. The
// disassembler sees just the copy, so its callbacks reach the source through the thread's current
// window, which must be set before decoding starts. Ten instructions each way is a ceiling: long
// ones or an unreadable neighbour leave fewer.
constexpr uintptr_t kWindow = 70;
constexpr int32_t kInstructionsAround = 10;

// The code around the exception address, copied from the source once. The disassembler reads
// the copy, so the targets it hands to the hooks lie in the copy and are turned back into the
// source's addresses there.
struct TCodeWindow {
  const TAssemblerSource* Source = nullptr;
  uintptr_t Base = 0;  // the source's address of Bytes[0]
  std::vector<uint8_t> Bytes;
  // The address must lie within the copied range; nothing is checked here.
  const uint8_t* At(uintptr_t address) const { return Bytes.data() + (address - Base); }
  uintptr_t FromCopy(uintptr_t copyAddress) const {
    return copyAddress - reinterpret_cast<uintptr_t>(Bytes.data()) + Base;
  }
};
// The hooks' parameters carry no window, so they find it here. It is set just while
// BuildAssemblerSection runs.
thread_local const TCodeWindow* tWindow = nullptr;

// Tests at most 4 bytes; a larger count gives false without a read.
bool Readable(const TAssemblerSource& source, uintptr_t address, size_t count) {
  uint8_t bytes[4];
  return count <= sizeof bytes && source.Read(address, bytes, count);
}

// Undecodable bytes count as one byte each.
int32_t LengthAt(const TCodeWindow& window, uintptr_t address, uintptr_t end) {
  // end is the last readable byte, not one past it, hence the + 1. The result is at least 1, so
  // loops that step by it move on.
  int32_t length = 0;
  if (!DecodeInstructionLength(window.At(address), end - address + 1, length, true) || length <= 0) return 1;
  return length;
}

// Leaves text as the disassembler wrote it when the target has neither a procedure (detail levels
// 2 to 4) nor an object's class name. Import jumps are followed for the procedure alone; the class
// is asked for at the target itself.
void SymbolText(uintptr_t target, std::string& text) {
  const TAssemblerSource& source = *tWindow->Source;
  TCallStackItem item;
  source.Resolve(source.FollowJump(target), item);
  if (item.DetailLevel >= 2 && item.DetailLevel <= 4) {
    text = QualifiedProcName(item);
    if (item.LineOffset > 1) text += " (Line=" + std::to_string(item.Line) + ")";
  } else if (const std::string name = source.ObjectClassName(target); !name.empty()) {
    text = name;
  }
}

// A relative target is reckoned from the copy's place in memory: with the copy at 0x5000 and Base
// 0x1000, 0x5200 becomes 0x1200. This holds for targets outside the window too.
void TargetHook(uint32_t, const uint8_t*, uintptr_t target, std::string& text) {
  SymbolText(tWindow->FromCopy(target), text);
}
// The operand is an absolute address already, so it must not go through FromCopy.
void AddressHook(uint32_t, const uint8_t*, uint32_t value, std::string& text) { SymbolText(value, text); }

// A 32-bit immediate that is the address of text gets the text as a comment.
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
  // Reading byte by byte lets text that ends right before unreadable memory still be shown. A
  // failed read before the zero drops the whole comment.
  for (uintptr_t p = address; chars.size() < 32; ++p) {
    char c = 0;
    if (!tWindow->Source->Read(p, &c, 1)) return;
    if (c == 0) {
      ended = true;
      break;
    }
    chars += static_cast<uint8_t>(c) < 32 ? '.' : c;
  }
  text += "  ; '" + chars + "'" + (ended ? "" : "...");
}

}  // namespace

const TAssemblerSource& ProcessAssemblerSource() {
  static const TAssemblerSource source{
      [](uintptr_t address, void* out, size_t count) {
        return CopyMemorySafely(reinterpret_cast<const void*>(address), out, count);
      },
      [](uintptr_t address, TCallStackItem& item) { ResolveAddress(address, item); },
      [](uintptr_t address) { return ClassNameOf(reinterpret_cast<const TObject*>(address)); },
      [](uintptr_t address) { return ResolveJumpThunk(address); }};
  return source;
}

// Empty parts leave no stray dot: "Forms.pas", "TForm" and "Show" give "Forms.TForm.Show", and
// without a class "Forms.Show".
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
  return BuildAssemblerSection(exceptionAddress, ProcessAssemblerSource(), title);
}

std::string BuildAssemblerSection(uintptr_t exceptionAddress, const TAssemblerSource& source, std::string& title) {
  if (exceptionAddress < 4 || !Readable(source, exceptionAddress, 4)) return "";
  // The readable bytes around the exception address, at most 70 on either side.
  uintptr_t first = exceptionAddress, end = exceptionAddress;
  while (exceptionAddress - first < kWindow && first > 0 && Readable(source, first - 1, 1)) --first;
  while (end - exceptionAddress < kWindow && end < UINTPTR_MAX && Readable(source, end + 1, 1)) ++end;
  TCodeWindow window;
  window.Source = &source;
  window.Base = first;
  // Both ends are included: with 70 readable bytes on each side this makes 141.
  window.Bytes.resize(end - first + 1);
  if (!source.Read(first, window.Bytes.data(), window.Bytes.size())) return "";
  // The first start from which whole instructions land on the exception address.
  uintptr_t start = exceptionAddress;
  int32_t before = 0;
  // Instructions cannot be decoded backwards, so each start is tried forwards, the farthest first.
  // If none lands on the exception address, start stays there and nothing precedes it.
  for (uintptr_t s = first; s < exceptionAddress; ++s) {
    uintptr_t p = s;
    int32_t count = 0;
    while (p < exceptionAddress) p += static_cast<uintptr_t>(LengthAt(window, p, end)), ++count;
    if (p == exceptionAddress) {
      start = s, before = count;
      break;
    }
  }
  // Drops the earliest instructions, four of them when 14 were found. The same length function
  // repeats the same steps, so the walk still meets the exception address.
  for (; before > kInstructionsAround; --before) start += static_cast<uintptr_t>(LengthAt(window, start, end));

  TDisAsm disasm;
  disasm.X64 = true;
  disasm.OnJumpTarget = disasm.OnCallTarget = TargetHook;
  disasm.OnAddressOperand = AddressHook;
  disasm.OnImmediate = StringComment;
  const TCodeWindow* outer = tWindow;
  tWindow = &window;
  // Puts the previous window back even when a hook or the source raises; otherwise tWindow would
  // point to a dead local.
  struct TRestore {
    const TCodeWindow* Outer;
    ~TRestore() { tWindow = Outer; }
  } restore{outer};
  std::vector<std::string> lines;
  size_t longestCode = 0, procedureStart = 0;
  std::string lastProc, lastLine;
  int32_t after = 0;
  for (uintptr_t p = start; p <= end;) {
    if (p > exceptionAddress) ++after;
    int32_t size = 0;
    std::string text;
    disasm.Disassemble(window.At(p), end - p + 1, size, text);
    if (size <= 0) size = 1;
    std::string line = IntToHex(static_cast<int64_t>(p), 16) + "  " + text;
    longestCode = std::max(longestCode, Trim(line.substr(0, line.find(';'))).size());
    // Joins a comment already on the line, so that the line keeps a single comment column.
    if (p == exceptionAddress)
      line += (line.find(';') == std::string::npos ? "  ; " : " ") + std::string("<-- EXCEPTION");
    TCallStackItem item;
    source.Resolve(p, item);
    if (item.DetailLevel >= 2 && item.DetailLevel <= 4) {
      // The trailing blank separates the name from the bracket in a header such as
      // "Forms.TForm.Show (Line=42 - Offset=3)". When just the line changes, the header is the
      // line part alone.
      const std::string procText = QualifiedProcName(item) + " ";
      const std::string lineText = "Line=" + std::to_string(item.Line) + " - Offset=" + std::to_string(item.LineOffset);
      std::string header;
      if (procText != lastProc) {
        header = procText;
        lastProc = procText;
        // Remembers the last procedure header at or before the exception; the lines ahead of it
        // are cut after the loop.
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
    const uint8_t firstByte = *window.At(p);
    // Tested after the line is stored, so the closing instruction is shown. The exception's own
    // instruction does not end the listing.
    if (after >= kInstructionsAround || (p > exceptionAddress && firstByte >= 0xC2 && firstByte <= 0xCB)) break;
    p += static_cast<uintptr_t>(size);
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(procedureStart, lines.size())));
  // The separator was stored ahead of the header, so the cut can leave it in front.
  if (!lines.empty() && lines.front() == ";") lines.erase(lines.begin());
  const size_t width = longestCode + 2;
  size_t longest = 0;
  std::string body;
  for (std::string& line : lines) {
    // Headers have their semicolon at 0 and stay as they are. With a longest code of 30 the width
    // is 32, and a semicolon at 20 moves to 32.
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos && semicolon > 0 && semicolon + 1 < width)
      line = PadRight(line.substr(0, semicolon), width) + line.substr(semicolon);
    longest = std::max(longest, line.size());
    body += line + "\r\n";
  }
  const std::string name = ReportOptions().GetExpandedText(14);
  // Set last, so that the early returns leave the caller's title alone. The rule is as long as the
  // longest line, or the name with its colon if that is longer.
  title = name + ":\r\n" + std::string(std::max(name.size() + 1, longest), '-');
  return body;
}
