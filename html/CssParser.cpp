/*
 * Turns CSS text, pulled one character at a time from a callback, into property assignments. The
 * reader holds one current character and leaves it on the first one a step did not use, so the
 * steps must run in order: selectors first, then the declaration block. A sheet's selectors are
 * normalized to keys, and its declarations are stored in the style list under those keys. A STYLE
 * attribute has no selectors, so its declarations go straight to one property object. Both ways
 * share the declaration reader, which lower-cases values and splits shorthands before it hands
 * name and value to an assign callback.
 */
#include "html/CssParser.h"

#include <algorithm>
#include <vector>

#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "html/HtmlStyles/HtmlStyleValues.h"
#include "html/UrlHelpers.h"
#include "platform/runtime/SysUtils.h"

namespace {

using TAssign = std::function<void(const std::string& name, const std::string& value)>;

// A name's position in this table is its code, so the table and the constants below must change
// together. Declare tests "border" and its four sides as the range 3 .. 7, so these five must stay
// next to each other.
const char* const ShorthandNames[] = {"margin",       "padding",       "border-width", "border", "border-top",
                                      "border-right", "border-bottom", "border-left",  "font",   "background",
                                      "list-style",   "border-color",  "border-style"};
constexpr int32_t ShMargin = 0, ShPadding = 1, ShBorderWidth = 2, ShBorder = 3, ShBorderLeft = 7, ShFont = 8,
                  ShBackground = 9, ShListStyle = 10, ShBorderColor = 11;  // 12: border-style

// Compares exactly, so the name must already be lower-case, as ReadDeclaration makes it. -1 tells
// Declare to pass the property on under its own name.
int32_t ShorthandCode(const std::string& name) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(ShorthandNames)); ++i)
    if (name == ShorthandNames[i]) return i;
  return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return c == '-' || IsDigit(c) || IsLetter(c); }
bool IsSelectorChar(char c) {
  return c == ' ' || c == '#' || c == '*' || c == '-' || c == '.' || IsDigit(c) || c == ':' || c == '>' ||
         IsLetter(c) || c == '_';
}
// Where ReadDeclarations may go on after a declaration. Each of these characters either can start
// a name, which ReadDeclaration then consumes, or ends the block, so its loop cannot stand still
// on one character.
bool IsRestartChar(char c) { return c == 0 || c == '-' || IsDigit(c) || c == '<' || IsLetter(c) || c == '}'; }

// Lower-cases a value but keeps the case of what url() names: file names are case-sensitive.
std::string LowerCaseKeepingUrls(const std::string& s) {
  // "URL(Pic.GIF) RED" becomes "url(Pic.GIF) red": the text up to and including "url(" is lowered,
  // the copy jumps to the ")", and the rest is lowered in the next round.
  std::string out = s;
  std::string lower = LowerCase(s);
  size_t i = 0;
  while (i < out.size()) {
    size_t u = lower.find("url(", i);
    size_t end = u == std::string::npos ? out.size() : u + 4;
    for (size_t k = i; k < end; ++k) out[k] = lower[k];
    if (u == std::string::npos) break;
    // Without a closing bracket the rest of the text counts as the file name and keeps its case.
    size_t close = out.find(')', end);
    i = close == std::string::npos ? out.size() : close;
  }
  return out;
}

