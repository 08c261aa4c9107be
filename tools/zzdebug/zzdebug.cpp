// Build step: reads the linked program's functions and line tables (DWARF, through libdw) and
// appends the reporter's data block to the program file:
//   version (2) | compile date (8) | leak options (1) | use the main program's (1) | options stream | D (4) | D bytes
//   of debug data | BlockSize (4) | magic (4)
// An address X bytes past the module's load address + 0x1000 is the code offset X.
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "reporter/RepCipher.h"
#include "reporter/RepCore.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain.h"

namespace {

constexpr uint64_t kCodeBase = 0x1000;
// Functions of one source file closer than this share one unit.
constexpr uint64_t kUnitGap = 64;
constexpr size_t kMaxNamePart = 127;

struct TFunction {
  uint64_t Low, High;
  std::string File, Class, Name;
  int64_t DeclLine = 0;  // where the function's definition begins
};

struct TRow {
  uint64_t Address;
  int64_t Line;
  std::string File;
};

struct TEvent {
  uint64_t Address;
  int64_t Line;
  const TFunction* Starts;  // a procedure starts here
};

class TBytes {
 public:
  void U8(uint8_t v) { Data.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  void Append(const std::vector<uint8_t>& more) { Data.insert(Data.end(), more.begin(), more.end()); }
  std::vector<uint8_t> Data;
};

// ---- Reading the DWARF ----

const char* AttrString(Dwarf_Die* die, int name) {
  Dwarf_Attribute attr;
  return dwarf_attr_integrate(die, name, &attr) ? dwarf_formstring(&attr) : nullptr;
}

// The declaration a definition refers to, where its class scope is found.
Dwarf_Die Declaration(Dwarf_Die die) {
  for (int hops = 0; hops < 8; ++hops) {
    Dwarf_Attribute attr;
    Dwarf_Die next;
    if ((dwarf_attr(&die, DW_AT_abstract_origin, &attr) || dwarf_attr(&die, DW_AT_specification, &attr)) &&
        dwarf_formref_die(&attr, &next)) {
      die = next;
      continue;
    }
    break;
  }
  return die;
}

// Where a declaration stands: its enclosing classes and namespaces.
struct TScope {
  std::string Class, NameSpace;
};

TScope Inner(const TScope& outer, int tag, const char* name) {
  TScope scope = outer;
  const std::string part = name ? name : "";
  if (tag == DW_TAG_namespace) {
    // A namespace of one file only adds nothing to what the unit says.
    if (part.empty()) return scope;
    std::string& target = scope.Class.empty() ? scope.NameSpace : scope.Class;
    target += (target.empty() ? "" : "::") + part;
  } else {
    if (scope.Class.empty()) scope.Class = scope.NameSpace;
    scope.Class += (scope.Class.empty() ? "" : "::") + (part.empty() ? std::string("(unnamed)") : part);
  }
  return scope;
}

// Code inlined into a function from another file (a header's template, say): its rows name that
// file, while a report shows the line of the function that called it.
struct TInlined {
  uint64_t Low, High;
  int64_t Line;
  std::string File;
};

struct TCollector {
  std::vector<TFunction> Functions;
  std::vector<TInlined> Inlined;        // outermost calls only
  std::vector<Dwarf_Off> Declarations;  // per function: the DIE that names its scope
  std::map<Dwarf_Off, TScope> Scopes;   // every DIE inside a class or namespace

  void Walk(Dwarf_Die* parent, const TScope& scope) {
    Dwarf_Die child;
    if (dwarf_child(parent, &child) != 0) return;
    do {
      const int tag = dwarf_tag(&child);
      if (!scope.Class.empty() || !scope.NameSpace.empty()) Scopes[dwarf_dieoffset(&child)] = scope;
      if (tag == DW_TAG_namespace || tag == DW_TAG_class_type || tag == DW_TAG_structure_type ||
          tag == DW_TAG_union_type) {
        Walk(&child, Inner(scope, tag, dwarf_diename(&child)));
      } else if (tag == DW_TAG_subprogram) {
        AddFunction(child);
      }
    } while (dwarf_siblingof(&child, &child) == 0);
  }

  // Optimised code may split a function (a hot and a cold part): each range counts.
  void AddFunction(Dwarf_Die die) {
    const char* name = AttrString(&die, DW_AT_name);
    Dwarf_Die declaration = Declaration(die);
    int declLine = 0;
    if (dwarf_decl_line(&die, &declLine) != 0) declLine = 0;
    const char* declFile = dwarf_decl_file(&die);
    Dwarf_Addr base = 0, start = 0, end = 0;
    for (ptrdiff_t at = 0; (at = dwarf_ranges(&die, at, &base, &start, &end)) > 0;) {
      if (end <= start) continue;
      Functions.push_back({start, end, declFile ? declFile : "", "", name ? name : "?", declLine});
      Declarations.push_back(dwarf_dieoffset(&declaration));
    }
    AddInlined(die);
  }

