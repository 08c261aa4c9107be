// The bug report text: the header sections, the call-stack, module and process tables, the
// assembler and CPU sections, and the custom sections added after the report is built.
#include "reporter/RepMain/RepReportText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain/RepAppKind.h"
#include "reporter/RepMain/RepAssemblerSection.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepThreads.h"

namespace {

const std::string kCrLf = "\r\n";
const std::string kBanner = "ZuroriZod 6.0.20";
// Indexes of the section titles in the options' texts, for sections 1 to 7. They fit the labels
// that HeaderItems() numbers: title 37 is followed by labels 38 to 43, title 44 by 45 to 54, and
// so on. A change to one must be made in the other.
constexpr int32_t kSectionTitles[7] = {37, 44, 55, 61, 66, 78, 84};

std::string Hex16(uint64_t value) { return IntToHex(static_cast<int64_t>(value), 16); }

// One fixed-width table: the widths, the rows written into one blank-filled buffer.
class TTable {
 public:
  explicit TTable(std::vector<size_t> widths) : FWidths(std::move(widths)) {
    for (size_t w : FWidths) FSum += w;
  }
  // Each column has a bar after it, one bar opens the row and a line break of two characters ends
  // it: widths 16 and 10 give 26 + 2 + 3 = 31. Separator() is two shorter, as it brings no line
  // break.
  size_t RowLength() const { return FSum + FWidths.size() + 3; }
  std::string Separator() const { return std::string(FSum + FWidths.size() + 1, '-'); }
  // Fills the buffer with blanks, so it must come before the first row: a later call would wipe
  // the rows written while FPosition stayed where it was.
  void Reserve(size_t rows) { FBuffer.assign(RowLength() * rows, ' '); }
  void Row(const std::vector<std::string>& cells) { AppendTableRow(FBuffer, FPosition, cells, FWidths); }
  // A row of one cell across all columns. The 4 taken off are its two bars and the line break, so
  // it ends up exactly as long as a row of columns.
  void Single(const std::string& cell) { AppendTableRow(FBuffer, FPosition, {cell}, {RowLength() - 4}); }
  std::string TitleRow(const std::vector<std::string>& titles) const {
    std::string row = "|";
    for (size_t i = 0; i < titles.size(); ++i) row += PadRight(titles[i], FWidths[i]) + "|";
    return row;
  }
  // The reserve is an upper estimate; the cut at FPosition drops the blank rows that were never
  // written.
  std::string Rows() const { return FBuffer.substr(0, FPosition); }

 private:
  std::vector<size_t> FWidths;
  size_t FSum = 0;
  std::string FBuffer;
  size_t FPosition = 0;
};

std::string Text(const TZuroriZodModuleOptions& options, int32_t index) { return options.GetExpandedText(index); }

// The texts first..last of the options: a table's column titles.
std::vector<std::string> Titles(const TZuroriZodModuleOptions& o, int32_t first, int32_t last) {
  std::vector<std::string> titles;
  for (int32_t t = first; t <= last; ++t) titles.push_back(Text(o, t));
  return titles;
}

// Each column as wide as its title at least.
std::vector<size_t> TitleWidths(const std::vector<std::string>& titles) {
  std::vector<size_t> widths;
  for (const std::string& t : titles) widths.push_back(t.size());
  return widths;
}

// A section of the report holding a table: its name and ":", then the table framed by separators
// above and below the title row and below the last row.
std::string TableSectionText(const std::string& name, const TTable& table, const std::vector<std::string>& titles) {
  const std::string separator = table.Separator();
  return name + ":" + kCrLf + separator + kCrLf + table.TitleRow(titles) + kCrLf + separator + kCrLf + table.Rows() +
         separator + kCrLf + kCrLf;
}

// Works in two passes, because a row can be laid out only when the widest cell of every column is
// known: the first collects the cells and widens the columns, the second writes the rows and puts
// a header before each group of items.
std::string CallStackTable(const TReportInput& in) {
  const TZuroriZodModuleOptions& o = *in.Options;
  const std::vector<std::string> titles = Titles(o, 92, 97);
  std::vector<size_t> widths = TitleWidths(titles);
  widths[0] = std::max<size_t>(widths[0], 16);
  std::vector<const TCallStackItem*> items;
  if (in.Stack)
    for (int32_t i = 0; i < in.Stack->Count(); ++i)
      if (StackItemListed(in.Stack->Items(i), o)) items.push_back(&in.Stack->Items(i));
  std::vector<std::vector<std::string>> cells;
  for (const TCallStackItem* item : items) {
    cells.push_back({Hex16(item->Address), item->Module ? ExtractFileName(item->Module->Name) : "", item->UnitName,
                     item->ClassName, item->ProcedureName, LineCellText(*item)});
    // Starts at column 1: the address cell has 16 digits, and its column was made at least that
    // wide above.
    for (size_t c = 1; c < 6; ++c) widths[c] = std::max(widths[c], cells.back()[c].size());
  }
  TTable table(widths);
  // Each item takes at most five rows (separator, empty, header, separator, item).
  table.Reserve(5 * items.size() + 1);
  const std::string groupSeparator(table.RowLength() - 4, '-');
  bool first = true;
  uint32_t lastThread = 0;
  uint8_t lastLive = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TCallStackItem& item = *items[i];
    // A group ends when the thread or the kind of stack changes. An exception item opens a group
    // of its own even within the same thread, so that it gets its own header row.
    if (first || item.ThreadId != lastThread || item.LiveStack != lastLive || item.ExceptionItem) {
      if (!first) {
        table.Single(groupSeparator);
        if (item.LiveStack) table.Single("");
      }
      const TReportThreadFacts facts = in.ThreadFacts ? in.ThreadFacts(item.ThreadId) : TReportThreadFacts{};
      table.Single(StackGroupHeaderText(item, true, o, facts));
      table.Single(groupSeparator);
      first = false;
    }
    lastThread = item.ThreadId;
    lastLive = item.LiveStack;
    table.Row(cells[i]);
  }
  return TableSectionText(Text(o, 8), table, titles);
}

