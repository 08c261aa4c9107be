#include "platform/runtime/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/runtime/Unicode.h"

namespace {

const char* ConverterName(int32_t codePage) {
  switch (codePage) {
    case CP_UTF8:
      return "UTF-8";
    case 874:
      return "CP874";
    case 932:
      return "CP932";
    case 936:
      return "GBK";
    case 949:
      return "CP949";
    case 950:
      return "BIG5";
    case 1250:
      return "CP1250";
    case 1251:
      return "CP1251";
    case 1252:
      return "CP1252";
    case 1253:
      return "CP1253";
    case 1254:
      return "CP1254";
    case 1255:
      return "CP1255";
    case 1256:
      return "CP1256";
    case 1257:
      return "CP1257";
    case 1258:
      return "CP1258";
    case 1361:
      return "JOHAB";
    case 28592:
      return "ISO-8859-2";
    default:
      return nullptr;
  }
}

bool IsSingleByte(int32_t codePage) {
  return codePage != CP_UTF8 && codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950 &&
         codePage != 1361;
}

// The converters of this thread, opened once each: opening one costs far more than converting a
// run of text, and a page converts a run per word.
class TConverters {
 public:
  TConverters() = default;
  TConverters(const TConverters&) = delete;
  TConverters& operator=(const TConverters&) = delete;
  ~TConverters() {
    for (const TEntry& e : FEntries)
      if (e.Cd != Failed()) iconv_close(e.Cd);
  }
  // A converter in its initial state, or Failed() when the system has none.
  iconv_t Get(const char* to, const char* from) {
    for (const TEntry& e : FEntries) {
      if (std::strcmp(e.To, to) != 0 || std::strcmp(e.From, from) != 0) continue;
      if (e.Cd != Failed()) iconv(e.Cd, nullptr, nullptr, nullptr, nullptr);
      return e.Cd;
    }
    FEntries.push_back({to, from, iconv_open(to, from)});
    return FEntries.back().Cd;
  }
  static iconv_t Failed() { return reinterpret_cast<iconv_t>(-1); }

 private:
  struct TEntry {
    const char* To;
    const char* From;
    iconv_t Cd;
  };
  std::vector<TEntry> FEntries;
};

iconv_t Converter(const char* to, const char* from) {
  thread_local TConverters converters;
  return converters.Get(to, from);
}

// Runs the converter over the input, at most four output bytes to one input byte a round. Where it
// meets a sequence it cannot convert, `bad` appends what stands for it and answers how many bytes
// the sequence takes.
template <typename TBad>
void RunConverter(iconv_t cd, std::string_view input, std::string& out, TBad bad) {
  std::vector<char> buffer(input.size() * 4 + 8);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (r == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
      const size_t skip = std::clamp<size_t>(bad(std::string_view(in, inLeft)), 1, inLeft);
      in += skip;
      inLeft -= skip;
    } else if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      break;
    }
  }
  // The Vietnamese and Hebrew converters hold a letter back until they know whether a mark
  // follows to combine with it: the last one comes out only when asked for.
  char* outPtr = buffer.data();
  size_t outLeft = buffer.size();
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer.data(), buffer.size() - outLeft);
}

}  // namespace

bool CodePageKnown(int32_t codePage) { return ConverterName(codePage) != nullptr; }

namespace {

bool ConvertToUtf8(int32_t codePage, std::string_view bytes, std::string& out) {
  out.clear();
  const char* name = ConverterName(codePage);
  if (!name) return false;
  iconv_t cd = Converter("UTF-8", name);
  if (cd == TConverters::Failed()) return false;
  RunConverter(cd, bytes, out, [&](std::string_view rest) -> size_t {
    AppendUtf8(out, IsSingleByte(codePage) ? char32_t(static_cast<uint8_t>(rest[0])) : kReplacementChar);
    return 1;
  });
  return true;
}

bool ConvertFromUtf8(int32_t codePage, std::string_view text, std::string& out) {
  out.clear();
  const char* name = ConverterName(codePage);
  if (!name) return false;
  iconv_t cd = Converter(name, "UTF-8");
  if (cd == TConverters::Failed()) return false;
  RunConverter(cd, text, out, [&](std::string_view rest) -> size_t {
    const TDecodedChar c = DecodeUtf8(rest);
    out.append(c.Valid && c.Code > 0xFFFF ? 2 : 1, '?');
    return c.Length;
  });
  return true;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// Whether the page's converter writes each of the 128 ASCII characters as that same byte, both
// ways: most pages do, but not all (one Korean page has the won sign at the backslash). Plain
// ASCII text in such a page needs no converter, and a page's text is mostly that. Asked once per
// page and thread.
bool KeepsAscii(int32_t codePage) {
  if (!ConverterName(codePage)) return false;
  thread_local std::vector<std::pair<int32_t, bool>> known;
  for (const auto& [page, keeps] : known)
    if (page == codePage) return keeps;
  std::string ascii(128, '\0'), there, back;
  for (size_t c = 0; c < ascii.size(); ++c) ascii[c] = static_cast<char>(c);
  const bool keeps = ConvertToUtf8(codePage, ascii, there) && there == ascii &&
                     ConvertFromUtf8(codePage, ascii, back) && back == ascii;
  known.emplace_back(codePage, keeps);
  return keeps;
}

}  // namespace

bool CodePageToUtf8(int32_t codePage, std::string_view bytes, std::string& out) {
  if (IsAscii(bytes) && KeepsAscii(codePage)) {
    out.assign(bytes);
    return true;
  }
  return ConvertToUtf8(codePage, bytes, out);
}

bool Utf8ToCodePage(int32_t codePage, std::string_view text, std::string& out) {
  if (IsAscii(text) && KeepsAscii(codePage)) {
    out.assign(text);
    return true;
  }
  return ConvertFromUtf8(codePage, text, out);
}