  void AddInlined(Dwarf_Die parent) {
    Dwarf_Die child;
    if (dwarf_child(&parent, &child) != 0) return;
    do {
      const int tag = dwarf_tag(&child);
      if (tag == DW_TAG_lexical_block) AddInlined(child);
      if (tag != DW_TAG_inlined_subroutine) continue;
      Dwarf_Attribute attribute;
      Dwarf_Word file = 0, line = 0;
      if (!dwarf_attr(&child, DW_AT_call_file, &attribute) || dwarf_formudata(&attribute, &file) != 0 ||
          !dwarf_attr(&child, DW_AT_call_line, &attribute) || dwarf_formudata(&attribute, &line) != 0 || line == 0)
        continue;
      Dwarf_Die cu;
      Dwarf_Files* files = nullptr;
      size_t count = 0;
      if (!dwarf_diecu(&child, &cu, nullptr, nullptr) || dwarf_getsrcfiles(&cu, &files, &count) != 0 || file >= count)
        continue;
      const char* name = dwarf_filesrc(files, file, nullptr, nullptr);
      if (!name) continue;
      Dwarf_Addr base = 0, start = 0, end = 0;
      for (ptrdiff_t at = 0; (at = dwarf_ranges(&child, at, &base, &start, &end)) > 0;)
        if (end > start) Inlined.push_back({start, end, static_cast<int64_t>(line), name});
    } while (dwarf_siblingof(&child, &child) == 0);
  }

  // Rows inside an inlined call from another file take the call's line.
  void MapInlinedRows(std::vector<TRow>& rows) {
    std::sort(Inlined.begin(), Inlined.end(), [](const TInlined& a, const TInlined& b) { return a.Low < b.Low; });
    for (TRow& row : rows) {
      auto after = std::upper_bound(Inlined.begin(), Inlined.end(), row.Address,
                                    [](uint64_t a, const TInlined& i) { return a < i.Low; });
      if (after == Inlined.begin()) continue;
      const TInlined& call = *std::prev(after);
      if (row.Address >= call.High || row.File == call.File) continue;
      row.File = call.File;
      row.Line = call.Line;
    }
  }

  void ResolveScopes() {
    for (size_t i = 0; i < Functions.size(); ++i) {
      const auto found = Scopes.find(Declarations[i]);
      if (found == Scopes.end()) continue;
      Functions[i].Class = found->second.Class;
      if (Functions[i].Class.empty()) Functions[i].Name = found->second.NameSpace + "::" + Functions[i].Name;
    }
  }
};

void CollectRows(Dwarf_Die* cu, std::vector<TRow>& rows) {
  Dwarf_Lines* lines = nullptr;
  size_t count = 0;
  if (dwarf_getsrclines(cu, &lines, &count) != 0) return;
  for (size_t i = 0; i < count; ++i) {
    Dwarf_Line* line = dwarf_onesrcline(lines, i);
    Dwarf_Addr address = 0;
    int number = 0;
    bool endSequence = false;
    dwarf_lineaddr(line, &address);
    dwarf_lineno(line, &number);
    dwarf_lineendsequence(line, &endSequence);
    const char* file = dwarf_linesrc(line, nullptr, nullptr);
    if (!endSequence && file && number > 0) rows.push_back({address, number, file});
  }
}

bool ReadDwarf(const std::string& path, std::vector<TFunction>& functions, std::vector<TRow>& rows) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
  if (!dwarf) {
    close(fd);
    return false;
  }
  TCollector collector;
  Dwarf_Off offset = 0, next = 0;
  size_t headerSize = 0;
  while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
    Dwarf_Die cu;
    if (dwarf_offdie(dwarf, offset + headerSize, &cu)) {
      collector.Walk(&cu, TScope{});
      CollectRows(&cu, rows);
    }
    offset = next;
  }
  dwarf_end(dwarf);
  close(fd);
  collector.ResolveScopes();
  collector.MapInlinedRows(rows);
  functions = std::move(collector.Functions);
  return true;
}

// ---- Writing the debug data ----

void PutName(TBytes& out, std::string text, bool compoundFollows) {
  text.resize(std::min(text.size(), kMaxNamePart));
  EncryptBuffer(text.data(), text.data(), text.size());
  out.U8(static_cast<uint8_t>(text.size() | (compoundFollows ? 0x80 : 0)));
  out.Data.insert(out.Data.end(), text.begin(), text.end());
}

