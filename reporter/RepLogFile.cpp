/*
 * Lays out the header sections of a report, keeps whole reports in one log file and turns stored
 * reports into XML. The text is the only storage: a title ends in ":" above a line of dashes, an
 * item reads "section.number label: value", and four CR LF pairs part two reports, so what is
 * written here and what is parsed here must agree to the character. TLogItem collects items and
 * pads them in Finish. TLogFile locks and loads the file, takes in the reports that were kept
 * aside in files of their own, is read or changed in memory, and reaches the disk again through
 * SaveToFile, which needs the lock taken at construction. The XML methods first cut a part out of
 * a report by counting tables, titles or empty lines, then cut that part into cells or fixed
 * columns.
 */
#include "reporter/RepLogFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/WholeFile.h"
#include "reporter/RepBase64.h"
#include "reporter/RepCipher.h"
#include "reporter/RepCore.h"
#include "reporter/RepXml.h"

namespace {

const std::string kCrLf = "\r\n";

// A section title ends in its first ":". Item and continuation lines start with a blank, so a
// value line ending in ":" is never taken for a title.
bool IsTitleLine(const std::string& line) {
  // The test for an empty line is needed: find would return npos, size() - 1 wraps to the same
  // value, and an empty line would count as a title.
  if (line.empty() || line[0] == ' ') return false;
  return line.find(':') == line.size() - 1;
}

// The lines of the section whose title is at index title: from two below it to the next empty line.
size_t SectionEnd(const std::vector<std::string>& lines, size_t title) {
  // Steps over the title and its underline. For a title on the last line the result lies past the
  // end of lines; the callers' loops begin at this same index, so they run zero times.
  size_t i = title + 2;
  while (i < lines.size() && !lines[i].empty()) ++i;
  return i;
}

}  // namespace

// A count of zero or less gives an empty text; cast to size_t, a negative one would ask for a huge
// string.
std::string BlankRun(int32_t count) { return count > 0 ? std::string(static_cast<size_t>(count), ' ') : ""; }
std::string DashRun(int32_t count) { return count > 0 ? std::string(static_cast<size_t>(count), '-') : ""; }

// True for a CR that no LF follows and for an LF that no CR precedes. NormalizeLineBreaks uses it
// to return text that is already in order unchanged.
bool HasLoneLineBreak(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return true;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
  }
  return false;
}

std::string NormalizeLineBreaks(const std::string& text) {
  if (!HasLoneLineBreak(text)) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += kCrLf;
      // The LF of a pair is consumed together with its CR, so a pair stays one line break.
      // "a\r\r\nb" holds a lone CR and a pair and therefore gets two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

// Text that is already as wide or wider comes back whole; nothing is cut.
std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A break at the end of the text adds no empty line, while one in the middle does: "a\r\n" gives
// "a", "a\r\n\r\nb" gives "a", "" and "b", and an empty text gives no line at all. Lone CR or LF
// characters stay inside their line, so callers normalize first where that matters.
std::vector<std::string> SplitCrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(kCrLf, start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void TLogItem::Restart() {
  FText.clear();
  FHeaderNumber = FFirstHeaderNumber;
  FItemNumber = 0;
}

void TLogItem::AddHeader(const std::string& title) {
  ++FHeaderNumber;
  FItemNumber = 0;
  // The first pair ends the last line, the second makes the empty line at which SectionEnd stops.
  // The underline starts as a single "-", which ExtendUnderlines lengthens once the item widths
  // are known.
  if (!FText.empty()) FText += kCrLf + kCrLf;
  FText += title + ":" + kCrLf + "-";
}

void TLogItem::AddField(const std::string& label, const std::string& value, bool visible) {
  // The number is used up even when the field is hidden, so "2.3" names the same field whichever
  // others are shown. ReadField and FieldEquals look fields up by that number.
  ++FItemNumber;
  if (!visible) return;
  const std::string head =
      "  " + std::to_string(FHeaderNumber) + "." + std::to_string(FItemNumber) + " " + label + ": ";
  const std::string normal = NormalizeLineBreaks(value);
  // A one-line value keeps its own ": ", because the aligning step looks at the first ": " of a
  // line, which is the one behind the label. In a value of several lines it must be masked as
  // ":_", or a further line would pass for an item.
  if (normal.find(kCrLf) == std::string::npos) {
    FText += kCrLf + head + normal;
    return;
  }
  std::string joined;
  // Cut as a string list cuts: a final line break adds no empty line.
  const std::vector<std::string> all = SplitCrLfLines(ReplaceAllText(normal, ": ", ":_"));
  for (size_t i = 0; i < all.size(); ++i) {
    std::string line = all[i];
    // A blank line would end the section for SectionEnd, so "." stands in for it until the value
    // is read back.
    if (line.find_first_not_of(' ') == std::string::npos) line = ".";
    // The blank in front keeps a further line that ends in ":" from being taken for a title.
    // AlignItemSeparators later moves the line under the value.
    if (i > 0) joined += kCrLf + " ";
    joined += line;
  }
  FText += kCrLf + head + joined;
}

void TLogItem::Finish(std::string& text) const {
  std::vector<std::string> lines = SplitCrLfLines(FText);
  // The order counts: empty sections go first so that the later steps meet only sections with
  // items, and aligning comes before underlining because it changes the line lengths the underline
  // is measured by. FText itself is left as it was, so more fields can still be added afterwards.
  DropEmptySections(lines);
  AlignItemSeparators(lines);
  ExtendUnderlines(lines);
  text.clear();
  for (const std::string& line : lines) text += line + kCrLf;
}

void DropEmptySections(std::vector<std::string>& lines) {
  size_t i = 0;
  while (i < lines.size()) {
    if (!IsTitleLine(lines[i])) {
      ++i;
      continue;
    }
    // The first item would stand two lines below the title. If that line is empty or beyond the
    // end, the title, its underline and the empty line are erased, and i stays put because the
    // following section has moved up to it.
    if (i + 2 >= lines.size() || lines[i + 2].empty()) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + 3)));
      continue;
    }
    i += 3;
  }
}

