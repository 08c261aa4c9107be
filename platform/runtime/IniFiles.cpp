/*
 * Keeps INI text as classified lines and offers typed reading and editing on top of them. The
 * public calls of TCustomIniFile reach the lines through two hooks, CurrentLines for reading and
 * ChangeLines for edits. TIniFile loads the file for each of these and saves after a change;
 * TMemIniFile works on one set of lines until UpdateFile writes it. Numbers and booleans pass
 * through ReadString and WriteString as text. Each line keeps its original text beside the parsed
 * parts, so saving alters only edited lines.
 */
#include "platform/runtime/IniFiles.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/SysUtils.h"

// The text of an INI file, line by line, with each line's meaning and an index of the sections.
class TIniLines {
 public:
  // The lines "a=1", "[S]", "b=2" become Other, Header and Pair: the first has no section yet. The
  // index is dropped because its line numbers belong to the old text.
  void Assign(const TStrings& text) {
    FLines.clear();
    FLines.reserve(static_cast<size_t>(text.Count()));
    bool inSection = false;  // lines before the first section are no keys
    for (int32_t i = 0; i < text.Count(); ++i) {
      FLines.push_back(Classify(text.Strings(i), inSection));
      inSection = inSection || FLines.back().Kind == Header;
    }
    FIndexed = false;
  }
  void AssignTo(TStrings& text) const {
    text.Clear();
    for (const Line& line : FLines) text.Add(line.Text);
  }
  void Clear() {
    FLines.clear();
    FIndexed = false;
  }

  // Goes through all blocks of the section in file order, so a key found only in a second [S]
  // block is still seen. The pointer leads into FLines and holds only until the lines change.
  const std::string* Find(const std::string& section, const std::string& key) const {
    for (size_t header : Headers(section))
      for (size_t i = header + 1; i < FLines.size() && FLines[i].Kind != Header; ++i)
        if (FLines[i].Kind == Pair && SameText(FLines[i].Name, key)) return &FLines[i].Value;
    return nullptr;
  }