// Takes off one pair of quotes if the text starts and ends with the same kind; a quote at one end
// alone stays.
std::string Unquote(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// Cuts a shorthand value into at most maxWords words and drops what follows. For example, "bold
// 12px/14px arial, sans-serif" gives "bold", "12px", "/14px" and "arial,sans-serif".
std::vector<std::string> SplitWords(std::string text, size_t maxWords = 7) {
  text = Trim(text);
  std::string collapsed;
  for (char c : text)
    if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' ')) collapsed += c;
  // A blank after a comma would split a list, so it goes: a font list or "rgb(1, 2, 3)" stays one
  // word.
  for (size_t p; (p = collapsed.find(", ")) != std::string::npos;) collapsed.erase(p + 1, 1);
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < maxWords && i < collapsed.size()) {
    size_t blank = collapsed.find(' ', i);
    size_t quote = collapsed.find_first_of("\"'", i);
    size_t end;
    // A quote that comes before the next blank may hold blanks itself. The word then runs to the
    // first blank after the closing quote, or to the end of the text if the quote is left open.
    if (quote != std::string::npos && (blank == std::string::npos || quote < blank)) {
      size_t close = collapsed.find(collapsed[quote], quote + 1);
      end = close == std::string::npos ? collapsed.size() : collapsed.find(' ', close + 1);
      if (end == std::string::npos) end = collapsed.size();
    } else {
      end = blank == std::string::npos ? collapsed.size() : blank;
    }
    std::string word = collapsed.substr(i, end - i);
    // The search starts at 1, so a word that already begins with a slash stays whole. The second
    // half keeps its slash, by which ExpandFont knows a line height.
    size_t slash = word.find('/', 1);
    if (slash != std::string::npos && slash > 0) {
      words.push_back(word.substr(0, slash));
      if (words.size() < maxWords) words.push_back(word.substr(slash));
    } else {
      words.push_back(word);
    }
    i = end + 1;
  }
  if (words.size() > maxWords) words.resize(maxWords);
  return words;
}

// Cuts url() and rgb() functions out of the text.
std::vector<std::string> ExtractFunctions(std::string& text) {
  // The functions are removed from the caller's text, so that blanks and slashes inside them do
  // not reach SplitWords. The url() ones are taken before the rgb() ones, whatever their order in
  // the text; a function without ")" ends the search and stays in the text.
  std::vector<std::string> functions;
  while (!text.empty() && functions.size() < 7) {
    size_t open = text.find("url(");
    if (open == std::string::npos) open = text.find("rgb(");
    if (open == std::string::npos) break;
    size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    functions.push_back(text.substr(open, close - open + 1));
    text.erase(open, close - open + 1);
  }
  return functions;
}

bool IsColor(const std::string& s) {
  uint32_t c;
  return ColorFromString(s, true, c);
}

bool IsBorderStyleWord(const std::string& s) {
  static const char* const words[] = {"none",   "solid", "dashed", "dotted", "double",
                                      "groove", "inset", "outset", "ridge"};
  return std::find(std::begin(words), std::end(words), s) != std::end(words);
}

// Reads one sheet or one inline style. ParseSheet and ParseInline are the two entry points, and
// both set up the state the private readers rely on.
class TCssReader {
 public:
  TCssReader(TStyleList* styles, TGetCharFunction getChar, std::string basePath)
      : FStyles(styles), FGetChar(std::move(getChar)), FBase(std::move(basePath)) {}

  void ParseSheet(char& ch, bool linked);
  void ParseInline(TProperties& target);

 private:
  char RawRead();
  void NextChar();
  void SkipBlanks() {
    while (FCh == ' ') NextChar();
  }
  void ReadAtRule();
  void ReadRuleSet();
  void ReadSelectors();
  void ReadDeclarations();
  // One "name: value" pair; the value ends at ';', and inside a style sheet also at '}' or '<'.
  void ReadDeclaration(const TAssign& assign, bool inSheet);
  void Declare(const std::string& name, const std::string& raw, const TAssign& assign);
  std::string MakeUrlAbsolute(const std::string& value) const;
  void ExpandSides(int32_t code, const std::string& value, const TAssign& assign);
  void ExpandBorder(const std::string& name, const std::string& value, const TAssign& assign);
  void ExpandFont(const std::string& value, const TAssign& assign);
  void ExpandBackground(const std::string& value, const TAssign& assign);
  void ExpandListStyle(const std::string& value, const TAssign& assign);

