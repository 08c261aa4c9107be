/*
 * Turns a text into measured lines for DrawText and decodes UTF-8 and UTF-16 into characters.
 * LayoutDrawText takes out the '&' marks, cuts the text at line ends, has WrapParagraph break the
 * parts at spaces and MakeLine measure the pieces, then shortens lines that are too wide if the
 * format asks for it. Advances come from TextAdvances, and LineAdvances puts the tab stops on top.
 * Tabs and justification depend on where a line starts and what it holds, so a step that changes a
 * line's characters must measure its advances and width again.
 */
#include "platform/gdi/TextLayout.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/runtime/Unicode.h"

namespace {
constexpr char32_t kEllipsis[] = {U'.', U'.', U'.'};

bool IsBreak(char32_t c) { return c == U' '; }
bool IsLineEnd(char32_t c) { return c == U'\r' || c == U'\n'; }

// Advances with tabs moved to the next stop, counted from the start of the line.
std::vector<int32_t> LineAdvances(const TFontFace& face, const TTextSpacing& spacing, std::span<const char32_t> chars,
                                  bool expandTabs, int32_t tabWidth) {
  std::vector<int32_t> advances = TextAdvances(face, chars, spacing);
  if (!expandTabs || tabWidth <= 0) return advances;
  // Replacing the tabs changes the sum, so the bound is applied afresh here. With stops 40 apart,
  // a tab at 50 gets 40 - 50 % 40 = 30 and ends at 80; a tab already at 80 moves on a full 40.
  TTextReach reach;
  for (size_t i = 0; i < chars.size(); ++i)
    advances[i] = reach.Advance(chars[i] == U'\t' ? tabWidth - reach.At() % tabWidth : advances[i]);
  return advances;
}

struct TMarkedText {
  std::vector<char32_t> Chars;
  std::vector<bool> Prefix;
};

// Removes the '&' marks: "&&" stands for one '&', '&' before another character marks that
// character for underlining, a final '&' shows nothing.
TMarkedText StripPrefixes(std::span<const char32_t> chars, bool process) {
  TMarkedText out;
  for (size_t i = 0; i < chars.size(); ++i) {
    bool marked = false;
    if (process && chars[i] == U'&') {
      // Steps over the mark to the character it stands before. "&File" gives "File" with F marked,
      // "a&&b" gives "a&b" with nothing marked.
      if (++i == chars.size()) break;
      marked = chars[i] != U'&';
    }
    out.Chars.push_back(chars[i]);
    out.Prefix.push_back(marked);
  }
  return out;
}

TTextLine MakeLine(const TFontFace& face, const TTextSpacing& spacing, const TMarkedText& text, size_t from, size_t to,
                   bool expandTabs, int32_t tabWidth) {
  TTextLine line;
  line.Chars.assign(text.Chars.begin() + from, text.Chars.begin() + to);
  // The index counts from the line's start, and a later mark overwrites an earlier one: "&a&b"
  // ends with PrefixIndex 1.
  for (size_t i = from; i < to; ++i)
    if (text.Prefix[i]) line.PrefixIndex = static_cast<int32_t>(i - from);
  line.Advances = LineAdvances(face, spacing, line.Chars, expandTabs, tabWidth);
  line.Width = std::accumulate(line.Advances.begin(), line.Advances.end(), 0);
  return line;
}

// Splits one paragraph into lines no wider than width where spaces allow; a word longer than the
// width stays whole on its own line. The spaces where a line is broken belong to no line.
void WrapParagraph(const TFontFace& face, const TTextSpacing& spacing, const TMarkedText& text, size_t begin,
                   size_t end, int32_t width, bool wrap, bool expandTabs, int32_t tabWidth,
                   std::vector<TTextLine>& lines) {
  if (!wrap) {
    lines.push_back(MakeLine(face, spacing, text, begin, end, expandTabs, tabWidth));
    return;
  }
  size_t start = begin;
  for (bool broke = true; broke;) {
    // Tabs count from the start of each line, so the rest is measured again after a break.
    const std::vector<int32_t> advances =
        LineAdvances(face, spacing, std::span(text.Chars).subspan(start, end - start), expandTabs, tabWidth);
    int32_t x = 0;
    size_t breakAt = 0, resumeAt = 0;
    broke = false;
    for (size_t i = start; i < end && !broke; ++i) {
      const int32_t advance = advances[i - start];
      if (IsBreak(text.Chars[i])) {
        // breakAt is the first space of a run and resumeAt the character after its last: with two
        // spaces between "ab" and "cd" they are 2 and 4. Spaces that open a line give no break, so
        // no empty line is split off before them.
        if (i > start && !IsBreak(text.Chars[i - 1])) breakAt = i;
        resumeAt = i + 1;
      } else if (breakAt > start && x + advance > width) {
        // Only a character other than a space can overflow. At 10 pixels each and a width of 30,
        // "aa bb" breaks at the first b, where 30 + 10 > 30: "aa" becomes a line and "bb" is
        // measured anew.
        lines.push_back(MakeLine(face, spacing, text, start, breakAt, expandTabs, tabWidth));
        start = resumeAt;
        broke = true;
      }
      x += advance;
    }
  }
  // An empty paragraph comes here with start equal to end and still gives one line, without
  // characters.
  lines.push_back(MakeLine(face, spacing, text, start, end, expandTabs, tabWidth));
}

// Shortens a line to fit: the end replaced by "...", or for a path the middle, keeping the last
// part of the path after its last separator as long as possible.
void FitWithEllipsis(const TFontFace& face, const TTextSpacing& spacing, TTextLine& line, int32_t width, bool path,
                     bool expandTabs, int32_t tabWidth) {
  const std::vector<char32_t> chars = line.Chars;
  auto measure = [&](const std::vector<char32_t>& candidate) {
    std::vector<int32_t> a = LineAdvances(face, spacing, candidate, expandTabs, tabWidth);
    return std::accumulate(a.begin(), a.end(), 0);
  };
  auto join = [&](size_t headLength, size_t tailStart) {
    std::vector<char32_t> r(chars.begin(), chars.begin() + headLength);
    r.insert(r.end(), std::begin(kEllipsis), std::end(kEllipsis));
    r.insert(r.end(), chars.begin() + tailStart, chars.end());
    return r;
  };
  // Without a separator there is no tail to keep, and a path is shortened like any other line.
  size_t separator = chars.size();
  if (path) {
    for (size_t i = chars.size(); i-- > 0;)
      if (chars[i] == U'\\' || chars[i] == U'/') {
        separator = i;
        break;
      }
  }
  std::vector<char32_t> result(std::begin(kEllipsis), std::end(kEllipsis));
  size_t keptHead = 0;
  bool found = false;
  // Tries the longest head first. With 10 pixels a character and a width of 100, "C:\dir\file"
  // keeps a head of 2: "C:...\file" is exactly 10 characters.
  for (size_t k = separator + 1; k-- > 0 && !found;) {
    std::vector<char32_t> candidate = join(k, separator);
    if (measure(candidate) <= width) result = candidate, keptHead = k, found = true;
  }
  // Even without a head the whole tail does not fit, so the tail loses characters from its front
  // until it does; if nothing fits, the bare dots stay, however narrow the width.
  for (size_t j = separator; j < chars.size() && !found; ++j) {
    std::vector<char32_t> candidate = join(0, j + 1);
    if (measure(candidate) <= width) result = candidate, found = true;
  }
  // Behind the kept head the characters have moved or gone, so a mark there no longer fits its
  // index.
  if (line.PrefixIndex >= static_cast<int32_t>(keptHead)) line.PrefixIndex = -1;
  line.Chars = result;
  line.Advances = LineAdvances(face, spacing, line.Chars, expandTabs, tabWidth);
  line.Width = std::accumulate(line.Advances.begin(), line.Advances.end(), 0);
}

// Keeps the words up to and including the one that crosses the right edge, then "..."; the
// end of that word may stand beyond the edge, where the rectangle clips it.
void FitWordWithEllipsis(const TFontFace& face, const TTextSpacing& spacing, TTextLine& line, int32_t width,
                         bool expandTabs, int32_t tabWidth) {
  size_t crossing = 0;
  for (int32_t x = 0; crossing < line.Chars.size(); ++crossing) {
    x += line.Advances[crossing];
    if (x > width) break;
  }
  if (crossing == line.Chars.size()) return;
  // At 10 pixels each and a width of 50, "one two three" crosses at the w, index 5; end moves on
  // to the space at 7 and the line becomes "one two...".
  size_t end = crossing;
  while (end < line.Chars.size() && !IsBreak(line.Chars[end])) ++end;
  line.Chars.resize(end);
  line.Chars.insert(line.Chars.end(), std::begin(kEllipsis), std::end(kEllipsis));
  if (line.PrefixIndex >= static_cast<int32_t>(end)) line.PrefixIndex = -1;
  line.Advances = LineAdvances(face, spacing, line.Chars, expandTabs, tabWidth);
  line.Width = std::accumulate(line.Advances.begin(), line.Advances.end(), 0);
}
}  // namespace