// Needs the modules in the order they are to be shown, with no null among them: cells[i] and
// in.Modules[i] belong to the same module in both loops.
std::string ModulesTable(const TReportInput& in) {
  const TZuroriZodModuleOptions& o = *in.Options;
  const std::vector<std::string> titles = Titles(o, 126, 132);
  std::vector<size_t> widths = TitleWidths(titles);
  widths[0] = std::max<size_t>(widths[0], 16);
  std::vector<std::vector<std::string>> cells;
  for (const TZuroriZodModuleInfo* m : in.Modules) {
    cells.push_back({"", ExtractFileName(m->Name), m->Description, m->Version, std::to_string(m->Size),
                     ReportDateText(m->FileWriteTime), DisplayPathText(m->Name)});
    for (size_t c = 1; c < 7; ++c) widths[c] = std::max(widths[c], cells.back()[c].size());
  }
  TTable table(widths);
  table.Reserve(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    // The handle is written last because its digits fill the column: a title longer than 16
    // characters widens the column, and the number gets more leading zeros.
    cells[i][0] = IntToHex(static_cast<int64_t>(in.Modules[i]->Handle), static_cast<int32_t>(widths[0]));
    table.Row(cells[i]);
  }
  return TableSectionText(Text(o, 10), table, titles);
}

// A missing process list still gives the titled table, with no rows in it.
std::string ProcessesTable(const TReportInput& in) {
  const TZuroriZodModuleOptions& o = *in.Options;
  const std::vector<std::string> titles = Titles(o, 133, 140);
  std::vector<size_t> widths = TitleWidths(titles);
  std::vector<std::vector<std::string>> cells;
  if (in.Processes)
    for (const TZuroriZodProcessInfo& p : *in.Processes) {
      cells.push_back({std::to_string(p.ProcessId), ExtractFileName(p.Name), p.Description, p.Version,
                       std::to_string(p.Memory), PriorityClassText(p.Priority), ThreadCountText(p.ThreadCount),
                       DisplayPathText(p.Name)});
      for (size_t c = 0; c < 8; ++c) widths[c] = std::max(widths[c], cells.back()[c].size());
    }
  TTable table(widths);
  table.Reserve(cells.size());
  for (const auto& row : cells) table.Row(row);
  return TableSectionText(Text(o, 12), table, titles);
}