void PutProcedureName(TBytes& out, const TFunction& f) {
  if (f.Class.empty()) return PutName(out, f.Name, false);
  PutName(out, f.Class, true);
  PutName(out, f.Name, false);
}

// One line record in the smallest form that holds its deltas (offset 0 only in the long form).
void PutRecord(TBytes& out, int64_t lineDelta, uint64_t offsetDelta, bool starts) {
  const uint32_t ps = starts ? 4 : 0;
  if (!starts && lineDelta >= 1 && lineDelta <= 4 && offsetDelta >= 1 && offsetDelta <= 32)
    return out.U8(uint8_t((lineDelta - 1) << 6 | (offsetDelta - 1) << 1));
  if (starts && lineDelta >= 1 && lineDelta <= 8 && offsetDelta >= 1 && offsetDelta <= 8)
    return out.U8(uint8_t((lineDelta - 1) << 5 | (offsetDelta - 1) << 2 | 1));
  if (lineDelta >= 1 && lineDelta <= 32 && offsetDelta >= 1 && offsetDelta <= 128)
    return out.U16(uint16_t((lineDelta - 1) << 11 | (offsetDelta - 1) << 4 | ps | 3));
  const uint32_t lineBits = uint32_t(lineDelta - 1) & 0xFFFF;
  const uint32_t v = (offsetDelta == 0 ? 4095u : uint32_t(offsetDelta - 1)) << 16 | lineBits;
  if (offsetDelta <= 4095 && v != 0x0FFEFFFE) return out.U32(v << 4 | 8 | ps | 3);
  out.U32(0x0FFEFFFEu << 4 | 8 | ps | 3);
  out.U16(uint16_t(lineBits));
  out.U16(uint16_t(offsetDelta - 1));
}

// Splits steps that no record holds: the offset first (the line stays), then the line.
void PutStep(TBytes& out, int64_t lineDelta, uint64_t offsetDelta, bool starts) {
  while (offsetDelta > 65536) {
    PutRecord(out, 0, 65536, false);
    offsetDelta -= 65536;
  }
  while (lineDelta > 32767 || lineDelta < -32767) {
    const int64_t step = lineDelta > 0 ? 32767 : -32767;
    PutRecord(out, step, 0, false);
    lineDelta -= step;
  }
  PutRecord(out, lineDelta, offsetDelta, starts);
}

// Line events of a unit: rows of its own file, and a start for each of its functions.
std::vector<TEvent> UnitEvents(const std::vector<const TFunction*>& functions, const std::vector<TRow>& rows) {
  std::map<uint64_t, TEvent> events;
  const std::string& file = functions.front()->File;
  const uint64_t low = functions.front()->Low, high = functions.back()->High;
  auto first = std::lower_bound(rows.begin(), rows.end(), low, [](const TRow& r, uint64_t a) { return r.Address < a; });
  for (auto it = first; it != rows.end() && it->Address < high; ++it)
    if (it->File == file) events[it->Address] = {it->Address, it->Line, nullptr};
  // A procedure starts on its declaration line, so that a line's offset in the procedure
  // counts from there.
  for (const TFunction* f : functions) {
    auto at = events.lower_bound(f->Low);
    const int64_t rowLine = at != events.end() && at->first < f->High ? at->second.Line : 0;
    const int64_t line = f->DeclLine > 0 && (rowLine == 0 || f->DeclLine <= rowLine) ? f->DeclLine : rowLine;
    if (line > 0) events[f->Low] = {f->Low, line, f};
  }
  std::vector<TEvent> list;
  for (const auto& [address, event] : events)
    if (list.empty() || event.Starts || event.Line != list.back().Line) list.push_back(event);
  return list;
}

void PutUnit(TBytes& out, const std::vector<const TFunction*>& functions, const std::vector<TRow>& rows) {
  const std::vector<TEvent> events = UnitEvents(functions, rows);
  if (events.empty()) return;
  const uint64_t start = events.front().Address, end = functions.back()->High;
  TBytes records;
  int64_t line = events.front().Line;
  uint64_t address = start;
  for (const TEvent& e : events) {
    PutStep(records, e.Line - line, e.Address - address, e.Starts != nullptr);
    if (e.Starts) PutProcedureName(records, *e.Starts);
    line = e.Line, address = e.Address;
  }
  PutName(out, std::filesystem::path(functions.front()->File).filename().string(), false);
  out.U32(static_cast<uint32_t>(events.front().Line));
  out.U32(static_cast<uint32_t>(start - kCodeBase));
  out.U32(static_cast<uint32_t>(end - start));
  out.U32(static_cast<uint32_t>(records.Data.size()));
  out.Append(records.Data);
}