void AlignItemSeparators(std::vector<std::string>& lines) {
  for (size_t t = 0; t < lines.size(); ++t) {
    if (!IsTitleLine(lines[t])) continue;
    const size_t end = SectionEnd(lines, t);
    size_t widest = 0;
    for (size_t i = t + 2; i < end; ++i) {
      const size_t p = lines[i].find(": ");
      if (p != std::string::npos) widest = std::max(widest, p);
    }
    for (size_t i = t + 2; i < end; ++i) {
      const size_t p = lines[i].find(": ");
      // A continuation line (its ": " became ":_") moves under the value: one past the ": ".
      if (p == std::string::npos)
        lines[i].insert(0, widest + 1, ' ');
      else
        lines[i].insert(p, widest - p, ' ');
    }
  }
}

void ExtendUnderlines(std::vector<std::string>& lines) {
  for (size_t t = 0; t + 1 < lines.size(); ++t) {
    if (!IsTitleLine(lines[t])) continue;
    const size_t end = SectionEnd(lines, t);
    size_t longest = 0;
    for (size_t i = t + 2; i < end; ++i) longest = std::max(longest, lines[i].size());
    // The underline already holds one dash, so a longest item of 40 characters adds 39. The test
    // also keeps a section without items, where longest is 0, from wrapping in the subtraction.
    if (longest > 1) lines[t + 1].insert(0, longest - 1, '-');
  }
}

// ---- The log ----

namespace {

// A report held in memory ends in three pairs. AsText adds the fourth, which completes the
// separator that SplitReports searches for.
const std::string kThreePairs = "\r\n\r\n\r\n";
const std::string kFourPairs = "\r\n\r\n\r\n\r\n";
// The last dash of a table's top line, the line break and the "|" that opens its first row. The
// first match in a report therefore marks its first table.
const std::string kTableStart = "-\r\n|";

// The break and blanks in front and the blank behind make the key match as a whole: "1.1" finds
// neither "1.10" nor "11.1".
std::string Marker(const std::string& key) { return "\r\n  " + key + " "; }

// The value of the field whose marker is at `at`: [start, end), end before the CR LF of its last line.
bool ValueExtent(const std::string& report, size_t at, size_t& start, size_t& end) {
  // at + 2 steps over the line break that opens the marker. A ": " beyond the end of this line
  // belongs to another item, so the field counts as missing; start and end are then left unset,
  // and callers may read them only after true.
  const size_t separator = report.find(": ", at + 2);
  const size_t lineEnd = report.find("\r\n", at + 2);
  if (separator == std::string::npos || (lineEnd != std::string::npos && separator > lineEnd)) return false;
  start = separator + 2;
  end = report.find("\r\n", start);
  if (end == std::string::npos) end = report.size();
  // Continuation lines sit under the value, so they start with at least three blanks; anything
  // else (an empty line, the next item, a table of a damaged report) ends the value.
  while (end + 2 < report.size()) {
    const size_t next = end + 2;
    if (report.compare(next, 3, "   ") != 0) break;
    const size_t nextEnd = report.find("\r\n", next);
    // A line that a table row follows is that table's top line.
    if (nextEnd != std::string::npos && report.compare(nextEnd + 2, 1, "|") == 0) break;
    end = nextEnd == std::string::npos ? report.size() : nextEnd;
  }
  return true;
}

// Counts the line breaks at the end, four at most, and adds what is missing: a text ending in
// three pairs gets one more, a text ending in four or more stays as it is.
std::string EndsWithPairs(const std::string& text) {
  size_t pairs = 0;
  while (pairs < 4 && text.size() >= 2 * (pairs + 1) && text.compare(text.size() - 2 * (pairs + 1), 2, "\r\n") == 0)
    ++pairs;
  std::string out = text;
  for (size_t i = pairs; i < 4; ++i) out += "\r\n";
  return out;
}

}  // namespace

std::function<bool()> TLogFile::OnHalfWritten;

size_t FindReportSeparator(const std::string& text, size_t start) { return text.find(kFourPairs, start); }

// Brings a value into the form it has inside a report, so that FieldEquals can compare the two as
// plain text. With an indent of 4, "a\r\n\r\nb" becomes "a", "    ." and "    b", each followed by
// a line break. An empty value becomes a lone line break.
std::string AlignFieldLines(const std::string& value, size_t indent) {
  const std::vector<std::string> lines = SplitCrLfLines(ReplaceAllText(NormalizeLineBreaks(value), ": ", ":_"));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (i > 0) {
      if (line.find_first_not_of(' ') == std::string::npos) line = ".";
      line = std::string(indent, ' ') + line;
    }
    out += line + "\r\n";
  }
  return lines.empty() ? "\r\n" : out;
}

bool FieldEquals(const std::string& key, const std::string& value, const std::string& report) {
  const size_t at = report.find(Marker(key));
  size_t start, end;
  if (at == std::string::npos || !ValueExtent(report, at, start, end)) return false;
  const size_t lineStart = at + 2;
  // The column of the value differs from section to section with the widest label, so the indent
  // is taken from the stored report itself. The line break at the end of the expected text is
  // compared too, which keeps "ab" from matching a stored "abc".
  const std::string expected = AlignFieldLines(value, start - lineStart);
  return report.compare(start, expected.size(), expected) == 0;
}