  // Changes the same line Find would return, so a later read gives the new value; further
  // duplicates of the key stay as they are.
  void Write(const std::string& section, const std::string& key, const std::string& value) {
    const std::vector<size_t>& headers = Headers(section);
    for (size_t header : headers)
      for (size_t i = header + 1; i < FLines.size() && FLines[i].Kind != Header; ++i)
        if (FLines[i].Kind == Pair && SameText(FLines[i].Name, key)) {
          FLines[i].Value = value;
          // Name keeps the file's letter case, but spacing is lost: " Size = 1" set to 2 becomes
          // "Size=2". No line moves, so the index stays valid.
          FLines[i].Text = FLines[i].Name + '=' + value;
          return;
        }
    Line pair{key + '=' + value, Pair, key, value};
    if (headers.empty()) {
      FLines.push_back({'[' + section + ']', Header, section, {}});
      FLines.push_back(std::move(pair));
    } else {
      // After the section's last key, so trailing comments and blank lines stay where they are.
      size_t at = headers.front() + 1;
      for (size_t i = at; i < FLines.size() && FLines[i].Kind != Header; ++i)
        if (FLines[i].Kind == Pair) at = i + 1;
      FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), std::move(pair));
    }
    // An added line shifts the ones after it, so the stored header numbers no longer hold.
    FIndexed = false;
  }

  // The section's keys, each once with its first value, in the order they first appear; one pass,
  // so a section of many keys costs no more than its lines.
  std::vector<std::pair<std::string, std::string>> Entries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    // Holds lower-case names for comparison, while the result keeps the spelling of the first
    // occurrence.
    std::unordered_set<std::string> seen;
    for (size_t header : Headers(section))
      for (size_t i = header + 1; i < FLines.size() && FLines[i].Kind != Header; ++i)
        if (FLines[i].Kind == Pair && seen.insert(LowerCase(FLines[i].Name)).second)
          entries.emplace_back(FLines[i].Name, FLines[i].Value);
    return entries;
  }

  std::vector<std::string> Sections() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Line& line : FLines)
      if (line.Kind == Header && seen.insert(LowerCase(line.Name)).second) names.push_back(line.Name);
    return names;
  }

  // Removes every block of the section, the lines inside included.
  bool EraseSection(const std::string& section) {
    // This state carries over from line to line, so it relies on a front-to-back visit. It lives
    // outside the lambda and is captured by reference, because the algorithm may copy the
    // predicate.
    bool erasing = false;
    return Erase([&](const Line& line) {
      if (line.Kind == Header) erasing = SameText(line.Name, section);
      return erasing;
    });
  }

  // Removes every line of the key, so that a second one does not take its place.
  bool DeleteKey(const std::string& section, const std::string& key) {
    // The header line itself is kept, so a section that loses its last key still appears in
    // Sections.
    bool inSection = false;
    return Erase([&](const Line& line) {
      if (line.Kind == Header) inSection = SameText(line.Name, section);
      return inSection && line.Kind == Pair && SameText(line.Name, key);
    });
  }

 private:
  enum LineKind { Other, Header, Pair };
  struct Line {
    std::string Text;
    LineKind Kind;
    std::string Name;  // a section's or a key's
    std::string Value;
  };

  template <typename Predicate>
  bool Erase(Predicate erase) {
    // Dropped even if nothing matches, which costs just a rebuild. The result tells ChangeLines
    // whether there is anything to save.
    FIndexed = false;
    return std::erase_if(FLines, erase) > 0;
  }

  // Cut out of the line in place: only the name and the value are copied, the line is kept.
  static Line Classify(std::string text, bool inSection) {
    const std::string_view trimmed = TrimView(text);
    if (trimmed.empty() || trimmed.front() == ';') return {std::move(text), Other, {}, {}};
    if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() >= 2) {
      std::string name(TrimView(trimmed.substr(1, trimmed.size() - 2)));
      return {std::move(text), Header, std::move(name), {}};
    }
    size_t equals = trimmed.find('=');
    // "=5" has no name and is kept as Other. Only the first "=" splits, so "a=b=c" gives the key
    // "a" with the value "b=c".
    if (!inSection || equals == std::string_view::npos || equals == 0) return {std::move(text), Other, {}, {}};
    // trimmed is a view into text, so the name and value must be copied out before text is moved
    // into the result.
    std::string name(TrimView(trimmed.substr(0, equals))), value(TrimView(trimmed.substr(equals + 1)));
    return {std::move(text), Pair, std::move(name), std::move(value)};
  }

  // Header line numbers of every block of the section, in file order.
  const std::vector<size_t>& Headers(const std::string& section) const {
    // Built at the first lookup after a change, so a const call may still modify the index.
    if (!FIndexed) {
      FIndex.clear();
      for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == Header) FIndex[LowerCase(FLines[i].Name)].push_back(i);
      FIndexed = true;
    }
    // A reference is returned, so the empty answer has to outlive the call. Looking up with find
    // also keeps unknown sections out of the index.
    static const std::vector<size_t> none;
    auto found = FIndex.find(LowerCase(section));
    return found == FIndex.end() ? none : found->second;
  }

  std::vector<Line> FLines;
  mutable std::unordered_map<std::string, std::vector<size_t>> FIndex;
  mutable bool FIndexed = false;
};

// ---- TCustomIniFile ----