// Takes the values by row number, so in.Values must hold one entry for each row of HeaderItems(),
// in the same order.
std::string HeaderText(const TReportInput& in) {
  const TZuroriZodModuleOptions& o = *in.Options;
  TLogItem log(0);
  int32_t section = 0;
  for (int32_t row = 0; row < kHeaderItemCount; ++row) {
    const THeaderItemDef& def = HeaderItems()[static_cast<size_t>(row)];
    // The rows of a section stand together, so a change of the section number marks the place of
    // the next title. Sections count from 1, the titles array from 0.
    if (def.Section != section) {
      section = def.Section;
      log.AddHeader(Text(o, kSectionTitles[section - 1]));
    }
    const auto bit = static_cast<size_t>(def.MaskBit);
    // The mask keeps eight items to a byte, lowest bit first: bit 19 is in byte 2 (19 / 8) under
    // the value 8 (1 << 3).
    bool visible = (o.ReportFieldMask[bit / 8] & (1u << (bit % 8))) != 0;
    // The fourth section is hidden as a whole without active controls, whatever the mask says.
    if (section == 4 && !in.ShowActiveControls) visible = false;
    log.AddField(Text(o, def.LabelText), in.Values[static_cast<size_t>(row)], visible);
  }
  std::string text;
  log.Finish(text);
  return kBanner + kCrLf + kCrLf + text;
}

}  // namespace

// Built once, on the first call. The seven counts add up to 47 rows, numbered 0 to 46 through all
// sections, and a row's mask bit equals its number except for the two swapped below. Inserting an
// item shifts the rows and labels after it, and with them the meaning of the option masks and of
// in.Values.
const std::array<THeaderItemDef, kHeaderItemCount>& HeaderItems() {
  static const std::array<THeaderItemDef, kHeaderItemCount> items = [] {
    std::array<THeaderItemDef, kHeaderItemCount> list{};
    const int32_t counts[7] = {6, 10, 5, 4, 11, 5, 6};
    int32_t row = 0, label = 38;
    for (int32_t s = 0; s < 7; ++s) {
      for (int32_t i = 0; i < counts[s]; ++i, ++row, ++label) list[static_cast<size_t>(row)] = {s + 1, label, row};
      ++label;  // the next section's title
    }
    // The company item was added after the privileges had their bit.
    list[19].MaskBit = 20;
    // Rows 19 and 20 are items 3.4 and 3.5. Without the exchange, an option mask that hides one of
    // them would hide the other.
    list[20].MaskBit = 19;
    return list;
  }();
  return items;
}

// Finds the row of a key "section.item", both counted from 1. For "2.7" the six rows of section 1
// are passed over and the item number counts down to 0 at the seventh row of section 2, which is
// row 12. A key without a dot, with a part that is no number, or with an item the section does not
// have gives -1.
int32_t HeaderItemRow(const std::string& key) {
  const size_t dot = key.find('.');
  if (dot == std::string::npos) return -1;
  int32_t section = 0, item = 0;
  if (!TryStrToInt(key.substr(0, dot), section) || !TryStrToInt(key.substr(dot + 1), item)) return -1;
  int32_t row = 0;
  for (const THeaderItemDef& def : HeaderItems()) {
    if (def.Section == section && --item == 0) return row;
    ++row;
  }
  return -1;
}

// The underline is one longer than the title to cover the colon. The report uses this alone where
// a table or the CPU section is switched off, so the title still appears.
std::string SectionTitle(const std::string& title) {
  return title + ":" + kCrLf + std::string(title.size() + 1, '-') + kCrLf + kCrLf;
}

// Writes one row at the position and moves the position past it. The padding is not written but
// left from the blanks already there, so the buffer must be blank from the position on. A cell
// longer than its column is cut, and widths needs an entry for each cell.
void AppendTableRow(std::string& buffer, size_t& position, const std::vector<std::string>& cells,
                    const std::vector<size_t>& widths) {
  size_t needed = 3;
  for (size_t i = 0; i < cells.size(); ++i) needed += widths[i] + 1;
  // A reserve that was too small only costs a resize here; the new part is blank like the rest.
  if (buffer.size() < position + needed) buffer.resize(position + needed, ' ');
  buffer[position++] = '|';
  for (size_t i = 0; i < cells.size(); ++i) {
    const size_t n = std::min(cells[i].size(), widths[i]);
    std::memcpy(&buffer[position], cells[i].data(), n);
    position += widths[i];
    buffer[position++] = '|';
  }
  buffer[position++] = '\r';
  buffer[position++] = '\n';
}

bool StackItemListed(const TCallStackItem& item, const TZuroriZodModuleOptions& options) {
  // The item of the exception is shown at any detail level; a leak's item has to pass the level
  // test like the others.
  if (item.ExceptionItem && !item.LeakItem) return true;
  // The levels are a mask of eight bits: 5 shows levels 0 and 2. The test against 8 comes first,
  // so that a higher level is not listed and never used for the shift.
  return item.DetailLevel < 8 && (ShownDetailLevels(options) & (1u << item.DetailLevel)) != 0;
}