// Walks the table rows and collects from the group whose title row starts with "*". The group ends
// at the first line outside the table or at a single-cell row with other text; blank rows and rows
// of dashes inside it are passed over. The result is empty when no such group exists.
std::vector<std::string> ExceptionGroupCells(const std::string& report) {
  std::vector<std::string> cells;
  const std::vector<std::string> lines = SplitCrLfLines(report);
  bool inGroup = false;
  for (const std::string& line : lines) {
    if (line.size() < 2 || line[0] != '|') {
      if (inGroup) break;
      continue;
    }
    std::vector<std::string> parts;
    size_t from = 1;
    for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
      parts.push_back(Trim(line.substr(from, bar - from)));
    if (parts.size() == 1) {
      if (parts[0].starts_with("*"))
        inGroup = true;
      else if (inGroup && !parts[0].empty() && parts[0].find_first_not_of('-') != std::string::npos)
        break;
      continue;
    }
    // Cells 2 to 5 are the ones CallStackToXml names unit, class, procedure and line. The address
    // and the module in cells 0 and 1 stay out, so the result does not depend on them.
    if (inGroup && parts.size() >= 6) cells.push_back(parts[2] + "|" + parts[3] + "|" + parts[4] + "|" + parts[5]);
  }
  return cells;
}

TLogFile::TLogFile(const std::string& fileName, bool readOnly) : FFileName(fileName) {
  // An empty name makes a log that lives in memory only: no lock, no loading, and SaveToFile
  // returns at once. TakeInReportsKeptAside uses such a log to parse a single file.
  if (FFileName.empty()) return;
  ResolveAccessibleFile(FFileName, true, readOnly);
  // The lock comes before the reading: another process's save between this load and our save
  // would otherwise be overwritten by it.
  if (!readOnly) FLock = std::make_unique<TFileLock>(FFileName + ".lock", kLockWaitMs);
  // A file that cannot be opened, such as one not yet written, simply leaves the log empty.
  if (std::ifstream in(FFileName, std::ios::binary); in) {
    std::ostringstream text;
    text << in.rdbuf();
    LoadFromText(text.str());
  }
  // Must follow the loading: LoadFromText clears the list, and the reports kept aside are compared
  // with those already loaded.
  TakeInReportsKeptAside();
}

// False for a log opened read only, which has no lock object, and also when the lock could not be
// obtained.
bool TLogFile::Locked() const { return FLock && FLock->Held(); }

namespace {

const std::string kKeptAsideMark = ".kept-";

std::string ReadWholeText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

}  // namespace

// Writes one report into a file of its own beside the log and does not ask for the log's lock. The
// next TLogFile opened on the same name finds it through ReportsKeptAside. Failure to write is
// thrown as EInOutError with the new file's name.
std::string TLogFile::KeepReportAside(const std::string& report) const {
  static std::atomic<uint32_t> serial{0};
  // The time first, so that the names sort in the order the reports were kept.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  char stamp[64];
  // Padding the time to 14 digits makes the order of the names the order of the times. The process
  // id and the serial number keep names apart when several processes or threads write in the same
  // millisecond.
  std::snprintf(stamp, sizeof stamp, "%014lld-%u-%u", static_cast<long long>(ms), GetCurrentProcessId(),
                serial.fetch_add(1));
  const std::string name = FFileName + kKeptAsideMark + stamp;
  // Three pairs and one more form the full separator, so the file can be read by LoadFromText like
  // a log with a single report.
  const std::string text = report + kThreePairs + "\r\n";
  try {
    // Written whole under a hidden name and then renamed: a reader never sees half a report.
    SaveFileWhole(
        name, [&text](TStream& stream) { stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size())); }, 0600);
  } catch (const Exception&) {
    throw EInOutError("Cannot write the log file " + name);
  }
  return name;
}

std::vector<std::string> TLogFile::ReportsKeptAside() const {
  std::vector<std::string> names;
  if (FFileName.empty()) return names;
  const std::filesystem::path log(FFileName);
  const std::string prefix = log.filename().string() + kKeptAsideMark;
  std::error_code error;
  const std::filesystem::path folder = log.has_parent_path() ? log.parent_path() : std::filesystem::path(".");
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && entry.is_regular_file(error)) names.push_back(entry.path().string());
  }
  // A directory is listed in no particular order; since the names begin with the time, sorting
  // puts the oldest report first, and the reports are appended to the log in that order.
  std::sort(names.begin(), names.end());
  return names;
}

void TLogFile::TakeInReportsKeptAside() {
  for (const std::string& name : ReportsKeptAside()) {
    TLogFile aside("", true);
    aside.LoadFromText(ReadWholeText(name));
    for (const std::string& report : aside.FReports)
      // A save that ended before it removed the files it wrote into the log left them behind.
      if (std::find(FReports.begin(), FReports.end(), report) == FReports.end()) FReports.push_back(report);
    // Noted for deletion only while the lock is held, because only then can SaveToFile write the
    // reports into the log. A reader without the lock shows them and leaves the files in place.
    // The name is noted even if its reports were duplicates, so a leftover file goes at the next
    // save.
    if (Locked()) FTakenIn.push_back(name);
  }
}

TLogFile::~TLogFile() = default;

void TLogFile::LoadFromText(const std::string& text) {
  FReports.clear();
  if (text.size() < 6) return;
  // A log whose last report lost its fourth line break still keeps that report.
  SplitReports(EndsWithPairs(NormalizeLineBreaks(text)));
}

// Appends each piece that stands in front of a separator and gives it back three of its four
// pairs. Text behind the last separator is ignored, which is why LoadFromText completes the line
// breaks at the end first. A piece without a table is not a report and is dropped.
void TLogFile::SplitReports(const std::string& text) {
  const std::string normal = NormalizeLineBreaks(text);
  size_t start = 0;
  for (size_t at; (at = FindReportSeparator(normal, start)) != std::string::npos; start = at + kFourPairs.size()) {
    std::string piece = normal.substr(start, at - start) + kThreePairs;
    if (piece.find(kTableStart) != std::string::npos) FReports.push_back(std::move(piece));
  }
}

