/*
 * Turns form text into a component tree and back. Reading goes from text through Parser to a
 * TFormObject tree, which TReader applies to live components; writing goes from components through
 * TWriter to the same kind of tree, which the Format functions print. Property tables and
 * DefineProperties serve both directions. References between components are collected while
 * reading and resolved once the whole tree exists; those into another form wait in a global list,
 * guarded by a mutex, until that form is registered. Errors in the text or its values surface as
 * EReadError with a line number.
 */
#include "platform/classlib/Filer.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

// Names of components, properties and handlers are compared through this, so letter case never
// tells two of them apart. The size check settles most mismatches before the slower comparison.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The "Line " prefix matters beyond the message: TReader::DefineBinaryProperty tests for it to
// tell an error that already has a position from one that still needs it.
[[noreturn]] void SyntaxError(int line, const std::string& message) {
  throw EReadError("Line " + std::to_string(line) + ": " + message);
}

// ---- text → tree ----

class Parser {
 public:
  // Only a view is kept, so the text must outlive the parser. ParseFormData uses a temporary
  // Parser, and the tree it returns holds copies of the strings.
  explicit Parser(std::string_view text) : FText(text) {}

  TFormObject ParseRoot() {
    Skip();
    TFormObject root = ParseObject(Ident());
    Skip();
    if (FPos < FText.size()) SyntaxError(FLine, "text after the end of the root object");
    return root;
  }