  // Null for an inline style; ReadSelectors and ReadDeclarations use it, and ParseInline calls
  // neither.
  TStyleList* FStyles;
  TGetCharFunction FGetChar;
  std::string FBase;
  // The current character, read but not yet used; 0 means the end of the text. The blank it starts
  // with makes the first skipping loop fetch a real one.
  char FCh = ' ';
  // One character put back for RawRead; 0 means there is none.
  char FPushed = 0;
  bool FLinked = true;
  bool FComments = true;
  // The keys of the rule set being read. It may be empty, when none of the selectors was
  // understood; the block is still read, but its declarations go nowhere.
  std::vector<std::string> FSelectors;
};

// Gives the put-back character first, then asks the source. A 0 that was put back counts as
// nothing, so the source must go on returning 0 once it has reached its end.
char TCssReader::RawRead() {
  char c;
  if (FPushed) {
    c = FPushed;
    FPushed = 0;
  } else {
    c = FGetChar();
  }
  return c == '\r' ? ' ' : c;
}

// Moves FCh to the next character outside comments. After a "/" it has to look one character
// further; if that is not "*", the character is put back and the slash stands for itself.
void TCssReader::NextChar() {
  for (;;) {
    FCh = RawRead();
    if (FCh != '/' || !FComments) return;
    char next = RawRead();
    if (next != '*') {
      FPushed = next;
      return;
    }
    // A comment left open ends at a "<" or at the end, which is then read as the next character.
    char last = 0;
    for (;;) {
      char c = RawRead();
      if (c == 0 || c == '<') {
        FCh = c;
        return;
      }
      if (last == '*' && c == '/') break;
      last = c;
    }
  }
}

void TCssReader::ParseSheet(char& ch, bool linked) {
  FLinked = linked;
  // The caller has already taken ch from the source. Putting it back makes it the first character
  // read.
  FPushed = ch == '\r' ? ' ' : ch;
  FCh = ' ';
  auto isStop = [this] { return FCh == 0 || (FCh == '<' && !FLinked); };
  // Passes "<!--".
  while (FCh == ' ' || FCh == '!' || FCh == '-' || FCh == '<' || FCh == '>') NextChar();
  while (!isStop()) {
    // Below, a "<" can be met in a linked sheet alone, because for a STYLE element it ends the
    // loop. There the tag is passed up to the next blank.
    if (FCh == '@') {
      ReadAtRule();
    } else if (FCh == '<') {
      while (FCh != 0 && FCh != ' ') NextChar();
      SkipBlanks();
    } else {
      ReadRuleSet();
    }
    while (FCh == ' ' || FCh == '-' || FCh == '>') NextChar();
  }
  ch = static_cast<char>(FCh >= 'a' && FCh <= 'z' ? FCh - 32 : FCh);
}

void TCssReader::ReadRuleSet() {
  FSelectors.clear();
  ReadSelectors();
  ReadDeclarations();
}

// Passes an at-rule. One that ends in ";" is dropped, and a block is read as ordinary rule sets if
// "screen" occurs in the text before it; other blocks are skipped whole.
void TCssReader::ReadAtRule() {
  std::string text;
  do {
    NextChar();
    text += FCh;
  } while (FCh != 0 && FCh != ';' && FCh != '<' && FCh != '{');
  if (FCh == ';') {
    NextChar();
    return;
  }
  if (FCh != '{') return;
  NextChar();
  if (LowerCase(text).find("screen") != std::string::npos) {
    SkipBlanks();
    // ReadRuleSet consumes the "}" of its own block, so a "}" met here closes the at-rule.
    while (FCh != 0 && FCh != '<' && FCh != '}') {
      ReadRuleSet();
      SkipBlanks();
    }
  } else {
    // The opening bracket is already passed, hence 1. In "@media print { a { color: red } }" the
    // depth goes 1, 2, 1, 0, and the last "}" ends the skipping.
    int32_t depth = 1;
    while (FCh != 0 && !(FCh == '<' && !FLinked)) {
      if (FCh == '{') ++depth;
      if (FCh == '}' && --depth == 0) break;
      NextChar();
    }
  }
  if (FCh == '}') NextChar();
}