std::string LineCellText(const TCallStackItem& item) {
  if (item.Line == 0) return "";
  return std::to_string(item.Line) + "[" + std::to_string(item.LineOffset) + "]";
}

std::string StackGroupHeaderText(const TCallStackItem& item, bool star, const TZuroriZodModuleOptions& o,
                                 const TReportThreadFacts& facts) {
  // A leak has no thread to describe: its header gives type, total size and count, and the thread
  // facts are not used.
  if (item.LeakItem) {
    const std::string type = item.LeakTypeName == "Data" ? Text(o, 106) : item.LeakTypeName;
    return std::string(star ? "+" : "") + Text(o, 105) + ": " + Text(o, 107) + "=" + type + "; " + Text(o, 108) + "=" +
           std::to_string(item.LeakTotalSize) + "; " + Text(o, 109) + "=" + std::to_string(item.LeakCount);
  }
  std::string prefix;
  if (!item.LiveStack)
    prefix = Text(o, 101);
  else if (item.ExceptionItem)
    prefix = std::string(star ? "*" : "") + Text(o, 99);
  else
    prefix = Text(o, 100);
  // An id that is negative when read as a signed number is shown as 0, so 0xFFFFFFFF does not
  // appear as -1.
  const int64_t id = static_cast<int32_t>(item.ThreadId) < 0 ? 0 : static_cast<int32_t>(item.ThreadId);
  std::string text = prefix + ": " + Text(o, 102) + "=" + std::to_string(id) + "; " + Text(o, 103) + "=" +
                     (facts.Registered ? std::to_string(facts.Priority) : "??");
  // With the star the class field is written even when empty, so the headers in the report's own
  // table keep the same fields; without it an unknown class is left out.
  if (star || !facts.ClassName.empty()) text += "; " + Text(o, 104) + "=" + facts.ClassName;
  if (facts.MainThread) text += "; [" + Text(o, 98) + "]";
  return text;
}

std::string ReportDateText(double dateTime) {
  uint16_t y, m, d, h, n, s, ms;
  DecodeDate(dateTime, y, m, d);
  DecodeTime(dateTime, h, n, s, ms);
  // Six 16-bit numbers of at most five digits and five signs between them need 35 characters, so
  // the buffer holds even odd values. The milliseconds are dropped.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", y, m, d, h, n, s);
  return buffer;
}

std::string DisplayPathText(const std::string& fileName) {
  std::string name = fileName.starts_with("\\??\\") ? fileName.substr(4) : fileName;
  std::string folder = ExtractFilePath(name);
  // The root keeps its separator.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string PriorityClassText(int32_t value) {
  switch (value) {
    case 32:
      return "Normal";
    case 64:
      return "Low";
    case 128:
      return "High";
    case 256:
      return "Real-Time";
    case 16384:
      return "Below-Normal";
    case 32768:
      return "Above-Normal";
    default:
      return "";
  }
}

std::string ThreadCountText(int32_t count) { return count == 0 ? "??" : std::to_string(count); }