namespace {
TDecodedChar DecodeOne(std::string_view s) { return DecodeUtf8(s); }
TDecodedChar DecodeOne(std::u16string_view s) { return DecodeUtf16(s); }

// Calls take(character, units) for each character of s.
template <class TView, class TTake>
void ForEachDecoded(TView s, TTake take) {
  for (size_t i = 0; i < s.size();) {
    const TDecodedChar c = DecodeOne(s.substr(i));
    // An invalid sequence becomes one replacement character but keeps its unit count, so the units
    // add up to the length of s.
    take(c.Valid ? c.Code : kReplacementChar, static_cast<int32_t>(c.Length));
    // The decoder must report at least one unit for any non-empty input, or this loop would not
    // end.
    i += c.Length;
  }
}

template <class TChar>
TTextUnits Decoded(const TChar* text, int32_t count) {
  TTextUnits out;
  if (!text) return out;
  const std::basic_string_view<TChar> s =
      count < 0 ? std::basic_string_view<TChar>(text) : std::basic_string_view<TChar>(text, static_cast<size_t>(count));
  ForEachDecoded(s, [&](char32_t c, int32_t units) {
    out.Chars.push_back(c);
    out.Units.push_back(units);
  });
  return out;
}

template <class TChar>
size_t DecodedInto(const TChar* text, int32_t count, char32_t* chars, int32_t* units) {
  size_t n = 0;
  // A negative count cannot mean "up to the NUL" here, since count is also the size of the
  // caller's buffers.
  if (!text || count <= 0) return n;
  ForEachDecoded(std::basic_string_view<TChar>(text, static_cast<size_t>(count)), [&](char32_t c, int32_t length) {
    chars[n] = c;
    units[n++] = length;
  });
  return n;
}
}  // namespace