// Fills FSelectors with one key for each selector of the comma-separated list that it understands,
// then moves to the "{". In "a, b[x], c" the middle one is left out and the other two still get
// the declarations.
void TCssReader::ReadSelectors() {
  for (;;) {
    if (FCh == ',') NextChar();
    SkipBlanks();
    std::string text;
    int32_t delimiters = 0;
    bool sort = false;
    while (IsSelectorChar(FCh)) {
      // Counts the "#", "." and ":" marks within one blank-separated part. From two marks on, as
      // in "a.x:hover", the same part can be written in several orders, so it must be sorted to
      // give one key.
      if (FCh == ' ') delimiters = 0;
      if (FCh == '#' || FCh == '.' || FCh == ':') {
        if (++delimiters > 1) sort = true;
      }
      text += FCh;
      NextChar();
    }
    // Attribute selectors and sibling combinators are not understood: such a selector matches
    // nothing rather than its first part. So does a universal subject under a combinator.
    bool understood = FCh == ',' || FCh == '{' || FCh == 0 || FCh == '<' || FCh == '}';
    if (!understood) {
      while (FCh != 0 && FCh != '<' && FCh != '{' && FCh != ',' && FCh != '}') NextChar();
    }
    std::string trimmed = Trim(text);
    size_t lastBreak = trimmed.find_last_of(" >");
    // In "div > *" the star is the element to be styled. Blanking it below would leave the style
    // on the div, so the selector is dropped.
    if (lastBreak != std::string::npos && trimmed.substr(lastBreak + 1) == "*") understood = false;
    // Elsewhere a star adds no condition and becomes a blank: "*.note" ends up as ".note", and
    // "div * p" as div and p.
    std::replace(trimmed.begin(), trimmed.end(), '*', ' ');
    if (understood) FSelectors.push_back(NormalizeSelector(Trim(LowerCase(trimmed)), sort, *FStyles));
    if (FCh != ',') break;
  }
  while (FCh != 0 && FCh != '<' && FCh != '{') NextChar();
}

// Reads the block from "{" to its "}" and stores each pair under every key in FSelectors. Without
// a "{" there is no block and nothing is read.
void TCssReader::ReadDeclarations() {
  if (FCh != '{') return;
  NextChar();
  TAssign assign = [this](const std::string& name, const std::string& value) {
    for (const std::string& key : FSelectors) FStyles->SetRuleProperty(key, name, value);
  };
  for (;;) {
    ReadDeclaration(assign, true);
    SkipBlanks();
    if (FCh == ';') NextChar();
    while (!IsRestartChar(FCh)) NextChar();
    // The "<" is left unread, so that ParseSheet sees it and decides whether it ends the sheet.
    if (FCh == 0 || FCh == '<') return;
    if (FCh == '}') {
      NextChar();
      return;
    }
  }
}

// With no ":" or "=" after the name, it returns without assigning anything and leaves FCh where it
// stopped; the caller looks for the next starting point. The terminator of a value is not consumed
// either.
void TCssReader::ReadDeclaration(const TAssign& assign, bool inSheet) {
  SkipBlanks();
  std::string name;
  while (IsNameChar(FCh)) {
    name += FCh;
    NextChar();
  }
  name = Trim(LowerCase(name));
  SkipBlanks();
  if (FCh != ':' && FCh != '=') return;
  NextChar();
  std::string value;
  while (FCh != 0 && FCh != ';' && !(inSheet && (FCh == '<' || FCh == '}'))) {
    value += FCh;
    NextChar();
  }
  Declare(name, value, assign);
}