 private:
  // The cast matters: std::isalpha is undefined for negative values, which a plain char holding a
  // byte above 127 can have.
  static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  // Commas count as blanks, so "[a, b]" and "[a b]" read alike. Newlines are counted only here:
  // whatever else advances FPos must not step over one, or the line numbers in errors drift. A '#'
  // comment therefore stops before its newline and leaves it to the next turn of the loop.
  void Skip() {
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (c == '\n') {
        ++FLine;
        ++FPos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
        ++FPos;
      } else if (c == '#') {
        while (FPos < FText.size() && FText[FPos] != '\n') ++FPos;
      } else {
        break;
      }
    }
  }
  // Skips blanks first, so afterwards FPos stands on the character returned. '\0' stands for the
  // end of the text, and loops that wait for a closing bracket rely on it to fail rather than run
  // on.
  char Peek() {
    Skip();
    return FPos < FText.size() ? FText[FPos] : '\0';
  }
  void Expect(char c) {
    if (Peek() != c) SyntaxError(FLine, std::string("'") + c + "' expected");
    ++FPos;
  }
  std::string Ident() {
    Skip();
    if (FPos >= FText.size() || !IdentStart(FText[FPos])) SyntaxError(FLine, "identifier expected");
    size_t start = FPos;
    while (FPos < FText.size() && IdentChar(FText[FPos])) ++FPos;
    return std::string(FText.substr(start, FPos - start));
  }
  // A dot continues the name only when it follows directly, with no blank before it; blanks after
  // the dot are skipped by Ident.
  std::string DottedIdent() {
    std::string name = Ident();
    while (FPos < FText.size() && FText[FPos] == '.') {
      ++FPos;
      name += "." + Ident();
    }
    return name;
  }

  // Objects and collection items nest by recursion: a bound keeps hostile text from the stack's end.
  static constexpr int kMaxNesting = 200;
  // Counts one level for as long as it lives, whether for an object or a collection item, and
  // gives it back on every way out of the scope. The root is level 1, so level 200 still parses
  // and level 201 throws.
  struct TNesting {
    Parser& P;
    explicit TNesting(Parser& p) : P(p) {
      if (++P.FNesting > kMaxNesting)
        SyntaxError(P.FLine, "objects nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    ~TNesting() { --P.FNesting; }
  };

  // The name has already been read, because only the character after it tells a child object (':')
  // from a property ('=').
  TFormObject ParseObject(std::string name) {
    TNesting nesting(*this);
    TFormObject object;
    object.Line = FLine;
    object.Name = std::move(name);
    Expect(':');
    object.ClassName = Ident();
    Expect('{');
    while (Peek() != '}') {
      if (Peek() == '\0') SyntaxError(FLine, "'}' expected before the end of the text");
      // Peek has just skipped the blanks, so this is the line of the member's name. It is taken
      // before the value is parsed, since a value may run over several lines.
      int line = FLine;
      std::string member = DottedIdent();
      if (Peek() == ':') {
        // A dotted name such as "Font.Size" leads into a nested object and makes sense only for a
        // property; a component has a plain name.
        if (member.find('.') != std::string::npos) SyntaxError(line, "component name expected");
        object.Children.push_back(ParseObject(member));
      } else {
        object.Properties.push_back(ParseProperty(member, line));
      }
    }
    ++FPos;
    return object;
  }

  TFormProperty ParseProperty(std::string name, int line) {
    Expect('=');
    TFormProperty property;
    property.Name = std::move(name);
    property.Line = line;
    property.Value = ParseValue();
    return property;
  }

  // The first character alone decides the kind of value. A Peek that lands on the opening
  // character leaves it in place, so each branch either steps over it or hands it to a helper that
  // expects it there.
  TFormValue ParseValue() {
    TFormValue v;
    char c = Peek();
    if (c == '"') {
      // Adjacent strings join, also across lines: "ab" followed by "cd" gives "abcd". This is how
      // a long text can be split, as a single literal may not contain a raw newline.
      v.Kind = TValueKind::String;
      while (Peek() == '"') v.Text += QuotedString();
    } else if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      ParseNumber(v);
    } else if (c == '[') {
      ++FPos;
      // At the end of the text Peek gives '\0', which is not ']', and Ident then throws, so an
      // unclosed set cannot loop forever.
      v.Kind = TValueKind::Set;
      while (Peek() != ']') v.Set.push_back(Ident());
      ++FPos;
    } else if (c == '&') {
      ++FPos;
      v.Kind = TValueKind::Reference;
      v.Text = DottedIdent();
    } else if (c == '@') {
      ++FPos;
      v.Kind = TValueKind::Event;
      v.Text = Ident();
    } else if (c == '<') {
      ++FPos;
      v.Kind = TValueKind::Binary;
      ParseHex(v.Bytes);
    } else if (c == '(') {
      ++FPos;
      v.Kind = TValueKind::Collection;
      while (Peek() != ')') v.Items.push_back(ParseItem());
      ++FPos;
    } else if (IdentStart(c)) {
      v.Kind = TValueKind::Ident;
      v.Text = Ident();
    } else {
      SyntaxError(FLine, "value expected");
    }
    return v;
  }

  TFormItem ParseItem() {
    TNesting nesting(*this);
    TFormItem item;
    item.Line = FLine;
    Expect('{');
    while (Peek() != '}') {
      if (Peek() == '\0') SyntaxError(FLine, "'}' expected before the end of the text");
      int line = FLine;
      item.Properties.push_back(ParseProperty(DottedIdent(), line));
    }
    ++FPos;
    return item;
  }

  // Expects FPos on '-', '$' or a digit. Hexadecimal takes up to 16 digits and fills all 64 bits,
  // so $FF is 255 and $FFFFFFFFFFFFFFFF becomes -1.
  void ParseNumber(TFormValue& v) {
    size_t start = FPos;
    bool negative = FText[FPos] == '-';
    if (negative) ++FPos;
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      size_t digits = FPos;
      while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos]))) ++FPos;
      if (digits == FPos || FPos - digits > 16) SyntaxError(FLine, "hexadecimal number expected");
      v.Kind = TValueKind::Integer;
      uint64_t value = std::stoull(std::string(FText.substr(digits, FPos - digits)), nullptr, 16);
      v.Int = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
      return;
    }
    // Take letters too, so that "12abc" is one bad number rather than a number and a name.
    while (FPos < FText.size() &&
           (IdentChar(FText[FPos]) || FText[FPos] == '.' ||
            ((FText[FPos] == '-' || FText[FPos] == '+') && (FText[FPos - 1] == 'e' || FText[FPos - 1] == 'E'))))
      ++FPos;
    // Form data is the same text in every locale: numbers never go through the C locale.
    std::string number(FText.substr(start, FPos - start));
    const char* first = number.data();
    const char* last = first + number.size();
    std::from_chars_result result{};
    // A dot or an exponent makes the value a float: "10" is an Integer, while "10.0" and "1e3" are
    // Floats. FormatFloatValue adds ".0" to whole numbers for this reason.
    if (number.find_first_of(".eE") == std::string::npos) {
      v.Kind = TValueKind::Integer;
      result = std::from_chars(first, last, v.Int);
    } else {
      v.Kind = TValueKind::Float;
      result = std::from_chars(first, last, v.Float);
    }
    // Two checks are needed: the error code catches values out of range, and the end pointer
    // catches leftovers. For "12abc" from_chars succeeds with 12 but stops at 'a', short of last.
    if (result.ec != std::errc() || result.ptr != last) SyntaxError(FLine, "invalid number " + number);
  }

  // Expects FPos on the opening quote and leaves it after the closing one. It reads FText directly
  // instead of through Peek, which would swallow blanks, commas and '#' inside the string.
  std::string QuotedString() {
    ++FPos;  // opening quote
    std::string s;
    while (true) {
      if (FPos >= FText.size() || FText[FPos] == '\n') SyntaxError(FLine, "unterminated string");
      char c = FText[FPos++];
      if (c == '"') break;
      if (c != '\\') {
        s += c;
        continue;
      }
      if (FPos >= FText.size()) SyntaxError(FLine, "unterminated string");
      char e = FText[FPos++];
      switch (e) {
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case 'x': {
          // Takes exactly two digits, so "\x41B" is the byte 0x41 followed by the letter B.
          if (FPos + 2 > FText.size() || !std::isxdigit(static_cast<unsigned char>(FText[FPos])) ||
              !std::isxdigit(static_cast<unsigned char>(FText[FPos + 1])))
            SyntaxError(FLine, "invalid \\x escape");
          s += static_cast<char>(std::stoi(std::string(FText.substr(FPos, 2)), nullptr, 16));
          FPos += 2;
          break;
        }
        default:
          SyntaxError(FLine, std::string("invalid escape \\") + e);
      }
    }
    return s;
  }

  static int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The caller has already stepped over '<'. Each pair of digits makes one byte, high half first.
  void ParseHex(std::vector<uint8_t>& bytes) {
    // A skin's block runs to a hundred thousand bytes: room for every digit up to the next '>'
    // at once, and digits taken straight while no space or comment stands between them.
    if (size_t end = FText.find('>', FPos); end != std::string_view::npos) bytes.reserve((end - FPos) / 2);
    // Holds the first digit of a byte until the second arrives; -1 means none is waiting. For
    // "4F", high becomes 4, then 4 << 4 | 15 gives 0x4F. Blanks may fall even between the two
    // digits, since high survives them.
    int high = -1;
    while (true) {
      int nibble = FPos < FText.size() ? HexDigitValue(FText[FPos]) : -1;
      if (nibble < 0) {
        // Not a digit here: Peek skips blanks and comments, then the character is tried again. At
        // the end of the text it gives '\0', which is neither '>' nor a digit, so the loop ends
        // with an error.
        char c = Peek();
        if (c == '>') break;
        nibble = HexDigitValue(c);
        if (nibble < 0) SyntaxError(FLine, "hexadecimal digit or '>' expected");
      }
      ++FPos;
      if (high < 0) {
        high = nibble;
      } else {
        bytes.push_back(static_cast<uint8_t>(high << 4 | nibble));
        high = -1;
      }
    }
    if (high >= 0) SyntaxError(FLine, "odd number of hexadecimal digits");
    ++FPos;
  }

  std::string_view FText;
  size_t FPos = 0;
  int FLine = 1;
  int FNesting = 0;
};