TTextUnits DecodeText(const char* text, int32_t count) { return Decoded(text, count); }
TTextUnits DecodeText(const char16_t* text, int32_t count) { return Decoded(text, count); }
size_t DecodeTextInto(const char* text, int32_t count, char32_t* chars, int32_t* units) {
  return DecodedInto(text, count, chars, units);
}
size_t DecodeTextInto(const char16_t* text, int32_t count, char32_t* chars, int32_t* units) {
  return DecodedInto(text, count, chars, units);
}

std::string EncodeUtf8(std::span<const char32_t> chars) {
  std::string out;
  for (char32_t c : chars) AppendUtf8(out, c);
  return out;
}

std::vector<int32_t> TextAdvances(const TFontFace& face, std::span<const char32_t> chars, const TTextSpacing& spacing) {
  std::vector<int32_t> advances(chars.size());
  TextAdvances(face, chars, spacing, advances);
  return advances;
}

int32_t TTextReach::Advance(int64_t wanted) {
  // At 134217700 a wanted 100 is cut to 28, as the bound is 134217728. The largest possible step,
  // from one bound to the other, is 2^28 and fits the 32-bit result.
  const int64_t next = std::clamp(FAt + wanted, -kMaxTextExtent, kMaxTextExtent);
  const int64_t advance = next - FAt;
  FAt = next;
  return static_cast<int32_t>(advance);
}