// Sends a declaration to the expander for its shorthand, or assigns it directly. ExpandFont gets
// the text with its quotes, because SplitWords needs them to keep a family name such as "times new
// roman" in one piece.
void TCssReader::Declare(const std::string& name, const std::string& rawText, const TAssign& assign) {
  std::string raw = LowerCaseKeepingUrls(Trim(rawText));
  std::string value = Unquote(raw);
  int32_t code = ShorthandCode(name);
  if (code >= ShBorder && code <= ShBorderLeft)
    ExpandBorder(name, value, assign);
  else if (code == ShFont)
    ExpandFont(raw, assign);
  else if (code == ShBackground)
    ExpandBackground(value, assign);
  else if (code == ShListStyle)
    ExpandListStyle(value, assign);
  else if (code >= 0)
    ExpandSides(code, value, assign);
  else {
    // Longhands are made absolute here; the background and list-style expanders do it themselves
    // for the parts they assign.
    if (!FBase.empty() && value.find("url(") != std::string::npos) value = MakeUrlAbsolute(value);
    assign(name, value);
  }
}

// Returns the address wrapped in url() again, and nothing else of the value. The callers see to it
// that there is a base.
std::string TCssReader::MakeUrlAbsolute(const std::string& value) const {
  std::string url = ExtractUrl(TPropValue(value));
  if (FBase.find("://") != std::string::npos) {
    if (!IsFullUrl(url)) url = CombineUrl(FBase, url);
  } else {
    url = FileUrlToPath(url);
    // The base is put in front as it stands, with no separator added, so a base path must end in
    // one.
    if (url.empty() || url[0] != '/') url = FBase + url;
  }
  return "url(" + url + ")";
}