// ---- tree → text ----

std::string Quote(const std::string& s) {
  // Reverses QuotedString: what is escaped here must be understood there. Walking the text as
  // unsigned char keeps bytes from 0x80 up, such as those of UTF-8, out of the control character
  // branch, so they are copied unchanged.
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          // Room for the backslash, 'x', two digits and the terminating zero that snprintf adds.
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string FormatFloatValue(double value) {
  char buf[40];
  // The shortest text that reads back to the same value, independent of the locale.
  std::string s(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
  // A whole number comes out of to_chars as "3"; without the ".0" it would read back as an
  // Integer. The 'n' in the search leaves "inf" and "nan" as they are, and the 'e' leaves exponent
  // forms.
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

// Declared ahead because the two functions call each other: a collection's items have properties,
// and their values may be collections again.
void FormatValue(const TFormValue& v, const std::string& indent, std::string& out);

void FormatProperties(const std::vector<TFormProperty>& properties, const std::string& indent, std::string& out) {
  for (const TFormProperty& p : properties) {
    out += indent + p.Name + " = ";
    FormatValue(p.Value, indent, out);
    out += "\n";
  }
}

void FormatValue(const TFormValue& v, const std::string& indent, std::string& out) {
  switch (v.Kind) {
    case TValueKind::Integer:
      out += std::to_string(v.Int);
      break;
    case TValueKind::Float:
      out += FormatFloatValue(v.Float);
      break;
    case TValueKind::String:
      out += Quote(v.Text);
      break;
    case TValueKind::Ident:
      out += v.Text;
      break;
    case TValueKind::Reference:
      out += "&" + v.Text;
      break;
    case TValueKind::Event:
      out += "@" + v.Text;
      break;
    case TValueKind::Set: {
      out += "[";
      for (size_t i = 0; i < v.Set.size(); ++i) out += (i ? ", " : "") + v.Set[i];
      out += "]";
      break;
    }
    case TValueKind::Binary: {
      static const char kHex[] = "0123456789ABCDEF";
      out += "<";
      for (size_t i = 0; i < v.Bytes.size(); ++i) {
        // Up to 32 bytes stay on one line; longer data starts a new line before each group of 32,
        // that is 64 digits. The parser skips these breaks as blanks.
        if (i % 32 == 0 && v.Bytes.size() > 32) out += "\n" + indent + "  ";
        out += kHex[v.Bytes[i] >> 4];
        out += kHex[v.Bytes[i] & 15];
      }
      out += ">";
      break;
    }
    case TValueKind::Collection: {
      out += "(\n";
      for (const TFormItem& item : v.Items) {
        out += indent + "  {\n";
        FormatProperties(item.Properties, indent + "    ", out);
        out += indent + "  }\n";
      }
      out += indent + ")";
      break;
    }
  }
}

// Properties come before children whatever their order in the text that was read, because the tree
// keeps them in separate lists. Comments are not in the tree and so are not written.
void FormatObject(const TFormObject& object, const std::string& indent, std::string& out) {
  out += indent + object.Name + " : " + object.ClassName + " {\n";
  FormatProperties(object.Properties, indent + "  ", out);
  for (const TFormObject& child : object.Children) FormatObject(child, indent + "  ", out);
  out += indent + "}\n";
}

// ---- roots known to every reader, for references across forms ----

struct PendingFixup {
  // The form that holds the reference, not the one it points to; UnregisterGlobalRoot uses it to
  // drop the entry.
  TComponent* Root;
  std::string Path;
  std::function<bool(TComponent*)> Assign;
};

// Lock guards both lists. Roots holds plain pointers that are not owned, so a root has to be
// unregistered before it is destroyed: lookups call Name() on each entry until one matches.
struct GlobalState {
  std::mutex Lock;
  std::vector<TComponent*> Roots;
  std::vector<PendingFixup> Pending;
};

// Created on first use, which C++ makes thread-safe, so it does not depend on the order in which
// static objects are initialised.
GlobalState& Global() {
  static GlobalState state;
  return state;
}

// Takes the lock itself and std::mutex is not recursive, so neither this nor ResolveGlobal may be
// called while holding Lock. With equal names the root registered first wins.
TComponent* FindGlobalRoot(const std::string& name) {
  std::lock_guard guard(Global().Lock);
  for (TComponent* root : Global().Roots)
    if (SameName(root->Name(), name)) return root;
  return nullptr;
}

// "Form2.Edit1" looks up the root Form2, then the component Edit1 in it; a path without a dot
// names a root itself. Null when either part is not found.
TComponent* ResolveGlobal(const std::string& path) {
  size_t dot = path.find('.');
  if (dot == std::string::npos) return FindGlobalRoot(path);
  TComponent* root = FindGlobalRoot(path.substr(0, dot));
  return root ? root->FindComponent(path.substr(dot + 1)) : nullptr;
}

}  // namespace

TFormObject ParseFormData(std::string_view text) { return Parser(text).ParseRoot(); }

std::string FormatFormData(const TFormObject& root) {
  std::string out;
  FormatObject(root, "", out);
  return out;
}

void RegisterGlobalRoot(TComponent* root) {
  // Despite its name, this collects the fixups that still have no target or whose Assign refused
  // it; they go back to Pending at the end.
  std::vector<PendingFixup> ready;
  {
    std::lock_guard guard(Global().Lock);
    auto& roots = Global().Roots;
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  // A form loaded now may be what earlier forms were waiting for.
  std::vector<PendingFixup> pending;
  {
    std::lock_guard guard(Global().Lock);
    // Taking the whole list out lets the loop below run without the lock, which ResolveGlobal
    // needs for itself and which should not be held while Assign runs.
    pending.swap(Global().Pending);
  }
  for (PendingFixup& fixup : pending) {
    TComponent* target = ResolveGlobal(fixup.Path);
    if (!target || !fixup.Assign(target)) ready.push_back(std::move(fixup));
  }
  // Appends rather than swaps back, since other fixups may have been queued while the lock was
  // free.
  std::lock_guard guard(Global().Lock);
  for (PendingFixup& fixup : ready) Global().Pending.push_back(std::move(fixup));
}

// Also drops the references this root was still waiting to have filled in, so a form registered
// later does not trigger an Assign on behalf of a root that is gone.
void UnregisterGlobalRoot(TComponent* root) {
  std::lock_guard guard(Global().Lock);
  auto& roots = Global().Roots;
  roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
  auto& pending = Global().Pending;
  pending.erase(
      std::remove_if(pending.begin(), pending.end(), [root](const PendingFixup& f) { return f.Root == root; }),
      pending.end());
}

// ---- handler and property tables ----

const std::any* THandlerTable::Find(const std::string& name) const {
  for (const Entry& e : FEntries)
    if (SameName(e.Name, name)) return &e.Handler;
  return nullptr;
}

// The reverse of Find: each entry compares the event with its own handler through Equals. An empty
// result means that the event matches no registered handler.
std::string THandlerTable::NameOf(const std::any& event) const {
  for (const Entry& e : FEntries)
    if (e.Equals(event)) return e.Name;
  return {};
}

// The class's own properties are searched before the ancestors', so a redeclared property hides
// the inherited one, in agreement with All().
const TPropertyInfo* TPropertyTable::Find(const std::string& name) const {
  for (const TPropertyInfo& p : FProperties)
    if (SameName(p.Name, name)) return &p;
  return FParent ? FParent->Find(name) : nullptr;
}

// Ancestors' properties come first and a redeclared one keeps its position. With A and B in the
// parent and B and C here, the result is A, this class's B, C. The pointers lead into the tables
// and are not owned.
std::vector<const TPropertyInfo*> TPropertyTable::All() const {
  std::vector<const TPropertyInfo*> all = FParent ? FParent->All() : std::vector<const TPropertyInfo*>{};
  for (const TPropertyInfo& p : FProperties) {
    // A property a class declares again (with a default of its own) takes the ancestor's place.
    const auto same =
        std::find_if(all.begin(), all.end(), [&](const TPropertyInfo* q) { return SameName(q->Name, p.Name); });
    if (same != all.end())
      *same = &p;
    else
      all.push_back(&p);
  }
  return all;
}

TPropertyTable& TPropertyTable::Add(TPropertyInfo info) {
  FProperties.push_back(std::move(info));
  return *this;
}

// An empty table without a parent, on which a search simply ends with null.
const TPropertyTable& TPersistent::StaticProperties() {
  static const TPropertyTable table;
  return table;
}

void filer_detail::KindError(TReader& reader, const char* expected) {
  reader.Error(std::string("Invalid property value: ") + expected + " expected");
}

// ---- TReader ----

TReader::TReader(TComponent* root) {
  // Handlers come from the root alone, so an event name anywhere in the form, even on a deeply
  // nested component, is looked up among the root's handlers.
  FRoot = root;
  root->RegisterHandlers(FHandlers);
}

void TReader::Error(const std::string& message) const {
  std::string where = "Line " + std::to_string(FLine);
  if (!FPropPath.empty()) where += ": property " + FPropPath;
  throw EReadError(where + ": " + message);
}

namespace {
// A second form made from the same form data under the same owner is named Name_1, Name_2...
std::string UniqueRootName(const TComponent* root, const std::string& name) {
  const TComponent* owner = root->Owner();
  // The root itself does not count as a clash, as it may already carry the name. Without an owner
  // no name is taken.
  auto taken = [&](const std::string& n) {
    const TComponent* other = owner ? owner->FindComponent(n) : nullptr;
    return other && other != root;
  };
  if (name.empty() || !taken(name)) return name;
  int32_t i = 1;
  while (taken(name + "_" + std::to_string(i))) ++i;
  return name + "_" + std::to_string(i);
}
}  // namespace

// The order matters. The root gets its name first, because ResolveReference compares paths with
// it; references are resolved once all components exist, since one may point to a component
// further down. Registration comes last, so other forms' waiting references are given a fully
// loaded root, and a failed read does not register it.
void TReader::ReadRootComponent(TComponent* root, std::string_view text) {
  TFormObject data = ParseFormData(text);
  TReader reader(root);
  reader.FLine = data.Line;
  // The root may be of a descendant class of the one named in the text, but not of an unrelated
  // one.
  if (!root->InheritsFrom(data.ClassName))
    reader.Error("form data of " + data.ClassName + " cannot be read into a " + root->ClassName());
  root->SetName(UniqueRootName(root, data.Name));
  reader.ReadObject(root, data);
  reader.ResolveFixups();
  // Two separate passes: each component has left the reading state before the first Loaded runs,
  // so a Loaded that looks at other components finds them all read.
  for (TComponent* c : reader.FLoaded) c->EndReading();
  for (TComponent* c : reader.FLoaded) c->Loaded();
  RegisterGlobalRoot(root);
}

void TReader::ReadObject(TComponent* component, const TFormObject& data) {
  component->BeginLoading();
  FLoaded.push_back(component);
  for (const TFormProperty& p : data.Properties) ReadProperty(component, p);
  for (const TFormObject& childData : data.Children) {
    // Moves the error position to the child and clears the path, or an unknown class would be
    // reported under the property read last.
    FLine = childData.Line;
    FPropPath.clear();
    const TPersistentClass* cls = GetClass(childData.ClassName);
    if (!cls || !cls->CreateComponent) Error("Class " + childData.ClassName + " not found");
    // A component of that name and a fitting class that the root already has is filled in rather
    // than created a second time. New ones are owned by the root however deep they nest; only
    // their parent follows the nesting.
    TComponent* child = FRoot->FindComponent(childData.Name);
    if (!child || !child->InheritsFrom(childData.ClassName)) {
      child = cls->CreateComponent(FRoot);
      try {
        // SetName can refuse the name. The child is then deleted and the error raised again with
        // its line in the form data.
        child->SetName(childData.Name);
      } catch (const EComponentError& e) {
        delete child;
        Error(e.Message());
      }
    }
    // The parent is set before the child's own properties are read, so their setters already run
    // with it in place.
    child->SetParentComponent(component);
    ReadObject(child, childData);
  }
}

void TReader::ReadProperty(TPersistent* instance, const TFormProperty& property) {
  FLine = property.Line;
  FPropPath = FPathPrefix + property.Name;
  // Walk a dotted path through nested objects.
  std::string name = property.Name;
  // For "Font.Size" the first turn finds Font, moves instance to the object it holds and leaves
  // "Size" as the name to set. Each step needs a property with an Object accessor.
  for (size_t dot; (dot = name.find('.')) != std::string::npos;) {
    const TPropertyInfo* info = instance->Properties().Find(name.substr(0, dot));
    if (!info || !info->Object) Error("Property " + name.substr(0, dot) + " does not exist");
    instance = info->Object(*instance);
    if (!instance) Error("Property " + name.substr(0, dot) + " holds no object");
    name = name.substr(dot + 1);
  }
  if (const TPropertyInfo* info = instance->Properties().Find(name)) {
    if (property.Value.Kind == TValueKind::Collection) {
      auto* collection = info->Object ? dynamic_cast<TCollection*>(info->Object(*instance)) : nullptr;
      if (!collection) Error("Invalid property value: not a collection");
      ReadCollection(collection, property.Value);
    } else if (info->Set) {
      info->Set(*instance, property.Value, *this);
    } else {
      Error("Property " + name + " cannot be set");
    }
    return;
  }
  // Not published: the class may define it itself.
  FValue = &property.Value;
  FDefinedName = name;
  FDefinedFound = false;
  // The class now calls DefineProperty or DefineBinaryProperty for each value it stores itself.
  // The call whose name equals FDefinedName reads FValue and sets FDefinedFound; the others return
  // at once.
  instance->DefineProperties(this);
  FValue = nullptr;
  if (!FDefinedFound) Error("Property " + name + " does not exist");
}

// Replaces the collection's content instead of adding to it. Item errors get a path such as
// "Columns[0].Width". FPropPath is copied because ReadProperty overwrites it, and the prefix is
// put back afterwards because collections can nest. EndUpdate must match BeginUpdate on the error
// path too.
void TReader::ReadCollection(TCollection* collection, const TFormValue& value) {
  std::string savedPrefix = FPathPrefix;
  std::string path = FPropPath;
  collection->BeginUpdate();
  try {
    collection->Clear();
    for (const TFormItem& itemData : value.Items) {
      TCollectionItem* item = collection->Add();
      FPathPrefix = path + "[" + std::to_string(item->Index()) + "].";
      for (const TFormProperty& p : itemData.Properties) ReadProperty(item, p);
    }
  } catch (...) {
    FPathPrefix = savedPrefix;
    collection->EndUpdate();
    throw;
  }
  FPathPrefix = savedPrefix;
  collection->EndUpdate();
}

void TReader::DefineProperty(const std::string& name, TReaderProc readData, TWriterProc, bool) {
  if (!FValue || FDefinedFound || !SameName(name, FDefinedName)) return;
  FDefinedFound = true;
  if (readData) readData(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool) {
  if (!FValue || FDefinedFound || !SameName(name, FDefinedName)) return;
  FDefinedFound = true;
  if (FValue->Kind != TValueKind::Binary) Error("Invalid property value: binary data expected");
  TMemoryStream stream;
  if (!FValue->Bytes.empty()) stream.WriteBuffer(FValue->Bytes.data(), static_cast<int32_t>(FValue->Bytes.size()));
  // Writing left the position at the end; readData has to start at the first byte.
  stream.SetPosition(0);
  if (!readData) return;
  // Whatever the data's own reader finds wrong in it (a picture that is none, data that ends
  // early) is an error of the form data, at its line.
  try {
    readData(stream);
  } catch (const Exception& e) {
    // An error that already names its line passes through unchanged; adding the position again
    // would give two "Line" prefixes.
    if (dynamic_cast<const EReadError*>(&e) && e.Message().rfind("Line ", 0) == 0) throw;
    Error(e.Message());
  }
}

int64_t TReader::ReadInteger() const {
  if (!FValue || FValue->Kind != TValueKind::Integer) Error("Invalid property value: an integer expected");
  return FValue->Int;
}

std::string TReader::ReadString() const {
  if (!FValue || FValue->Kind != TValueKind::String) Error("Invalid property value: a string expected");
  return FValue->Text;
}

// Whole numbers are accepted too, so a float value may be written as "3" by hand.
double TReader::ReadFloat() const {
  if (FValue && FValue->Kind == TValueKind::Integer) return static_cast<double>(FValue->Int);
  if (!FValue || FValue->Kind != TValueKind::Float) Error("Invalid property value: a number expected");
  return FValue->Float;
}

// Unlike names, these two words must match exactly: "true" is refused.
bool TReader::ReadBoolean() const {
  std::string ident = ReadIdent();
  if (ident == "True") return true;
  if (ident == "False") return false;
  Error("Invalid property value " + ident);
}

std::string TReader::ReadIdent() const {
  if (!FValue || FValue->Kind != TValueKind::Ident) Error("Invalid property value: an identifier expected");
  return FValue->Text;
}

// Line and property path are stored with the reference because it is resolved only after the tree
// is read, when the reader's own position has moved on.
void TReader::AddReference(const std::string& path, std::function<bool(TComponent*)> assign) {
  FFixups.push_back({path, std::move(assign), FLine, FPropPath});
}

const std::any* TReader::FindHandler(const std::string& name) const { return FHandlers.Find(name); }

// A plain name is sought only in this form. In a dotted path the first part names a form: this one
// when it equals the root's name, otherwise one among the registered roots.
TComponent* TReader::ResolveReference(const std::string& path) const {
  if (path.find('.') == std::string::npos) {
    if (SameName(path, FRoot->Name())) return FRoot;
    return FRoot->FindComponent(path);
  }
  size_t dot = path.find('.');
  if (SameName(path.substr(0, dot), FRoot->Name())) return FRoot->FindComponent(path.substr(dot + 1));
  return ResolveGlobal(path);
}

void TReader::ResolveFixups() {
  for (Fixup& fixup : FFixups) {
    FLine = fixup.Line;
    FPropPath = fixup.Property;
    TComponent* target = ResolveReference(fixup.Path);
    if (!target) {
      if (fixup.Path.find('.') == std::string::npos) Error("Component " + fixup.Path + " not found");
      // Another form not loaded yet: resolved when it is.
      std::lock_guard guard(Global().Lock);
      Global().Pending.push_back({FRoot, fixup.Path, std::move(fixup.Assign)});
      continue;
    }
    // Assign returns false when the target is not of the class the property needs.
    if (!fixup.Assign(target)) Error("Invalid property value: " + fixup.Path + " has the wrong class");
  }
  FFixups.clear();
}

// ---- TWriter ----

TWriter::TWriter(TComponent* root) {
  FRoot = root;
  root->RegisterHandlers(FHandlers);
}

std::string TWriter::WriteRootComponent(TComponent* root) {
  TWriter writer(root);
  return FormatFormData(writer.WriteObject(root));
}

TFormObject TWriter::WriteObject(TComponent* component) {
  TFormObject object;
  object.Name = component->Name();
  object.ClassName = component->ClassName();
  // The state is set only around the component's own properties; children set theirs when their
  // turn comes.
  component->FComponentState.Include(csWriting);
  WriteProperties(component, "", object.Properties);
  component->FComponentState.Exclude(csWriting);
  // The root's components nest under their parent component; those without one under the root.
  for (int32_t i = 0; i < FRoot->ComponentCount(); ++i) {
    TComponent* child = FRoot->Components(i);
    TComponent* parent = child->GetParentComponent();
    // Each level scans all of the root's components and picks its own. A button on Panel1 is
    // passed over at the root and written when Panel1 is; a component without a parent goes
    // directly under the root.
    if (child != component && (parent == component || (!parent && component == FRoot)))
      object.Children.push_back(WriteObject(child));
  }
  return object;
}

// Nested objects are flattened into dotted names, so a Font's Size is written as "Font.Size", the
// form ReadProperty walks back. Empty collections are left out, as is a property whose Get returns
// no value.
void TWriter::WriteProperties(TPersistent* instance, const std::string& prefix, std::vector<TFormProperty>& out) {
  for (const TPropertyInfo* info : instance->Properties().All()) {
    if (info->Object) {
      if (info->Stored && !info->Stored(*instance)) continue;
      TPersistent* nested = info->Object(*instance);
      if (auto* collection = dynamic_cast<TCollection*>(nested)) {
        TFormProperty p;
        p.Name = prefix + info->Name;
        p.Value = WriteCollection(collection);
        if (!p.Value.Items.empty()) out.push_back(std::move(p));
      } else if (nested) {
        WriteProperties(nested, prefix + info->Name + ".", out);
      }
    } else if (info->Get) {
      if (auto value = info->Get(*instance, *this)) out.push_back({prefix + info->Name, std::move(*value), 0});
    }
  }
  // DefineProperties takes no output argument, so the target list and prefix travel in members.
  // They are restored afterwards because WriteProperties calls itself for collection items and
  // nested objects.
  auto* savedOut = FOut;
  std::string savedPrefix = FPrefix;
  FOut = &out;
  FPrefix = prefix;
  instance->DefineProperties(this);
  FOut = savedOut;
  FPrefix = savedPrefix;
}

TFormValue TWriter::WriteCollection(TCollection* collection) {
  TFormValue v;
  v.Kind = TValueKind::Collection;
  for (int32_t i = 0; i < collection->Count(); ++i) {
    TFormItem item;
    // The prefix starts empty, as names inside an item are relative to that item.
    WriteProperties(collection->Items(i), "", item.Properties);
    v.Items.push_back(std::move(item));
  }
  return v;
}

// Must give what ResolveReference understands: the plain name within this form, or "Form2.Edit1"
// for a component owned by another one.
std::string TWriter::ReferenceName(TComponent* component) const {
  if (component == FRoot) return FRoot->Name();
  if (component->Owner() == FRoot || !component->Owner()) return component->Name();
  return component->Owner()->Name() + "." + component->Name();
}

void TWriter::DefineProperty(const std::string& name, TReaderProc, TWriterProc writeData, bool hasData) {
  if (!FOut || !hasData || !writeData) return;
  // The WriteXxx methods append entries without a name. Remembering the old size shows which
  // entries are new and need the prefix and name.
  size_t before = FOut->size();
  writeData(*this);
  // The writer procedure wrote exactly one value through WriteXxx: name it.
  for (size_t i = before; i < FOut->size(); ++i) (*FOut)[i].Name = FPrefix + name;
}

void TWriter::DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData) {
  if (!FOut || !hasData || !writeData) return;
  TMemoryStream stream;
  writeData(stream);
  TFormProperty p;
  p.Name = FPrefix + name;
  p.Value.Kind = TValueKind::Binary;
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  p.Value.Bytes.assign(bytes, bytes + stream.Size());
  FOut->push_back(std::move(p));
}

namespace {
// Leaves the name empty for DefineProperty to fill in. The WriteXxx methods push into FOut without
// a check, so they may be called only while it is set, as it is inside a writeData procedure.
TFormProperty Scalar(TValueKind kind) {
  TFormProperty p;
  p.Value.Kind = kind;
  return p;
}
}  // namespace

void TWriter::WriteInteger(int64_t value) {
  TFormProperty p = Scalar(TValueKind::Integer);
  p.Value.Int = value;
  FOut->push_back(std::move(p));
}

void TWriter::WriteString(const std::string& value) {
  TFormProperty p = Scalar(TValueKind::String);
  p.Value.Text = value;
  FOut->push_back(std::move(p));
}

void TWriter::WriteFloat(double value) {
  TFormProperty p = Scalar(TValueKind::Float);
  p.Value.Float = value;
  FOut->push_back(std::move(p));
}

// Must produce exactly the words that TReader::ReadBoolean accepts.
void TWriter::WriteBoolean(bool value) { WriteIdent(value ? "True" : "False"); }

void TWriter::WriteIdent(const std::string& value) {
  TFormProperty p = Scalar(TValueKind::Ident);
  p.Value.Text = value;
  FOut->push_back(std::move(p));
}