std::string CpuSectionText(const TReportInput& in) {
  const TZuroriZodModuleOptions& o = *in.Options;
  const TContext* c = in.Context;
  // Without a context each register shows four question marks and twelve blanks, 16 characters
  // like a real value, so the right-hand column stays in line.
  auto value = [&](uint64_t TContext::*field) { return c ? Hex16(c->*field) : std::string("????") + BlankRun(12); };
  struct TPair {
    const char* Left;
    uint64_t TContext::*L;
    const char* Right;
    uint64_t TContext::*R;
  };
  static const TPair pairs[] = {
      {"RAX", &TContext::Rax, "RDI", &TContext::Rdi}, {"RBX", &TContext::Rbx, "RSI", &TContext::Rsi},
      {"RCX", &TContext::Rcx, "RSP", &TContext::Rsp}, {"RDX", &TContext::Rdx, "RIP", &TContext::Rip},
      {"RBP", &TContext::Rbp, " R8", &TContext::R8},  {" R9", &TContext::R9, "R10", &TContext::R10},
      {"R11", &TContext::R11, "R12", &TContext::R12}, {"R13", &TContext::R13, "R14", &TContext::R14},
      {"R15", &TContext::R15, nullptr, nullptr}};
  // The 45 dashes match a line of two registers: 21 characters for each name, colon and value, and
  // three blanks between them.
  std::string text = Text(o, 141) + ":" + kCrLf + DashRun(45) + kCrLf;
  for (const TPair& p : pairs) {
    text += std::string(p.Left) + ": " + value(p.L);
    // The last pair has only a left register; its right field pointer is null and must not be
    // read.
    if (p.Right) text += std::string("   ") + p.Right + ": " + value(p.R);
    text += kCrLf;
  }
  // The left part is 34 wide (16 + 2 + 16) and three blanks follow, hence the padding to 37. The
  // right part is 83: address and colon 18, sixteen bytes at three each 48, one blank and 16
  // characters.
  text +=
      kCrLf + PadRight(Text(o, 142) + ":", 37) + Text(o, 143) + ":" + kCrLf + DashRun(34) + "   " + DashRun(83) + kCrLf;
  uint8_t stack[128], code[256];
  // The dump needs both blocks, 16 stack slots of 8 bytes and 16 rows of 16 code bytes, because
  // each line shows a piece of both. If either cannot be read, the section ends after its
  // headings.
  if (in.ReadMemory && in.ReadMemory(in.StackPointer, stack, sizeof stack) &&
      in.ReadMemory(in.ExceptionAddress, code, sizeof code)) {
    for (size_t k = 0; k < 16; ++k) {
      uint64_t slot;
      std::memcpy(&slot, stack + 8 * k, 8);
      text += Hex16(in.StackPointer + 8 * k) + ": " + Hex16(slot) + "   " + Hex16(in.ExceptionAddress + 16 * k) + ": ";
      std::string chars;
      for (size_t b = 0; b < 16; ++b) {
        const uint8_t byte = code[16 * k + b];
        text += IntToHex(static_cast<int32_t>(byte), 2) + " ";
        // Only printable ASCII goes in as it is; a line break or control byte would tear the table
        // apart.
        chars += byte < 32 || byte > 126 ? '.' : static_cast<char>(byte);
      }
      text += " " + chars + kCrLf;
    }
  }
  return text;
}

// Works from the input alone, without asking the reporter's state. Options must be set and Values
// filled. The intro is returned apart and is not in Text.
TBugReportTexts ComposeBugReport(const TReportInput& in) {
  const TZuroriZodModuleOptions& o = *in.Options;
  TBugReportTexts r;
  r.Intro = Text(o, 4) + kCrLf + kCrLf;
  r.Header = HeaderText(in);
  if (o.LogFlags & 0x20) {
    if (in.AssemblerSection) r.AssemblerText = in.AssemblerSection(in.ExceptionAddress, r.AssemblerTitle);
    r.Cpu = CpuSectionText(in);
  } else {
    // Not SectionTitle(), which ends with two line breaks: the text put together below adds the
    // break after the assembler title itself.
    r.AssemblerTitle = Text(o, 14) + ":" + kCrLf + DashRun(static_cast<int32_t>(Text(o, 14).size()) + 1);
    r.Cpu = SectionTitle(Text(o, 141));
  }
  r.Sections = CallStackTable(in);
  if (o.LogFlags & 0x10)
    r.Sections += ModulesTable(in) + ProcessesTable(in);
  else
    r.Sections += SectionTitle(Text(o, 10)) + SectionTitle(Text(o, 12));
  // InsertSection() counts on this layout: the text starts with the header, and exactly one line
  // break stands between it and the sections.
  r.Text = r.Header + kCrLf + r.Sections + r.AssemblerTitle + kCrLf + r.AssemblerText + kCrLf + r.Cpu;
  return r;
}

namespace {

// Puts a section behind the header and behind the sections inserted before it. With a header of
// 1000 characters and a section of 50, the text goes in at 1002 and the header text grows to 1050;
// the next section goes in at 1052, right after the first.
void InsertSection(TReport& r, int32_t headerNumber, const std::function<void(TLogItem&)>& fill) {
  TLogItem log(headerNumber);
  fill(log);
  std::string section;
  log.Finish(section);
  section += kCrLf;
  const size_t at = r.ReportHeaderText.size() + 2;
  // The record's own text may be shorter than the header, or empty; the section is then put at its
  // end, as an insert past the end would throw.
  auto insert = [&](std::string& text) { text.insert(std::min(at, text.size()), section); };
  insert(r.BugReportText);
  insert(r.CurrentExceptionRecord.ReportText);
  // Whatever was changed in the copy alone is lost here, so sections have to be inserted before
  // the copy is edited.
  r.BugReportTextCopy = r.BugReportText;
  r.ReportHeaderText = r.BugReportText.substr(0, r.ReportHeaderText.size() + section.size());
}

}  // namespace