int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) {
  return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) {
  // Text that is no number falls back through ReadInteger: "yes" with a default of true gives 1,
  // hence true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) {
  std::string text = ReadString(section, key, "");
  double value;
  return TryStrToFloat(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

namespace {

void FillKeys(const TIniLines& lines, const std::string& section, TStrings& strings) {
  strings.Clear();
  for (const auto& [key, value] : lines.Entries(section)) strings.Add(key);
}

void FillSections(const TIniLines& lines, TStrings& strings) {
  strings.Clear();
  for (const std::string& name : lines.Sections()) strings.Add(name);
}

// Lines are rebuilt from the trimmed parts, so " a = 1 " is listed as "a=1".
void FillValues(const TIniLines& lines, const std::string& section, TStrings& strings) {
  strings.Clear();
  for (const auto& [key, value] : lines.Entries(section)) strings.Add(key + '=' + value);
}

}  // namespace

bool TCustomIniFile::SectionExists(const std::string& section) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& key) {
  TStringList keys;
  ReadSection(section, keys);
  return keys.IndexOf(key) >= 0;
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) {
  // The pointer leads into the lines CurrentLines returned, so the value is copied out before
  // another call can replace them.
  const std::string* value = CurrentLines().Find(section, key);
  return value ? *value : defaultValue;
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // Always reports a change, so TIniFile saves the file even when the value is the same as before.
  ChangeLines([&](TIniLines& lines) { return lines.Write(section, key, value), true; });
}

void TCustomIniFile::ReadSection(const std::string& section, TStrings& strings) {
  FillKeys(CurrentLines(), section, strings);
}

void TCustomIniFile::ReadSections(TStrings& strings) { FillSections(CurrentLines(), strings); }

void TCustomIniFile::ReadSectionValues(const std::string& section, TStrings& strings) {
  FillValues(CurrentLines(), section, strings);
}

void TCustomIniFile::EraseSection(const std::string& section) {
  ChangeLines([&](TIniLines& lines) { return lines.EraseSection(section); });
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& key) {
  ChangeLines([&](TIniLines& lines) { return lines.DeleteKey(section, key); });
}

// ---- TIniFile ----

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)), FRead(new TIniLines) {}

// Defined here because unique_ptr needs the complete TIniLines to delete it, and the header only
// declares that type.
TIniFile::~TIniFile() = default;

TIniLines TIniFile::Load(bool forWriting) const {
  TIniLines lines;
  // A missing file counts as empty text, so the first write can create it.
  if (!FileExists(FileName())) return lines;
  TStringList text;
  try {
    text.LoadFromFile(FileName());
  } catch (const EStreamError&) {
    // Read as empty, but never replaced: what cannot be read cannot be written back.
    if (forWriting) throw EIniFileException("Unable to write to " + FileName());
    return lines;
  }
  lines.Assign(text);
  return lines;
}

// The result is kept in FRead so that the returned reference outlives the call; the next read
// replaces its contents.
const TIniLines& TIniFile::CurrentLines() {
  *FRead = Load(false);
  return *FRead;
}

void TIniFile::ChangeLines(const std::function<bool(TIniLines&)>& change) {
  TIniLines lines = Load(true);
  // Deleting an absent key or section ends here, and the file is neither rewritten nor created.
  if (!change(lines)) return;
  TStringList text;
  lines.AssignTo(text);
  try {
    text.SaveToFile(FileName());
  } catch (const EStreamError&) {
    throw EIniFileException("Unable to write to " + FileName());
  }
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)), FLines(new TIniLines) {
  // Rename receives a reference to FFileName itself; this works because SetFileName takes its
  // argument by value and so stores a full copy.
  Rename(FileName(), true);
}

TMemIniFile::~TMemIniFile() = default;

// Edits reach the file only through this call. A failed save leaves as the stream's own exception,
// not as EIniFileException.
void TMemIniFile::UpdateFile() {
  TStringList text;
  FLines->AssignTo(text);
  text.SaveToFile(FileName());
}

void TMemIniFile::Clear() { FLines->Clear(); }

void TMemIniFile::GetStrings(TStrings& strings) const { FLines->AssignTo(strings); }

void TMemIniFile::SetStrings(const TStrings& strings) { FLines->Assign(strings); }

// Without reload the lines stay, and the next UpdateFile writes them under the new name. With it
// they are cleared before the file is looked for, so a missing file or a failed load leaves the
// object empty.
void TMemIniFile::Rename(const std::string& fileName, bool reload) {
  SetFileName(fileName);
  if (!reload) return;
  FLines->Clear();
  if (!FileExists(fileName)) return;
  TStringList text;
  text.LoadFromFile(fileName);
  FLines->Assign(text);
}