std::vector<uint8_t> BuildDebugData(std::vector<TFunction>& functions, std::vector<TRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Address < b.Address; });
  // A function's unit is the file it is defined in; without that, the file of its first line
  // (whose code may also be another file's, inlined).
  for (TFunction& f : functions) {
    if (!f.File.empty()) continue;
    auto it =
        std::lower_bound(rows.begin(), rows.end(), f.Low, [](const TRow& r, uint64_t a) { return r.Address < a; });
    if (it != rows.end() && it->Address < f.High) f.File = it->File;
  }
  std::erase_if(functions, [](const TFunction& f) { return f.File.empty() || f.Low < kCodeBase; });
  std::sort(functions.begin(), functions.end(), [](const TFunction& a, const TFunction& b) { return a.Low < b.Low; });
  // Overlapping entries (the same code described twice) keep the first.
  std::vector<const TFunction*> ordered;
  for (const TFunction& f : functions)
    if (ordered.empty() || f.Low >= ordered.back()->High) ordered.push_back(&f);
  SetCipherPassword("");
  TBytes units;
  uint32_t unitCount = 0;
  for (size_t i = 0; i < ordered.size();) {
    std::vector<const TFunction*> unit{ordered[i++]};
    while (i < ordered.size() && ordered[i]->File == unit.front()->File &&
           ordered[i]->Low - unit.back()->High < kUnitGap)
      unit.push_back(ordered[i++]);
    const size_t before = units.Data.size();
    PutUnit(units, unit, rows);
    if (units.Data.size() != before) ++unitCount;
  }
  TBytes data;
  data.U32(unitCount);
  data.Append(units.Data);
  return data.Data;
}

// ---- The block at the file's tail ----

double DaysSince1899(std::time_t t) { return 25569.0 + static_cast<double>(t) / 86400.0; }

// The options a build sets, as "Name=value" arguments: numbers, and a few texts.
struct TOptionSetting {
  const char* Name;
  // False when the value is no number for a numeric option.
  bool (*Apply)(TZuroriZodModuleOptions& options, const std::string& value);
};
template <auto Field>
bool SetField(TZuroriZodModuleOptions& options, const std::string& value) {
  using T = std::remove_reference_t<decltype(options.*Field)>;
  if constexpr (std::is_same_v<T, std::string>) {
    options.Set(Field, value);
  } else {
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 0);
    if (value.empty() || !end || *end != '\0') return false;
    options.Set(Field, number);
  }
  return true;
}
constexpr TOptionSetting kSettings[] = {
    {"FreezeDetection", SetField<&TZuroriZodModuleOptions::FreezeDetection>},
    {"FreezeSeconds", SetField<&TZuroriZodModuleOptions::FreezeSeconds>},
    {"DialogKind", SetField<&TZuroriZodModuleOptions::DialogKind>},
    {"BehaviourFlags", SetField<&TZuroriZodModuleOptions::BehaviourFlags>},
    {"StackFlags", SetField<&TZuroriZodModuleOptions::StackFlags>},
    {"MailMethod", SetField<&TZuroriZodModuleOptions::MailMethod>},
    {"WebMethod", SetField<&TZuroriZodModuleOptions::WebMethod>},
    {"HandlingEnabled", SetField<&TZuroriZodModuleOptions::HandlingEnabled>},
    {"DialogFlags", SetField<&TZuroriZodModuleOptions::DialogFlags>},
    {"LogFlags", SetField<&TZuroriZodModuleOptions::LogFlags>},
    {"DialogCloseSeconds", SetField<&TZuroriZodModuleOptions::DialogCloseSeconds>},
    {"TerminateButtonAction", SetField<&TZuroriZodModuleOptions::TerminateButtonAction>},
    {"TerminateButtonThreshold", SetField<&TZuroriZodModuleOptions::TerminateButtonThreshold>},
    {"SendFlags", SetField<&TZuroriZodModuleOptions::SendFlags>},
    {"MailSender", SetField<&TZuroriZodModuleOptions::MailSender>},
    {"MailServer", SetField<&TZuroriZodModuleOptions::MailServer>},
    {"MailServerPort", SetField<&TZuroriZodModuleOptions::MailServerPort>},
    {"MailRecipients", SetField<&TZuroriZodModuleOptions::MailRecipients>},
    {"WebAddress", SetField<&TZuroriZodModuleOptions::WebAddress>},
    {"WebServerPort", SetField<&TZuroriZodModuleOptions::WebServerPort>},
    {"LogFolder", SetField<&TZuroriZodModuleOptions::LogFolder>},
};