void InsertCustomText(TReport& report, int32_t headerNumber, const std::string& title, const std::string& text) {
  if (text.empty()) return;
  InsertSection(report, headerNumber, [&](TLogItem& log) {
    log.AddHeader(title);
    log.AddField("", text, true);
  });
}

void InsertCustomFields(TReport& report, int32_t headerNumber, const std::string& title, const TStrings* list) {
  if (!list || list->Count() == 0) return;
  InsertSection(report, headerNumber, [&](TLogItem& log) {
    log.AddHeader(title);
    for (int32_t i = 0; i < list->Count(); ++i) {
      const std::string name = list->Names(i);
      // The value is looked up by the name as it is stored and trimmed only for display; a trimmed
      // name might not be found.
      log.AddField(Trim(name), Trim(list->Values(name)), true);
    }
  });
}

void AddReproduceNotes(TReport& report) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  if (options.LogFlags & 2) InsertCustomText(report, 7, options.GetExpandedText(123), options.ReproduceNotes);
}

// ---- Gathering the report from the reporter's state ----

std::string StackGroupHeader(const TCallStackItem& item, bool star) {
  return StackGroupHeaderText(item, star, ReportOptions(), ReportThreadFacts(item.ThreadId));
}

// Facts given here go before the registry: ReportThreadFacts() takes the first entry for the
// thread and asks nothing else.
std::vector<TGivenThreadFacts>& GivenThreadFacts() {
  static auto* given = new std::vector<TGivenThreadFacts>;
  return *given;
}

TReportThreadFacts ReportThreadFacts(uint32_t threadId) {
  for (const TGivenThreadFacts& given : GivenThreadFacts())
    if (given.ThreadId == threadId) return given.Facts;
  TReportThreadFacts facts;
  facts.MainThread = threadId == MainThreadID();
  TZuroriZodThreadsList* registry = ThreadsRegistry();
  // Without a registry only the main-thread mark is known.
  if (!registry) return facts;
  registry->BeginRead();
  const int32_t index = registry->IndexOfThreadId(threadId);
  if (index >= 0) {
    facts.Registered = true;
    facts.Priority = registry->Items(index).Priority;
    // Asked under the lock: a thread object that frees itself leaves its entry first. A started
    // object's class was noted when it started; only one never started is asked itself.
    const TThreadEntry& entry = registry->Items(index);
    if (!entry.ThreadClassName.empty())
      facts.ClassName = entry.ThreadClassName;
    else if (entry.ThreadObject && IsValidObject(entry.ThreadObject))
      facts.ClassName = entry.ThreadObject->ClassName();
  }
  registry->EndRead();
  // The lowest 32-bit number marks a priority that was not read yet. It is asked from the system
  // once and stored, so later reports find it in the registry.
  if (facts.Registered && facts.Priority == static_cast<int32_t>(0x80000000)) {
    facts.Priority = ThreadNiceValue(threadId);
    registry->BeginWrite();
    // Searched again, since the list may have changed between the two locks: the old index could
    // now belong to another thread or to none.
    const int32_t again = registry->IndexOfThreadId(threadId);
    if (again >= 0) registry->Items(again).Priority = facts.Priority;
    registry->EndWrite();
  }
  return facts;
}

// Collects everything but the header values, which BuildBugReportText() adds. The result points at
// the report's call stack and context and at the registries, so it must not outlive them.
TReportInput GatherReportInput(const TReport& r) {
  TReportInput in;
  in.Options = &ReportOptions();
  in.ShowActiveControls = IsInteractiveApp();
  in.Stack = r.CurrentCallStack.get();
  in.ThreadFacts = ReportThreadFacts;
  if (TZuroriZodModulesList* registry = ModulesRegistry()) {
    for (int32_t i = 0; i < registry->Count(); ++i) in.Modules.push_back(registry->Items(i));
    // Sorts the collected pointers, not the registry, whose own order stays as it is.
    std::sort(in.Modules.begin(), in.Modules.end(),
              [](const TZuroriZodModuleInfo* a, const TZuroriZodModuleInfo* b) { return a->Handle < b->Handle; });
  }
  in.Processes = ProcessesRegistry();
  in.Context = r.CurrentExceptionRecord.OsContext;
  // A context with no flags set was never filled in; the CPU section then shows question marks
  // instead of zeros, and the stack position noted at the raise is used.
  if (in.Context && in.Context->ContextFlags == 0) in.Context = nullptr;
  in.ExceptionAddress = r.CurrentExceptionRecord.ExceptionAddress;
  in.StackPointer = in.Context ? in.Context->Rsp : r.RaiseStackPointer;
  in.ReadMemory = [](uintptr_t address, void* out, size_t count) {
    return CopyMemorySafely(reinterpret_cast<const void*>(address), out, count);
  };
  in.AssemblerSection = [](uintptr_t address, std::string& title) { return BuildAssemblerSection(address, title); };
  return in;
}