void TextAdvances(const TFontFace& face, std::span<const char32_t> chars, const TTextSpacing& spacing,
                  std::span<int32_t> out) {
  face.Advances(chars, out);
  int32_t breaks = 0;
  TTextReach reach;
  for (size_t i = 0; i < chars.size() && i < out.size(); ++i) {
    int64_t advance = int64_t{out[i]} + spacing.Extra;
    if (spacing.BreakCount > 0 && IsBreak(chars[i])) {
      advance += spacing.BreakExtra / spacing.BreakCount;
      // BreakExtra 10 over 3 breaks gives 3 each and a remainder of 1, so the first space gets 4
      // and the others 3. Spaces beyond BreakCount get the plain share too.
      if (breaks++ < spacing.BreakExtra % spacing.BreakCount) ++advance;
    }
    out[i] = reach.Advance(advance);
  }
}

TDrawTextLayout LayoutDrawText(const TFontFace& face, const TTextSpacing& spacing, std::span<const char32_t> chars,
                               int32_t width, uint32_t format, int32_t tabWidth) {
  TDrawTextLayout layout;
  layout.LineHeight = face.Metrics().tmHeight + ((format & DT_EXTERNALLEADING) ? face.Metrics().tmExternalLeading : 0);
  const TMarkedText text = StripPrefixes(chars, !(format & DT_NOPREFIX));
  const bool single = format & DT_SINGLELINE;
  const bool wrap = (format & DT_WORDBREAK) && !single;
  const bool expandTabs = format & DT_EXPANDTABS;

  if (single) {
    TMarkedText flat;
    // Line ends vanish without a space in their place: "a\r\nb" becomes "ab". The marks are copied
    // along to keep both vectors in step.
    for (size_t i = 0; i < text.Chars.size(); ++i)
      if (!IsLineEnd(text.Chars[i])) flat.Chars.push_back(text.Chars[i]), flat.Prefix.push_back(text.Prefix[i]);
    if (!flat.Chars.empty())
      WrapParagraph(face, spacing, flat, 0, flat.Chars.size(), width, false, expandTabs, tabWidth, layout.Lines);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= text.Chars.size(); ++i) {
      if (i < text.Chars.size() && !IsLineEnd(text.Chars[i])) continue;
      // A line end closes a line; a text that ends with one has no empty line after it.
      if (i < text.Chars.size() || i > start)
        WrapParagraph(face, spacing, text, start, i, width, wrap, expandTabs, tabWidth, layout.Lines);
      // CR LF and LF CR each make one break.
      if (i + 1 < text.Chars.size() && IsLineEnd(text.Chars[i + 1]) && text.Chars[i + 1] != text.Chars[i]) ++i;
      // In "a\r\nb" the CR at 1 takes the LF with it and the next line starts at 3; "a\n\nb" has
      // two equal ends and so an empty line between.
      start = i + 1;
    }
  }
  const bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  for (TTextLine& line : layout.Lines) {
    if (ellipsis && line.Width > width && !(format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)))
      FitWordWithEllipsis(face, spacing, line, width, expandTabs, tabWidth);
    else if (ellipsis && line.Width > width)
      FitWithEllipsis(face, spacing, line, width, format & DT_PATH_ELLIPSIS, expandTabs, tabWidth);
    // Taken after any shortening, so the layout's width is that of the lines as they will be
    // drawn.
    layout.Width = std::max(layout.Width, line.Width);
  }
  return layout;
}