// A negative limit means no limit. Otherwise the oldest reports go until there is room: with a
// limit of 5 and 5 reports held, one is erased and the new one makes 5 again. With a limit of 0
// the list is emptied and the new report is still stored.
void TLogFile::AddReport(const std::string& report, int32_t limit) {
  if (limit >= 0)
    while (!FReports.empty() && static_cast<int32_t>(FReports.size()) >= limit) FReports.erase(FReports.begin());
  FReports.push_back(report + kThreePairs);
}

std::string TLogFile::AsText() const {
  std::string text;
  for (const std::string& report : FReports) text += report + "\r\n";
  return text;
}

std::string TLogFile::WriteAll() const {
  std::string text = AsText();
  // A report whose own text ended with a line break is not given a fifth one.
  if (text.size() >= 10 && text.compare(text.size() - 10, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

void TLogFile::SaveToFile() {
  if (FFileName.empty()) return;
  const std::string text = WriteAll();
  // The text is the whole log as this object knows it. Written without the lock, it could replace
  // reports that another process saved after our loading. A log opened read only has no lock and
  // ends here as well.
  if (!FLock || !FLock->Held()) throw EInOutError("Cannot lock the log file " + FFileName);
  try {
    SaveFileWhole(
        FFileName,
        [&text](TStream& stream) {
          const size_t half = text.size() / 2;
          stream.WriteBuffer(text.data(), static_cast<int32_t>(half));
          // A handler that returns false breaks off the save in the middle. The exception needs no
          // text, because the catch below replaces it with one that names the file.
          if (OnHalfWritten && !OnHalfWritten()) throw EInOutError("");
          stream.WriteBuffer(text.data() + half, static_cast<int32_t>(text.size() - half));
        },
        0600);
  } catch (const Exception&) {
    // Leaves before the files kept aside are deleted, so a report that did not get into the log
    // still has its own file.
    throw EInOutError("Cannot write the log file " + FFileName);
  }
  // The log holds them now.
  for (const std::string& name : FTakenIn) DeleteFile(name);
  FTakenIn.clear();
}

// Undoes what the writing side did to a value: the indent of further lines goes, "." becomes an
// empty line and ":_" becomes ": ". A stored "a", "      .", "      b:_c" comes back as "a", "",
// "b: c". An index out of range, a key that is not found and an empty value all give "".
std::string TLogFile::ReadField(const std::string& key, int32_t index) const {
  if (index < 0 || index >= ReportCount()) return "";
  const std::string& report = Report(index);
  const size_t at = report.find(Marker(key));
  size_t start, end;
  if (at == std::string::npos || !ValueExtent(report, at, start, end)) return "";
  const std::vector<std::string> lines = SplitCrLfLines(report.substr(start, end - start));
  std::string value;
  for (size_t i = 0; i < lines.size(); ++i) {
    // For a line of blanks alone find_first_not_of returns npos, which substr would reject with an
    // exception; the minimum turns it into the line's length and so into an empty text.
    std::string line = i == 0 ? lines[i] : lines[i].substr(std::min(lines[i].find_first_not_of(' '), lines[i].size()));
    // A line "." stands for an empty line of the value.
    if (i > 0 && line == ".") line.clear();
    value += (i ? "\r\n" : "") + ReplaceAllText(line, ":_", ": ");
  }
  return Trim(value);
}

// Overwrites the field where it exists; otherwise adds it as a new last line of its section, which
// is recognised by the part of the key in front of the dot. Without a dot, or when no sibling item
// is found, the report stays unchanged.
void TLogFile::ReplaceField(const std::string& key, const std::string& value, int32_t index, const std::string& label) {
  if (index < 0 || index >= ReportCount()) return;
  std::string& report = FReports[static_cast<size_t>(index)];
  const size_t at = report.find(Marker(key));
  size_t start, end;
  // A stored report ends with three pairs, or the next save would join it to the next report.
  auto keepEnd = [&report] {
    for (int i = 0; i < 3 && !report.ends_with(kThreePairs); ++i) report += "\r\n";
  };
  if (at != std::string::npos && ValueExtent(report, at, start, end)) {
    // The value goes in exactly as given. One of several lines must already carry its indent, as
    // AlignFieldLines makes it, because ValueExtent stops at the first line that does not begin
    // with three blanks.
    report.replace(start, end - start, value);
    keepEnd();
    return;
  }
  const size_t dot = key.find('.');
  if (dot == std::string::npos) return;
  const std::string section = key.substr(0, dot);
  size_t lastAt = std::string::npos;
  size_t width = 0;
  // Looks for items 1 to 19 of the section and remembers the one with the highest number. The key
  // itself is passed over: its marker may exist on a damaged line that has no value.
  for (int32_t n = 1; n <= 19; ++n) {
    const std::string sibling = section + "." + std::to_string(n);
    const size_t found = report.find(Marker(sibling));
    if (found == std::string::npos || sibling == key) continue;
    const size_t separator = report.find(": ", found + 4);
    if (separator == std::string::npos) continue;
    lastAt = found;
    // Measured from behind the line break and the two blanks of the marker, 4 characters, up to
    // the ": ". For "2.1 Name   : x" the width is 11, and the new key and label are padded to 11
    // so that the colons line up.
    width = separator - (found + 4);
  }
  if (lastAt == std::string::npos) return;
  // The match begins with the line break of the section's last line. Adding 2 puts the new item
  // behind that break and in front of the empty line, and the item brings a break of its own.
  size_t sectionEnd = report.find("\r\n\r\n", lastAt + 2);
  sectionEnd = sectionEnd == std::string::npos ? report.size() : sectionEnd + 2;
  report.insert(sectionEnd, "  " + PadRight(key + " " + label, width) + ": " + value + "\r\n");
  keepEnd();
}

// One equal field is enough for a report to match. The search runs on to the end, so with several
// matches the index of the last one, the most recently added, is returned, and -1 when there is
// none. Keys without a value at the same position are not compared.
int32_t TLogFile::FindDuplicate(const std::vector<std::string>& keys, const std::vector<std::string>& values) const {
  int32_t found = -1;
  for (int32_t i = 0; i < ReportCount(); ++i)
    for (size_t k = 0; k < keys.size() && k < values.size(); ++k)
      if (FieldEquals(keys[k], values[k], Report(i))) found = i;
  return found;
}

// ---- XML export ----

namespace {

const std::string kTitleEnd = ":\r\n-";
const std::string kEmptyLine = "\r\n\r\n";
const std::string kTableEnd = "-\r\n\r\n";

// Gives the start of the line that holds position at; a position already at the start of a line
// gives itself. With no break in front the line starts at 0.
size_t LineStartBefore(const std::string& text, size_t at) {
  const size_t previous = at == 0 ? std::string::npos : text.rfind("\r\n", at - 1);
  return previous == std::string::npos ? 0 : previous + 2;
}

// The cells of a table row: cut at "|", trimmed, the leading "|" skipped and a last empty cell dropped.
std::vector<std::string> RowCells(const std::string& line) {
  std::vector<std::string> cells;
  size_t from = line.starts_with("|") ? 1 : 0;
  while (from <= line.size()) {
    const size_t bar = line.find('|', from);
    cells.push_back(Trim(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  // The text behind the closing bar always makes one empty cell. Only that one goes, so an empty
  // last column keeps its place: "|a||" gives "a" and "".
  if (!cells.empty() && cells.back().empty()) cells.pop_back();
  return cells;
}

// Columns count from 1 and both ends are included: columns 2 to 4 of "abcdef" are "bcd". A line
// that ends too early gives what it has, or "".
std::string Columns(const std::string& line, size_t first, size_t last) {
  if (line.size() < first) return "";
  return line.substr(first - 1, last - first + 1);
}

std::string Cell(const std::vector<std::string>& cells, size_t index) {
  return index < cells.size() ? cells[index] : "";
}

std::string ElementText(TXMLItem& item) {
  std::string text;
  item.AsText(text);
  return text;
}

// The table's rows: the lines from the fourth to the one before the last, without separators.
std::vector<std::string> TableRows(const std::string& part) {
  std::vector<std::string> lines = SplitCrLfLines(part), rows;
  for (size_t i = 3; i + 1 < lines.size(); ++i)
    if (!lines[i].starts_with("|-")) rows.push_back(lines[i]);
  return rows;
}

std::string IndentInner(const std::string& first, const std::string& body, const std::string& last) {
  std::string out = first + "\r\n";
  for (const std::string& line : SplitCrLfLines(body)) out += "  " + line + "\r\n";
  return out + last + "\r\n";
}

}  // namespace

std::string XmlAddValueText(const std::string& value) {
  std::string v = value;
  if (v.starts_with(".\r\n")) v.erase(0, 1);
  if (v.ends_with("\r\n.")) v.pop_back();
  v = ReplaceAllText(v, ":_", ": ");
  std::vector<std::string> lines = SplitCrLfLines(v);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + (lines[i] == "." ? std::string() : lines[i]);
  // SplitCrLfLines does not show whether the text ended in a line break, so that break is put back
  // here.
  if (v.ends_with("\r\n")) out += "\r\n";
  return out;
}

// Gives the part behind the first "=": "ID=12" gives "12". A text without "=" is returned whole.
std::string SplitNameValue(const std::string& text) {
  const size_t equals = text.find('=');
  return equals == std::string::npos ? text : text.substr(equals + 1);
}

// An empty text passes. DecipherRowNames needs that, since a row may have no class.
bool IsIdentifierText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '@' || c == '_';
  });
}

namespace {

// The lookup marks an enciphered unit name with "p" for a source of this program's language.
const char* const kProgramSourceExtension = ".cpp";
const char* const kOtherSourceExtension = ".c";

std::string DecipheredName(const std::string& base64) {
  std::string raw = Base64DecodeString(base64);
  DecryptBuffer(raw.data(), raw.data(), raw.size());
  return raw;
}

// A row whose names the report kept enciphered ("?" and their Base64 form): the names under the
// key in force; a result that is no name means another key, and the cells stay as they are.
void DecipherRowNames(std::string& unit, std::string& className, std::string& procedure) {
  // The unit cell holds "?", one mark character and then the Base64 text, while the procedure cell
  // has only the "?" in front. The length checks make a cell that is too short give an empty name
  // instead of an exception from substr.
  std::string u = DecipheredName(unit.size() > 2 ? unit.substr(2) : "");
  if (ExtractFileExt(u).empty())
    u += unit.size() > 1 && unit[1] == 'p' ? kProgramSourceExtension : kOtherSourceExtension;
  std::string p = DecipheredName(procedure.substr(std::min<size_t>(1, procedure.size())));
  std::string c;
  // The deciphered procedure may carry its class: "A.B" gives class "A" and procedure "B", and the
  // class cell is then not read. The three cells are written only after all three names pass the
  // check, so a row does not end up half deciphered.
  if (const size_t dot = p.find('.'); dot != std::string::npos) {
    c = p.substr(0, dot);
    p = p.substr(dot + 1);
  } else if (!className.empty()) {
    c = DecipheredName(className.substr(1));
  }
  if (!IsIdentifierText(u) || !IsIdentifierText(c) || !IsIdentifierText(p)) return;
  unit = u, className = c, procedure = p;
}

}  // namespace

// The version is what follows the first ten characters of the report's first line. It is compared
// as text, and an empty one sorts before "5.0" and "6.0", so a report without a version is read in
// the oldest layout.
std::string TLogFile::ReportVersion(int32_t index) const {
  const std::string& report = Report(index);
  const std::string first = report.substr(0, report.find("\r\n"));
  return first.size() > 10 ? first.substr(10) : "";
}

// Starts at the first table and goes on count steps. By empty lines, the result is the position
// behind the last one passed; by titles, it is the first dash of that title's underline, 3
// characters behind its ":". A count of 0 gives the first table, and npos means the report has too
// few steps.
size_t TLogFile::SectionStart(const std::string& report, int32_t count, bool byEmptyLines) const {
  size_t at = report.find(kTableStart);
  for (int32_t i = 0; i < count && at != std::string::npos; ++i) {
    if (byEmptyLines) {
      const size_t empty = report.find(kEmptyLine, at + 4);
      at = empty == std::string::npos ? empty : empty + kEmptyLine.size();
    } else {
      const size_t title = report.find(kTitleEnd, at + 1);
      at = title == std::string::npos ? title : title + 3;
    }
  }
  return at;
}

std::string TLogFile::TableSection(const std::string& report, int32_t section) const {
  const size_t at = SectionStart(report, section, false);
  if (at == std::string::npos) return "";
  const size_t next = report.find("\r\n", at);
  // The title's underline is also the table's top line. If the line below it does not begin with
  // "|", this section holds no table and counts as absent.
  if (next == std::string::npos || report.compare(next + 2, 1, "|") != 0) return "";
  const size_t end = report.find(kTableEnd, next);
  return end == std::string::npos ? "" : report.substr(at, end + 1 - at);
}

std::string TLogFile::HeaderPart(int32_t index) const {
  const std::string& report = Report(index);
  const size_t table = report.find(kTableStart);
  if (table == std::string::npos) return "";
  // The match lies at the end of the table's top line, so going back once finds the start of that
  // line and going back again from the break in front of it finds the start of the title. All text
  // before the title is the header.
  const size_t underline = LineStartBefore(report, table);
  const size_t title = underline >= 2 ? LineStartBefore(report, underline - 2) : 0;
  std::string header = report.substr(0, title);
  while (!header.empty() && (header.back() == ' ' || header.back() == '\r' || header.back() == '\n')) header.pop_back();
  return header;
}

std::string TLogFile::CallStackPart(int32_t index) const {
  const std::string& report = Report(index);
  const size_t table = report.find(kTableStart);
  if (table == std::string::npos) return "";
  const size_t end = report.find(kTableEnd, table);
  if (end == std::string::npos) return "";
  const size_t start = LineStartBefore(report, table);
  return report.substr(start, end + 1 - start);
}

std::string TLogFile::ModulesPart(int32_t index) const { return TableSection(Report(index), 1); }

// Reports below "6.0" are read as having neither a process table nor an assembler section. CpuPart
// therefore skips two sections for them and four for later ones.
std::string TLogFile::ProcessesPart(int32_t index) const {
  return ReportVersion(index) < "6.0" ? "" : TableSection(Report(index), 2);
}

std::string TLogFile::AssemblerPart(int32_t index) const {
  if (ReportVersion(index) < "6.0") return "";
  const std::string& report = Report(index);
  const size_t at = SectionStart(report, 3, false);
  if (at == std::string::npos) return "";
  const size_t next = report.find("\r\n", at);
  if (next == std::string::npos) return "";
  const size_t end = report.find(kEmptyLine, next);
  // When an empty line follows the underline directly, end equals next and the length would wrap;
  // such a section gives "".
  return end == std::string::npos || end < next + 2 ? "" : report.substr(next + 2, end - next - 2);
}

std::string TLogFile::CpuPart(int32_t index) const {
  const std::string& report = Report(index);
  const size_t at = SectionStart(report, ReportVersion(index) < "6.0" ? 2 : 4, true);
  if (at == std::string::npos) return "";
  const size_t first = report.find(kEmptyLine, at);
  // The part spans two blocks with an empty line between them, the registers and then the stack
  // with the memory dump, so it ends at the second empty line. Starting at first + 2 lets a
  // following empty line that shares a break with the first one be found.
  const size_t second = first == std::string::npos ? first : report.find(kEmptyLine, first + 2);
  if (second == std::string::npos || second <= at) return "";
  std::string cpu = report.substr(at, second - at);
  // Counting empty lines can land elsewhere when a report lacks a section, so a part that does not
  // mention RAX is not taken for the registers.
  return cpu.find("RAX") == std::string::npos ? "" : cpu;
}

std::string TLogFile::ReproducePart(int32_t index) const {
  const std::string& report = Report(index);
  // Goes to the third table and then three titles further. A report with fewer of either has no
  // notes to give.
  size_t at = std::string::npos;
  for (int i = 0; i < 3; ++i)
    if ((at = report.find(kTableStart, at == std::string::npos ? 0 : at + 1)) == std::string::npos) return "";
  for (int i = 0; i < 3; ++i)
    if ((at = report.find(kTitleEnd, at + 1)) == std::string::npos) return "";
  const size_t underlineEnd = report.find("\r\n", at + 3);
  if (underlineEnd == std::string::npos) return "";
  const size_t end = report.find(kEmptyLine, underlineEnd);
  // The notes end before the empty line: their last character is the user's and stays.
  return end == std::string::npos || end < underlineEnd + 2 ? ""
                                                            : report.substr(underlineEnd + 2, end - underlineEnd - 2);
}

std::string TLogFile::HeaderToXml(int32_t index) const {
  TXMLItem general("General");
  const std::vector<std::string> lines = SplitCrLfLines(HeaderPart(index));
  TXMLItem* group = nullptr;
  TXMLItem* pending = nullptr;
  std::string title, value;
  bool groupNamed = false;
  // Ends the item in progress. Its value can grow over several lines, so the attribute is written
  // only once the value is complete: at the next item, title or empty line, and after the loop,
  // without which the last value would be lost.
  auto close = [&] {
    if (pending) pending->AddAttribute("Value", XmlAddValueText(value));
    pending = nullptr;
    value.clear();
  };
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    if (!raw.empty() && raw[0] != ' ' && raw.find(':') == raw.size() - 1) {
      close();
      group = general.AddChild("Group");
      title = raw.substr(0, raw.size() - 1);
      groupNamed = false;
      ++i;  // the underline
      continue;
    }
    const std::string line = Trim(raw);
    if (line.empty()) {
      close();
      group = nullptr;
      continue;
    }
    // A value's further lines stand under it, deeper than any item's key: one of them that ends
    // in ":" is still the value's, not an item of its own.
    if (pending && raw.starts_with("   ")) {
      value += "\r\n" + line;
      continue;
    }
    size_t separator = line.find(": ");
    // Trim took the blank behind the colon of an item without a value, so a ":" at the end of the
    // line also counts as the separator. The value is then set to "" further down.
    if (separator == std::string::npos && line.back() == ':') separator = line.size() - 1;
    if (separator == std::string::npos || !group) {
      if (pending) value += "\r\n" + line;
      continue;
    }
    close();
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, std::min(blank, separator));
    const std::string label = blank < separator ? Trim(line.substr(blank, separator - blank)) : "";
    // A title line carries no number, so the group's ID comes from the key of its first item:
    // "2.1" gives "2". A group without items gets neither ID nor Label.
    if (!groupNamed) {
      group->AddAttribute("ID", key.substr(0, key.find('.')));
      group->AddAttribute("Label", title);
      groupNamed = true;
    }
    pending = group->AddChild("Line");
    pending->AddAttribute("ID", key);
    pending->AddAttribute("Label", label);
    value = separator + 2 <= line.size() ? line.substr(separator + 2) : "";
  }
  close();
  return ElementText(general);
}

std::string TLogFile::CallStackToXml(int32_t index) const {
  TXMLItem stack("CallStack");
  TXMLItem* group = nullptr;
  // Rows with fewer than six cells are group titles or blank rows. A blank row sets topLevel, and
  // the next title then opens a new thread under the root: ExceptionThread for the first,
  // RunningThread for later ones. A title that follows a group or its lines without a blank row
  // becomes a CallingThread inside that group.
  bool topLevel = true, anyGroup = false, lastWasGroupOrItem = false;
  if (ReportVersion(index) < "5.0") group = stack.AddChild("ExceptionThread");
  for (const std::string& line : TableRows(CallStackPart(index))) {
    const std::vector<std::string> cells = RowCells(line);
    if (cells.size() < 6) {
      const std::string first = Cell(cells, 0);
      if (first.empty()) {
        topLevel = true;
        lastWasGroupOrItem = false;
        continue;
      }
      const size_t colon = first.find(": ");
      std::vector<std::string> fields;
      if (colon != std::string::npos) {
        std::stringstream in(first.substr(colon + 2));
        std::string field;
        while (std::getline(in, field, ';')) fields.push_back(Trim(field));
      }
      if (!topLevel && group && lastWasGroupOrItem) {
        group = group->AddChild("CallingThread");
      } else {
        group = stack.AddChild(anyGroup ? "RunningThread" : "ExceptionThread");
      }
      anyGroup = true;
      topLevel = false;
      lastWasGroupOrItem = true;
      const char* names[3] = {"ID", "Priority", "Class"};
      for (size_t f = 0; f < 3 && f < fields.size(); ++f) group->AddAttribute(names[f], SplitNameValue(fields[f]));
      // The first three fields behind the title's ": " give ID, Priority and Class. A fourth one,
      // whatever its text, marks the main thread.
      group->AddAttribute("MainThread", fields.size() > 3 ? "True" : "False");
      continue;
    }
    // A line that comes before any group title still needs a parent, so it opens the
    // ExceptionThread itself.
    if (!group) group = stack.AddChild("ExceptionThread"), anyGroup = true, topLevel = false;
    lastWasGroupOrItem = true;
    TXMLItem* item = group->AddChild("Line");
    std::string unit = Cell(cells, 2), className = Cell(cells, 3), procedure = Cell(cells, 4);
    if (unit.starts_with("?") && !Password.empty()) DecipherRowNames(unit, className, procedure);
    if (procedure.starts_with("@")) procedure[0] = '_';
    const std::string lineCell = cells.back();
    // The cell holds the line number and the offset in brackets: "120[8]" gives Number "120" and
    // Offset "8". A "[" with nothing behind it gives an empty offset, as the length would
    // otherwise wrap.
    const size_t bracket = lineCell.find('[');
    item->AddAttribute("Address", Cell(cells, 0));
    item->AddAttribute("Module", Cell(cells, 1));
    item->AddAttribute("Unit", unit);
    item->AddAttribute("Class", className);
    item->AddAttribute("Procedure", procedure);
    item->AddAttribute("Number", bracket == std::string::npos ? lineCell : lineCell.substr(0, bracket));
    item->AddAttribute("Offset", bracket == std::string::npos || lineCell.size() < bracket + 2
                                     ? ""
                                     : lineCell.substr(bracket + 1, lineCell.size() - bracket - 2));
  }
  return ElementText(stack);
}

std::string TLogFile::ModulesToXml(int32_t index) const {
  TXMLItem modules("Modules");
  for (const std::string& line : TableRows(ModulesPart(index))) {
    const std::vector<std::string> cells = RowCells(line);
    TXMLItem* module = modules.AddChild("Module");
    const char* names[5] = {"Handle", "Name", "Description", "Version", "Size"};
    for (size_t c = 0; c < 5; ++c) module->AddAttribute(names[c], Cell(cells, c));
    // Rows of seven cells have the modification date in front of the path. In shorter rows the
    // sixth cell is already the path.
    if (cells.size() >= 7) {
      module->AddAttribute("Modified", Cell(cells, 5));
      module->AddAttribute("Path", Cell(cells, 6));
    } else {
      module->AddAttribute("Path", Cell(cells, 5));
    }
  }
  return ElementText(modules);
}

std::string TLogFile::ProcessesToXml(int32_t index) const {
  TXMLItem processes("Processes");
  for (const std::string& line : TableRows(ProcessesPart(index))) {
    const std::vector<std::string> cells = RowCells(line);
    TXMLItem* process = processes.AddChild("Process");
    const char* names[8] = {"ID", "Name", "Description", "Version", "Memory", "Priority", "Threads", "Path"};
    // A row with too few cells gives empty attributes for the rest, because Cell returns "" beyond
    // the end.
    for (size_t c = 0; c < 8; ++c) process->AddAttribute(names[c], Cell(cells, c));
  }
  return ElementText(processes);
}

std::string TLogFile::AssemblerToXml(int32_t index) const {
  TXMLItem assembler("Assembler");
  for (const std::string& raw : SplitCrLfLines(AssemblerPart(index))) {
    const std::string line = Trim(raw);
    TXMLItem* item = assembler.AddChild("Line");
    if (line.starts_with(";")) {
      item->AddAttribute("Address", "");
      item->AddAttribute("Command", "");
      item->AddAttribute("Comment", line.substr(1));
      continue;
    }
    // The address fills columns 1 to 16, the command starts in column 19 and runs up to the ";",
    // and the comment is what follows. The columns are counted after trimming, so any indent of
    // the section does not matter.
    const size_t semicolon = line.find(';');
    item->AddAttribute("Address", Columns(line, 1, 16));
    item->AddAttribute(
        "Command", line.size() < 19
                       ? ""
                       : Trim(line.substr(18, semicolon == std::string::npos ? std::string::npos : semicolon - 18)));
    item->AddAttribute("Comment", semicolon == std::string::npos ? "" : line.substr(semicolon + 1));
  }
  return ElementText(assembler);
}

std::string TLogFile::CpuToXml(int32_t index) const {
  const std::string cpu = CpuPart(index);
  if (Trim(cpu).empty()) return "";
  TXMLItem root("CPU");
  const std::vector<std::string> lines = SplitCrLfLines(cpu);
  TXMLItem* registers = root.AddChild("Registers");
  for (size_t i = 2; i < 11 && i < lines.size(); ++i)
    for (size_t column : {size_t(6), size_t(30)}) {
      const std::string name = Trim(Columns(lines[i], column - 5, column - 3));
      const std::string value = Columns(lines[i], column, column + 15);
      // The name becomes an attribute's name, so a damaged one is dropped rather than escaped.
      const bool isName =
          !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
          std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
      if (isName && !value.empty() && !value.starts_with("????")) registers->AddAttribute(name, value);
    }
  TXMLItem* stack = root.AddChild("Stack");
  TXMLItem* dump = root.AddChild("MemoryDump");
  // Each line from 14 on holds a stack slot on the left and a row of the memory dump on the right,
  // and so feeds both elements. The 47 columns from 56 to 102 fit 16 bytes of two digits with 15
  // blanks between them, and columns 105 to 120 the same 16 bytes as characters.
  for (size_t i = 14; i < lines.size(); ++i) {
    TXMLItem* slot = stack->AddChild("Line");
    slot->AddAttribute("Address", Columns(lines[i], 1, 16));
    slot->AddAttribute("Value", Columns(lines[i], 19, 34));
    TXMLItem* bytes = dump->AddChild("Line");
    bytes->AddAttribute("Address", Columns(lines[i], 38, 53));
    bytes->AddAttribute("Bytes", Columns(lines[i], 56, 102));
    bytes->AddAttribute("Chars", Columns(lines[i], 105, 120));
  }
  return ElementText(root);
}

std::string TLogFile::ReproduceToXml(int32_t index) const {
  if (ReportVersion(index) >= "5.0") return "";
  TXMLItem notes("HoToReproduce");
  notes.AddAttribute("Text", ReproducePart(index));
  return ElementText(notes);
}

std::string TLogFile::ReportToXml(int32_t index) const {
  const std::string body = HeaderToXml(index) + CallStackToXml(index) + ModulesToXml(index) + ProcessesToXml(index) +
                           AssemblerToXml(index) + CpuToXml(index) + ReproduceToXml(index);
  // This tag is put together as plain text and not through TXMLItem, so the version, which is read
  // from the report, has to be escaped here.
  return IndentInner("<Log Version=\"" + XmlEscape(ReportVersion(index)) + "\">", body, "</Log>");
}

std::string TLogFile::AllToXml() const {
  std::string body;
  for (int32_t i = 0; i < ReportCount(); ++i) body += ReportToXml(i);
  // IndentInner shifts each line of its body by two blanks, so the parts of a report, already
  // shifted once by ReportToXml, end up four blanks deep. An empty log gives a Doc element without
  // content.
  return IndentInner("<Doc>", body, "</Doc>");
}

void TLogFile::ExportXml(const std::string& fileName) const {
  if (!WriteNewFile(fileName, AllToXml())) throw EInOutError("Cannot write " + fileName);
}
