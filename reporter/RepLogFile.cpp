#include "reporter/RepLogFile.h"

#include "reporter/RepCore.h"

namespace {

const std::string kCrLf = "\r\n";

// A section title ends in its first ":". Item and continuation lines start with a blank, so a
// value line ending in ":" is never taken for a title.
bool IsTitleLine(const std::string& line) {
  if (line.empty() || line[0] == ' ') return false;
  return line.find(':') == line.size() - 1;
}

// The lines of the section whose title is at index title: from two below it to the next empty line.
size_t SectionEnd(const std::vector<std::string>& lines, size_t title) {
  size_t i = title + 2;
  while (i < lines.size() && !lines[i].empty()) ++i;
  return i;
}

}  // namespace

std::string BlankRun(int32_t count) { return count > 0 ? std::string(static_cast<size_t>(count), ' ') : ""; }
std::string DashRun(int32_t count) { return count > 0 ? std::string(static_cast<size_t>(count), '-') : ""; }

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
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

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
  if (!FText.empty()) FText += kCrLf + kCrLf;
  FText += title + ":" + kCrLf + "-";
}

void TLogItem::AddField(const std::string& label, const std::string& value, bool visible) {
  ++FItemNumber;
  if (!visible) return;
  const std::string head =
      "  " + std::to_string(FHeaderNumber) + "." + std::to_string(FItemNumber) + " " + label + ": ";
  const std::string normal = NormalizeLineBreaks(value);
  if (normal.find(kCrLf) == std::string::npos) {
    FText += kCrLf + head + normal;
    return;
  }
  std::string joined;
  // Cut as a string list cuts: a final line break adds no empty line.
  const std::vector<std::string> all = SplitCrLfLines(ReplaceAllText(normal, ": ", ":_"));
  for (size_t i = 0; i < all.size(); ++i) {
    std::string line = all[i];
    if (line.find_first_not_of(' ') == std::string::npos) line = ".";
    if (i > 0) joined += kCrLf + " ";
    joined += line;
  }
  FText += kCrLf + head + joined;
}

void TLogItem::Finish(std::string& text) const {
  std::vector<std::string> lines = SplitCrLfLines(FText);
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
    if (longest > 1) lines[t + 1].insert(0, longest - 1, '-');
  }
}