// Replaces all texts of the report, so custom sections can be inserted only after it and are gone
// if it runs again. The parts are kept beside the whole because later steps use the header's
// length to find their place.
void BuildBugReportText(TReport& r) {
  TReportInput in = GatherReportInput(r);
  in.Values = GatherHeaderValues(r);
  const TBugReportTexts texts = ComposeBugReport(in);
  r.ReportIntroText = texts.Intro;
  r.ReportHeaderText = texts.Header;
  r.ReportSectionText = texts.Sections;
  r.ReportAssemblerTitle = texts.AssemblerTitle;
  r.ReportAssemblerText = texts.AssemblerText;
  r.ReportCpuText = texts.Cpu;
  r.BugReportText = texts.Text;
  r.BugReportTextCopy = texts.Text;
}

// ---- The report in the log ----

std::string ReportLogFileName() { return ExpandVariables(ReportOptions().GetLogFileName("")); }

// Sets AlreadyLogged, and with count also raises the repeat number of the logged report. Without
// count the log is only read.
void CheckDuplicateInLog(TReport& r, bool count) {
  if (!(ReportOptions().LogFlags & 1)) {
    r.AlreadyLogged = 0;
    return;
  }
  // Counting rewrites the log: it then holds the log's lock from the reading to the writing.
  TLogFile log(ReportLogFileName(), !count);
  // A log another process keeps locked is not counted in: the report is kept as a new one.
  if (count && !log.Locked() && !log.FileName().empty()) {
    r.AlreadyLogged = 0;
    return;
  }
  // Ids are 16-bit and may collide: a duplicate is also raised at the same place.
  const std::vector<std::string> place = ExceptionGroupCells(r.BugReportText);
  int32_t found = -1, matches = 0;
  for (int32_t i = 0; i < log.ReportCount(); ++i)
    if (FieldEquals("2.7", r.ExceptionId, log.Report(i)) && ExceptionGroupCells(log.Report(i)) == place) {
      // Keeps the last match, so the repeat number is raised in the matching report nearest the
      // log's end.
      found = i;
      ++matches;
    }
  // The report kept in the log by its own save finds itself there: a duplicate is another one.
  r.AlreadyLogged = matches > (r.KeptInLog ? 1 : 0);
  if (r.AlreadyLogged && count) {
    int32_t n = 1;
    // A missing or unreadable number counts as one occurrence, so the first repeat writes 2. Text
    // 52 passed below is the label of item 2.8.
    if (!TryStrToInt(log.ReadField("2.8", found), n)) n = 1;
    log.ReplaceField("2.8", std::to_string(n + 1), found, ReportOptions().GetExpandedText(52));
    log.SaveToFile();
  }
}

namespace {

// The file beside the log that holds this process's last report, while its log was locked.
std::string& ReportKeptAside() {
  static auto* name = new std::string;
  return *name;
}

// A log another process keeps locked longer than the wait is not waited for: the report is kept
// in a file of its own beside it, which the next load of the log takes in.
void SaveOrKeepAside(TLogFile& log, const TReport& report) {
  // Forgets the file of an earlier report first, so that UpdateLoggedReport() cannot put the
  // answers for this one into it.
  ReportKeptAside().clear();
  if (log.Locked() || log.FileName().empty())
    log.SaveToFile();
  else if (!report.AlreadyLogged)
    ReportKeptAside() = log.KeepReportAside(report.BugReportText);
}

}  // namespace