// Writes four longhands from one to four values. The rows of the table must stay in the order the
// codes are mapped to below.
void TCssReader::ExpandSides(int32_t code, const std::string& value, const TAssign& assign) {
  if (value.empty()) return;
  static const char* const sides[][4] = {
      {"margin-top", "margin-right", "margin-bottom", "margin-left"},
      {"padding-top", "padding-right", "padding-bottom", "padding-left"},
      {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"},
      {"border-top-color", "border-right-color", "border-bottom-color", "border-left-color"},
      {"border-top-style", "border-right-style", "border-bottom-style", "border-left-style"}};
  int32_t row = code == ShMargin        ? 0
                : code == ShPadding     ? 1
                : code == ShBorderWidth ? 2
                : code == ShBorderColor ? 3
                                        : 4;
  std::vector<std::string> w = SplitWords(value, 4);
  if (w.empty()) return;
  // One value serves all four sides, and further ones replace it: "1px 2px" gives 1, 2, 1, 2 for
  // top, right, bottom, left, and "1px 2px 3px" gives 1, 2, 3, 2.
  std::string top = w[0], right = w[0], bottom = w[0], left = w[0];
  if (w.size() == 2) right = left = w[1];
  if (w.size() == 3) right = left = w[1], bottom = w[2];
  if (w.size() == 4) right = w[1], bottom = w[2], left = w[3];
  const std::string values[] = {top, right, bottom, left};
  for (int k = 0; k < 4; ++k) assign(sides[row][k], values[k]);
}

// Tells the parts of a border by their kind, so their order does not matter: "red 1px solid" for
// border-top sets its colour, width and style. A word that is neither colour nor style is taken as
// the width.
void TCssReader::ExpandBorder(const std::string& name, const std::string& value, const TAssign& assign) {
  std::string rest = value;
  // rgb() is taken out first; split at blanks, "rgb( 1 2 3 )" would fall into pieces.
  for (const std::string& f : ExtractFunctions(rest))
    if (IsColor(f)) assign(name + "-color", f);
  for (const std::string& word : SplitWords(rest)) {
    if (IsColor(word)) {
      assign(name + "-color", word);
    } else if (IsBorderStyleWord(word)) {
      assign(name + "-style", word);
    } else if (name == "border") {
      // For the whole border the width goes out side by side, while colour and style are assigned
      // as border-color and border-style without being split.
      for (const char* side : {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"})
        assign(side, word);
    } else {
      assign(name + "-width", word);
    }
  }
}

// Sorts the words by what they look like, not by position. Words from the table go to the property
// beside them, and other words that don't start with a digit are taken as the family.
void TCssReader::ExpandFont(const std::string& value, const TAssign& assign) {
  static const std::pair<const char*, const char*> fontWords[] = {
      {"italic", "font-style"},   {"oblique", "font-style"}, {"normal", "font-weight"},      {"bolder", "font-weight"},
      {"lighter", "font-weight"}, {"bold", "font-weight"},   {"small-caps", "font-variant"}, {"larger", "font-size"},
      {"smaller", "font-size"},   {"xx-small", "font-size"}, {"x-small", "font-size"},       {"small", "font-size"},
      {"medium", "font-size"},    {"large", "font-size"},    {"x-large", "font-size"},       {"xx-large", "font-size"}};
  for (const std::string& word : SplitWords(value)) {
    if (word.empty()) continue;
    if (word[0] == '/') {
      assign("line-height", word.substr(1));
      continue;
    }
    auto it = std::find_if(std::begin(fontWords), std::end(fontWords), [&](const auto& f) { return word == f.first; });
    if (it != std::end(fontWords)) {
      assign(it->second, word);
    } else if (!IsDigit(word[0])) {
      assign("font-family", word);
    } else {
      int32_t n;
      // "12px" is no whole number and "12" is below 100, so both are sizes; a bare "700" is
      // assigned to nothing.
      if (!TryStrToInt(word, n) || n < 100) assign("font-size", word);
    }
  }
}

// Takes the functions out first and then tells the remaining words by kind. "url(a.gif) no-repeat
// left top" sets the image and the repeat, and leaves "left" and "top" for the position.
void TCssReader::ExpandBackground(const std::string& value, const TAssign& assign) {
  std::string rest = value;
  for (const std::string& f : ExtractFunctions(rest)) {
    if (f.find("rgb(") != std::string::npos)
      assign("background-color", f);
    else if (f.find("url(") != std::string::npos)
      assign("background-image", FBase.empty() ? f : MakeUrlAbsolute(f));
  }
  std::vector<std::string> left;
  for (const std::string& word : SplitWords(rest)) {
    if (IsColor(word)) {
      assign("background-color", word);
    } else if (word == "none") {
      assign("background-image", "none");
      assign("background-color", "transparent");
    } else if (word.find("repeat") != std::string::npos) {
      assign("background-repeat", word);
    } else if (word == "fixed" || word == "scroll") {
      assign("background-attachment", word);
    } else {
      left.push_back(word);
    }
  }
  if (left.empty()) return;
  std::string position;
  // Uses the last two of the words left over, with a blank after each, so the position reads "left
  // top " with a blank at its end.
  for (size_t i = left.size() > 2 ? left.size() - 2 : 0; i < left.size(); ++i) position += left[i] + " ";
  assign("background-position", position);
}

void TCssReader::ExpandListStyle(const std::string& value, const TAssign& assign) {
  for (const std::string& word : SplitWords(value)) {
    if (word.find("url(") != std::string::npos)
      assign("list-style-image", FBase.empty() ? word : MakeUrlAbsolute(word));
    else
      assign("list-style-type", word);
  }
}

// Reads pairs until the text ends. A "<" or "}" does not stop a value here, since no sheet
// surrounds it.
void TCssReader::ParseInline(TProperties& target) {
  TAssign assign = [&target](const std::string& name, const std::string& value) {
    target.AssignPropByName(name, value);
  };
  // Must come before the first NextChar, which would otherwise already swallow a comment.
  FComments = false;
  NextChar();
  for (;;) {
    ReadDeclaration(assign, false);
    SkipBlanks();
    if (FCh == ';') NextChar();
    while (FCh != 0 && FCh != '-' && !IsDigit(FCh) && !IsLetter(FCh)) NextChar();
    if (FCh == 0) return;
  }
}

}  // namespace

void ParseStyleSheet(TStyleList& styles, char& ch, const TGetCharFunction& getChar, bool linked,
                     const std::string& basePath) {
  TCssReader reader(&styles, getChar, basePath);
  reader.ParseSheet(ch, linked);
}

void ParseInlineStyle(const std::string& text, TProperties& target) {
  size_t at = 0;
  // Inline styles know no comments: the text is read as it is.
  TCssReader reader(
      nullptr,
      [&text, &at]() -> char {
        // Goes on returning 0 after the end, as RawRead requires. A zero inside the text becomes a
        // blank, so that it is not taken for the end.
        if (at >= text.size()) return 0;
        char c = text[at++];
        return c == 0 ? ' ' : c;
      },
      "");
  reader.ParseInline(target);
}

// Brings the marks of one selector part into a fixed order: element, classes, pseudo-classes, id.
// "a#top.x:hover" gives "a.x:hover#top". The text must be lower-case, because a capital letter
// would start a new part.
std::string SortSelectorParts(const std::string& s) {
  auto inSet = [](char c) { return c == '-' || IsDigit(c) || c == '_' || (c >= 'a' && c <= 'z'); };
  std::vector<std::string> parts;
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    while (j < s.size() && inSet(s[j])) ++j;
    std::string part = s.substr(i, j - i);
    // The digit in front makes the sort group the parts by kind; it is cut off again when they are
    // joined.
    char prefix = part[0] == '#' ? '3' : part[0] == '.' ? '1' : part[0] == ':' ? '2' : '0';
    parts.push_back(prefix + part);
    i = j;
  }
  std::sort(parts.begin(), parts.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // Works on neighbours, so it needs the sorted list; "a.x.x" becomes "a.x".
  parts.erase(std::unique(parts.begin(), parts.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              parts.end());
  std::string joined;
  for (const std::string& p : parts) joined += p.substr(1);
  return joined;
}

// Builds the key for a selector. One without blanks is its own key; otherwise the parts are turned
// round, so that the element to be styled comes first and its ancestors follow from the nearest
// outwards.
std::string NormalizeSelector(const std::string& selector, bool sort, TStyleList& styles) {
  auto sorted = [sort](const std::string& part) { return sort ? SortSelectorParts(part) : part; };
  std::string s = selector;
  for (size_t p = 0; p < s.size(); ++p) {
    if (s[p] != '>') continue;
    // A combinator with nothing before or after it is removed. At p = 0 the decrement wraps round,
    // and the loop's increment brings p back to 0.
    if (p == 0 || p == s.size() - 1) {
      s.erase(p--, 1);
      continue;
    }
    if (s[p + 1] != ' ') s.insert(p + 1, " ");
    size_t start = p;
    while (start > 0 && s[start - 1] == ' ') --start;
    // Joins the ">" to the part before it, so it travels with the parent: "ul > li" and "ul>li"
    // both become "ul> li".
    s.erase(start, p - start);
    p = start;
  }
  if (s.find(' ') == std::string::npos) return sorted(s);
  std::string key;
  int32_t count = 0;
  // For "div p b" the key grows from "div " to "p div " and, after the loop, to "b p div ", with a
  // count of 2.
  for (size_t blank; (blank = s.find(' ')) != std::string::npos;) {
    ++count;
    key = sorted(s.substr(0, blank)) + " " + key;
    s = Trim(s.substr(blank + 1));
  }
  key = sorted(s) + " " + key;
  size_t first = key.find(' ');
  // The count of ancestor parts and a fresh rule number go in right after the first blank, so a
  // later rule with the same selector gets a key of its own.
  key.insert(first + 1, IntToStr(count) + styles.NextRuleNumber());
  return key;
}
