// The bug report's text: its header items, call-stack tables and CPU section, the custom
// sections added later, and the log that stores it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Lists.h"
#include "platform/runtime/RuntimeHooks.h"
#include "reporter/RepCore.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"

// ---- Report texts ----
// "1 hour, 30 minutes, 0 second" for a span given in days.
std::string FormatElapsedTime(double span);
std::string PluralUnit(const std::string& unitName, int64_t value);

// ---- Bug report text ----

// The header items of the report, in key order (1.1 .. 7.6).
constexpr int32_t kHeaderItemCount = 47;
struct THeaderItemDef {
  int32_t Section;    // 1 .. 7
  int32_t LabelText;  // index of the label among the texts
  int32_t MaskBit;    // the bit of ReportFieldMask that shows it
};
const std::array<THeaderItemDef, kHeaderItemCount>& HeaderItems();
// The row of a key such as "2.7" in HeaderItems(), -1 when there is none.
int32_t HeaderItemRow(const std::string& key);

// What a call-stack group header says of its thread.
struct TReportThreadFacts {
  bool Registered = false;
  int32_t Priority = 0;
  std::string ClassName;  // of a valid thread object, else empty
  bool MainThread = false;
};
// The facts of a thread of the report: the ones the report was given (the helper has no
// thread registry of the reporting program), else the thread registry's.
TReportThreadFacts ReportThreadFacts(uint32_t threadId);
struct TGivenThreadFacts {
  uint32_t ThreadId = 0;
  TReportThreadFacts Facts;
};
std::vector<TGivenThreadFacts>& GivenThreadFacts();

// Everything the report text is made of; BuildBugReportText gathers it from the reporter.
struct TReportInput {
  const TZuroriZodModuleOptions* Options = nullptr;
  std::array<std::string, kHeaderItemCount> Values;
  bool ShowActiveControls = true;  // neither a web nor a console program
  const TZuroriZodStackList* Stack = nullptr;
  std::function<TReportThreadFacts(uint32_t threadId)> ThreadFacts;
  std::vector<const TZuroriZodModuleInfo*> Modules;
  const TZuroriZodProcessesList* Processes = nullptr;
  const TContext* Context = nullptr;  // null: no registers were saved
  uintptr_t ExceptionAddress = 0;
  uintptr_t StackPointer = 0;  // at the raise
  // Copies count bytes; false (nothing copied) when they are not all readable.
  std::function<bool(uintptr_t address, void* out, size_t count)> ReadMemory;
  // The assembler section's body and title for the exception address.
  std::function<std::string(uintptr_t address, std::string& title)> AssemblerSection;
};

struct TBugReportTexts {
  std::string Intro, Header, Sections, AssemblerTitle, AssemblerText, Cpu, Text;
};

TBugReportTexts ComposeBugReport(const TReportInput& input);
// Builds the report's texts from its exception record and call stack.
void BuildBugReportText(TReport& report);
TReportInput GatherReportInput(const TReport& report);
// Title + ":" CR LF, a line of "-" one longer than Title, CR LF CR LF.
std::string SectionTitle(const std::string& title);
// Writes "|" cell "|" cell ... "|" CR LF at position into a blank-filled buffer; a cell is cut
// at its width.
void AppendTableRow(std::string& buffer, size_t& position, const std::vector<std::string>& cells,
                    const std::vector<size_t>& widths);
// The header line of a call-stack group: a thread's or a leak's. The report passes star true,
// the dialog's call-stack page false.
std::string StackGroupHeader(const TCallStackItem& item, bool star);
std::string StackGroupHeaderText(const TCallStackItem& item, bool star, const TZuroriZodModuleOptions& options,
                                 const TReportThreadFacts& facts);
// Whether the call-stack table lists the item: by its detail level and the options, except the
// exception's own item, which heads its thread's group and is listed however little is known of
// the address.
bool StackItemListed(const TCallStackItem& item, const TZuroriZodModuleOptions& options);
// "215[3]"; empty for line 0.
std::string LineCellText(const TCallStackItem& item);
std::string ReportDateText(double dateTime);
std::string DisplayPathText(const std::string& fileName);
std::string PriorityClassText(int32_t value);
std::string ThreadCountText(int32_t count);
// The CPU section: registers, the stack beside a dump of the code at the exception address.
std::string CpuSectionText(const TReportInput& input);
// The log of the report's options, with its variables expanded.
std::string ReportLogFileName();
// With LogFlags bit 0: marks the report as already logged when the log holds one of the same ID
// raised at the same place; with count, that report's Count goes up by one.
void CheckDuplicateInLog(TReport& report, bool count);
// Stores the report in the log (once, however often the error event asks to retry), with the
// action events 2 (may refuse the writing) and 3 around it and the error event 3 on failure.
void SaveLogFile(TReport& report);
// Custom sections behind the header, numbered headerNumber + 1, in every copy of the report.
void InsertCustomText(TReport& report, int32_t headerNumber, const std::string& title, const std::string& text);
void InsertCustomFields(TReport& report, int32_t headerNumber, const std::string& title, const TStrings* list);
// The user's reproduce notes as the report's custom section, when the options ask for them.
void AddReproduceNotes(TReport& report);
// Replaces the report's entry in the log (the one stored with the text `logged`) by the report
// as it is now; nothing when the log no longer holds that entry.
void UpdateLoggedReport(TReport& report, const std::string& logged);