// Saves the report between a "before" and an "after" event, both run in the raising thread.
// ActionAllowed carries the handler's consent into each attempt and comes out as 0 when the
// attempt failed.
void SaveLogFile(TReport& r) {
  const TZuroriZodModuleOptions& options = ReportOptions();
  r.ActionAllowed = 1;
  ClearLastReporterError();
  if (options.WriteLogFile) {
    bool execute = true;
    RunInRaisingThread([&] { DispatchActionNotify(r, 2, execute); });
    r.ActionAllowed = execute;
  }
  // A failed attempt clears ActionAllowed; the handler's answer is kept here so that a retry
  // starts from it again.
  const uint8_t permission = r.ActionAllowed;
  bool retry = false;
  do {
    ClearLastReporterError();
    r.ActionAllowed = permission;
    try {
      // Each attempt loads, adds and saves under the log's lock, so that another program's report
      // saved meanwhile stays; the lock is not held while the events ask the user.
      TLogFile log(ReportLogFileName(), false);
      const bool added = !r.AlreadyLogged;
      if (added) {
        log.AddReport(r.BugReportText, options.LogReportLimit);
        // With this flag the whole log is what gets sent, so the copy is taken after the report
        // was added. This happens even when the log file itself is not written.
        if (options.SendFlags & 4) r.BugReportTextCopy = log.AsText();
      }
      if (r.ActionAllowed && options.WriteLogFile) {
        SaveOrKeepAside(log, r);
        if (added) r.KeptInLog = 1;
      }
    } catch (...) {
      // The error names its step, as every failed step of a report does: "[Log] " and the text.
      ReportStepFailure(eeLogError, "Log");
      r.ActionAllowed = 0;
    }
    // Reset in each round: the loop goes on only if the error event asks for it this time.
    retry = false;
    if (options.WriteLogFile && !r.ActionAllowed) RunInRaisingThread([&] { DispatchErrorNotify(r, 3, retry); });
  } while (retry);
  if (options.WriteLogFile) {
    bool after = true;
    RunInRaisingThread([&] { DispatchActionNotify(r, 3, after); });
  }
}

// Brings a report already stored up to date after its text changed. The parameter is the text as
// it was when stored, which is the only way to find it again.
void UpdateLoggedReport(TReport& r, const std::string& logged) {
  if (logged == r.BugReportText) return;
  // A stored report ends with its separator, and the line breaks a report ends with may have
  // come to stand before the next one: the texts compare without line breaks at either end.
  auto bare = [](std::string text) {
    while (text.ends_with("\r\n")) text.resize(text.size() - 2);
    size_t from = 0;
    while (text.compare(from, 2, "\r\n") == 0) from += 2;
    return text.substr(from);
  };
  const std::string was = bare(NormalizeLineBreaks(logged));
  try {
    TLogFile log(ReportLogFileName(), false);
    if (!log.Locked() && !log.FileName().empty()) {
      // Still locked: the report kept aside, while no save has taken it in, gets the answers.
      const std::string& aside = ReportKeptAside();
      if (!aside.empty() && FileExists(aside)) {
        // A copy, because aside refers to the very string the next line overwrites. The new file
        // is written before the old one is deleted, so a failed write leaves the old report in
        // place.
        const std::string before = aside;
        ReportKeptAside() = log.KeepReportAside(r.BugReportText);
        DeleteFile(before);
      }
      return;
    }
    // Searches from the end and stops at the first hit, so of several equal reports only the last
    // one is changed.
    for (int32_t i = log.ReportCount() - 1; i >= 0; --i) {
      if (bare(log.Report(i)) != was) continue;
      std::string text;
      for (int32_t k = 0; k < log.ReportCount(); ++k)
        text += (k == i ? bare(NormalizeLineBreaks(r.BugReportText)) + "\r\n\r\n\r\n" : log.Report(k)) + "\r\n";
      log.LoadFromText(text);
      log.SaveToFile();
      if (ReportOptions().SendFlags & 4) r.BugReportTextCopy = log.AsText();
      return;
    }
  } catch (const std::exception& e) {
    // A failed update is only noted as the last error: the stored report keeps its earlier text
    // and the caller goes on.
    SetLastReporterError(eeLogError, e.what());
  }
}

// ---- Report texts ----

std::string PluralUnit(const std::string& unitName, int64_t value) { return value > 1 ? unitName + "s" : unitName; }

// Whole seconds are counted from the rounded span: cutting each part off separately lost a
// second whenever the span's floating-point value lay just below a whole second.
std::string FormatElapsedTime(double span) {
  // The span is in days: 1.5 becomes 129600 seconds and reads "1 day, 12 hours, 0 second". A
  // negative span counts as 0.
  const int64_t total = span > 0 ? std::llround(span * 86400.0) : 0;
  const int64_t parts[4] = {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
  const char* const names[4] = {"day", "hour", "minute", "second"};
  std::string text;
  for (int i = 0; i < 3; ++i)
    if (parts[i] != 0) text += std::to_string(parts[i]) + " " + PluralUnit(names[i], parts[i]) + ", ";
  // The seconds are written even when 0, so the text is never empty.
  return text + std::to_string(parts[3]) + " " + PluralUnit(names[3], parts[3]);
}