// False for a setting of no known option or with a value it cannot take.
bool ApplySettings(TZuroriZodModuleOptions& options, char** first, char** last) {
  for (char** arg = first; arg != last; ++arg) {
    const std::string text = *arg;
    const size_t equals = text.find('=');
    const TOptionSetting* setting = nullptr;
    for (const TOptionSetting& s : kSettings)
      if (text.substr(0, equals) == s.Name) setting = &s;
    if (!setting || equals == std::string::npos || !setting->Apply(options, text.substr(equals + 1))) {
      std::fprintf(stderr, "zzdebug: unknown option setting %s\n", text.c_str());
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> BuildBlock(const std::vector<uint8_t>& debugData, const TZuroriZodModuleOptions& options,
                                uint8_t leakOptions) {
  TBytes block;
  block.U16(kOwnDataVersion);
  const double date = DaysSince1899(std::time(nullptr));
  uint8_t dateBytes[8];
  std::memcpy(dateBytes, &date, 8);
  block.Data.insert(block.Data.end(), dateBytes, dateBytes + 8);
  block.Data.push_back(leakOptions);
  block.Data.push_back(0);
  TStringStream stream;
  options.SaveToStream(stream);
  block.Data.insert(block.Data.end(), stream.DataString().begin(), stream.DataString().end());
  block.U32(static_cast<uint32_t>(debugData.size()));
  block.Append(debugData);
  block.U32(static_cast<uint32_t>(block.Data.size()));
  block.U32(kDataMagic);
  return block.Data;
}

// A block left by an earlier run is cut off first, so running twice changes nothing.
bool StripOldBlock(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint32_t tail[2] = {0, 0};
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  const bool read = size >= 8 && std::fseek(f, size - 8, SEEK_SET) == 0 && std::fread(tail, 4, 2, f) == 2;
  std::fclose(f);
  if (!read || !IsDataMagic(tail[1]) || tail[0] > static_cast<uint64_t>(size - 8)) return true;
  return truncate(path.c_str(), size - 8 - static_cast<long>(tail[0])) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--options-file") {
    // An options file such as the reporter's SaveToFile writes, for test runs.
    TZuroriZodModuleOptions options("");
    if (!ApplySettings(options, argv + 3, argv + argc)) return 2;
    try {
      options.SaveToFile(argv[2]);
    } catch (const Exception& e) {
      std::fprintf(stderr, "zzdebug: %s\n", e.Message().c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--export-xml") {
    // A log's reports as XML, as a sent report's attachment carries them, for test runs.
    try {
      TLogFile(argv[2], true).ExportXml(argv[3]);
    } catch (const Exception& e) {
      std::fprintf(stderr, "zzdebug: %s\n", e.Message().c_str());
      return 1;
    }
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: zzdebug <executable> [Option=value...]\n       zzdebug --options-file <file> "
                 "[Option=value...]\n       zzdebug --export-xml <log> <xml file>\n");
    return 2;
  }
  // LeakOptions=N sets the block's leak option byte (bit 0: track the program's blocks); the
  // other settings are options.
  uint8_t leakOptions = 0;
  std::vector<char*> settings;
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    if (text.rfind("LeakOptions=", 0) != 0) {
      settings.push_back(argv[i]);
      continue;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 12, &end, 0);
    if (text.size() == 12 || *end != '\0' || value > 255) {
      std::fprintf(stderr, "zzdebug: unknown option setting %s\n", text.c_str());
      return 2;
    }
    leakOptions = static_cast<uint8_t>(value);
  }
  TZuroriZodModuleOptions options("");
  if (!ApplySettings(options, settings.data(), settings.data() + settings.size())) return 2;
  const std::string path = argv[1];
  if (!StripOldBlock(path)) {
    std::fprintf(stderr, "zzdebug: cannot open %s\n", path.c_str());
    return 1;
  }
  std::vector<TFunction> functions;
  std::vector<TRow> rows;
  // Without debug information the block still carries the options; addresses then resolve to
  // the module only.
  if (!ReadDwarf(path, functions, rows))
    std::fprintf(stderr, "zzdebug: warning: %s has no readable debug information\n", path.c_str());
  const std::vector<uint8_t> block = BuildBlock(BuildDebugData(functions, rows), options, leakOptions);
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (!out || std::fwrite(block.data(), 1, block.size(), out) != block.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "zzdebug: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
