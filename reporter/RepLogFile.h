// The report's numbered header sections and the log of reports.
//
// TLogItem writes sections of numbered items ("  2.7 ID: 1A2B"): an item that is hidden still
// takes its number, so a key always names the same field, and the finishing pass drops sections
// without items, lines up each section's ": " and makes each underline as long as its longest
// line. Multi-line values are stored so that they can be read back: ": " inside becomes ":_",
// an empty line ".", and continuation lines sit under the first line's value.
// TLogFile holds the reports of one log file: each stored report ends with three CR LF pairs and
// is followed on disk by one more, so reports are separated by three empty lines. It reads and
// replaces single fields by their keys, finds an earlier report of the same exception, and saves
// by writing a temporary file renamed over the log, so a writer that dies leaves the old log
// whole. A log opened for writing holds the log's lock file from before it reads the file until
// it is freed, so that what one process loads, adds to and saves is never overwritten by another
// process that loaded the file before that save. The lock is waited for a few seconds at most: a
// process that cannot have it keeps its report in a file of its own beside the log, and every
// load of the log takes such files in (the next save by a lock holder writes them into the log
// and removes them), so a report is neither lost nor waited for without end. Its XML export turns each report back into
// elements: header items, call-stack groups and rows, modules, processes, assembler lines, the
// CPU registers, stack and memory dump, and the reproduce notes of reports older than 5.0. With
// a password, call-stack names that a report kept enciphered are deciphered under the cipher
// key in force (that of the module's debug data).
// The text helpers below are the ones the log reads and writes fields with (CR LF line ends).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFileLock;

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

// Position of the next four CR LF pairs at or after start; npos when none.
size_t FindReportSeparator(const std::string& text, size_t start);
// A value as a report stores it: ": " written ":_", empty lines ".", continuation lines indented;
// every line followed by CR LF.
std::string AlignFieldLines(const std::string& value, size_t indent);
// True when the report's field of that key holds exactly the value.
bool FieldEquals(const std::string& key, const std::string& value, const std::string& report);
// The unit, class, procedure and line cells of the rows of the report's exception group.
std::vector<std::string> ExceptionGroupCells(const std::string& report);

// A header value read back: ":_" is ": " again and "." lines are empty lines.
std::string XmlAddValueText(const std::string& value);
// The part after the first "=" (the whole text without one).
std::string SplitNameValue(const std::string& text);
// Only letters, digits, ".", "@" and "_" (true for the empty text).
bool IsIdentifierText(const std::string& text);

class TLogFile {
 public:
  // An empty file name gives an empty log that is never read or saved. Opened for writing, the
  // log waits for the lock of the file, at most kLockWaitMs, and holds it until it is freed.
  TLogFile(const std::string& fileName, bool readOnly);
  static constexpr int32_t kLockWaitMs = 3000;
  // False for a log opened for writing whose lock another process kept longer than the wait.
  bool Locked() const;
  // Writes the report into a new file of its own beside the log (for a log whose lock could not
  // be had) and returns its name; raises EInOutError when it cannot be written.
  std::string KeepReportAside(const std::string& report) const;
  // The files beside the log that hold reports kept aside, oldest first.
  std::vector<std::string> ReportsKeptAside() const;
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;
  const std::string& FileName() const { return FFileName; }
  void LoadFromText(const std::string& text);
  void SplitReports(const std::string& text);
  // Limit -1: no limit; otherwise the oldest reports go while there are at least limit.
  void AddReport(const std::string& report, int32_t limit);
  // The file's whole text as it is written.
  std::string WriteAll() const;
  // Raises EInOutError when the file cannot be written (a log opened read-only, or one whose lock
  // could not be had, is never written); the old file then stays as it was.
  void SaveToFile();
  int32_t ReportCount() const { return static_cast<int32_t>(FReports.size()); }
  const std::string& Report(int32_t index) const { return FReports.at(static_cast<size_t>(index)); }
  std::string AsText() const;
  std::string ReadField(const std::string& key, int32_t index) const;
  void ReplaceField(const std::string& key, const std::string& value, int32_t index, const std::string& label);
  // The last report matching any (key, value) pair; -1 when none does.
  int32_t FindDuplicate(const std::vector<std::string>& keys, const std::vector<std::string>& values) const;

  // ---- XML export ----
  std::string ReportVersion(int32_t index) const;
  std::string HeaderPart(int32_t index) const;
  std::string CallStackPart(int32_t index) const;
  std::string ModulesPart(int32_t index) const;
  std::string ProcessesPart(int32_t index) const;
  std::string AssemblerPart(int32_t index) const;
  std::string CpuPart(int32_t index) const;
  std::string ReproducePart(int32_t index) const;
  std::string HeaderToXml(int32_t index) const;
  std::string CallStackToXml(int32_t index) const;
  std::string ModulesToXml(int32_t index) const;
  std::string ProcessesToXml(int32_t index) const;
  std::string AssemblerToXml(int32_t index) const;
  std::string CpuToXml(int32_t index) const;
  // Empty for reports of version 5.0 and later, which keep the notes in the header.
  std::string ReproduceToXml(int32_t index) const;
  std::string ReportToXml(int32_t index) const;
  std::string AllToXml() const;
  void ExportXml(const std::string& fileName) const;

  // The password of the module's enciphered debug data; empty: names stay as the report has them.
  std::string Password;
  // Called between the two halves of the temporary file's writing; false makes the writing fail
  // (tests stop a writer there or make it fail).
  static std::function<bool()> OnHalfWritten;

 private:
  size_t SectionStart(const std::string& report, int32_t count, bool byEmptyLines) const;
  // The section numbered `section` after the call stack when a table follows its title line:
  // from the title to the table's closing line; empty otherwise.
  std::string TableSection(const std::string& report, int32_t section) const;
  std::string FFileName;
  // Appends the reports of the files kept aside that the log does not hold yet; with the lock,
  // remembers the files, which a save then removes.
  void TakeInReportsKeptAside();
  std::unique_ptr<TFileLock> FLock;
  std::vector<std::string> FReports;
  std::vector<std::string> FTakenIn;
};
