/*
 * Exchanges pages with one web host over WinInet and reads form values out of them to send back.
 * Connect opens the handles, SetRequest names a page and empties the field lists, the Add methods
 * fill them, and Execute sends and reads. Its result is copied to Response, where the next Add
 * methods look for values, so a form page is executed before its fields are added. The scanners
 * share HtmlElementText, which finds one element or attribute and moves a position behind it. A
 * failed request reports in its response; Connect and Disconnect throw.
 */
#include "reporter/RepWebTools/RepHttpClient.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Unicode.h"
#include "reporter/RepBase64.h"

namespace {

constexpr const char* kCrLf = "\r\n";

// Works byte for byte and keeps the length, so a position found in the lowered copy holds in the
// original text too; the scanners below depend on that. The cast is needed because tolower is
// undefined for negative values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// One to five digits pass, which keeps the std::stoi calls in ParseUrl from overflowing. Five
// digits can still exceed a port ("70000"), so ParseUrl compares with 65535 itself.
bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An empty text fails, so "://host" is not read as having a scheme.
bool SchemeChars(const std::string& text) {
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '+') return false;
  return !text.empty();
}

struct TErrorRow {
  uint32_t Code;
  const char* Text;
};

// A code without a row gives an empty text, and SetHttpError then takes the system's message
// instead.
const TErrorRow kErrorTable[] = {
    {12002, "The request has timed out."},
    {12003, "An extended error was returned from the server."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL scheme could not be recognized, or is not supported."},
    {12007, "The server name could not be resolved."},
    {12013,
     "The request to connect and log on to an FTP server could not be completed because the supplied user name is "
     "incorrect."},
    {12014,
     "The request to connect and log on to an FTP server could not be completed because the supplied password is "
     "incorrect."},
    {12015, "The request to connect to and log on to an FTP server failed."},
    {12016, "The requested operation is invalid."},
    {12020, "The request cannot be made via a proxy."},
    {12028, "The requested item could not be located."},
    {12029, "The attempt to connect to the server failed."},
    {12030, "The connection with the server has been terminated."},
    {12031, "The connection with the server has been reset."},
    {12033, "The request to the proxy was invalid."},
    {12037, "The server's certificate date is bad or has expired."},
    {12038, "The server's certificate name does not match the host name."},
    {12039, "The redirection goes from a non-secure to a secure connection."},
    {12040, "The redirection goes from a secure to a non-secure connection."},
    {12041, "The content is not entirely secure."},
    {12042,
     "The application is posting and attempting to change multiple lines of text on a server that is not secure."},
    {12043, "The application is posting data to a server that is not secure."},
    {12044, "The server is requesting client authentication."},
    {12045, "The function is unfamiliar with the Certificate Authority that generated the server's certificate."},
    {12052, "The redirection changes the scheme of the address."},
    {12055, "The server's certificate has errors."},
    {12111, "The FTP operation was not completed because the session was aborted."},
    {12112, "Passive mode is not available on the server."},
    {12133, "There is no more data."},
    {12150, "The requested header could not be located."},
    {12151, "The server did not return any headers."},
    {12152, "The server response could not be parsed."},
    {12153, "The supplied header is invalid."},
    {12160, "The HTTP request was not redirected."},
    {12161, "The HTTP cookie requires confirmation."},
    {12162, "The HTTP cookie was declined by the server."},
    {12163, "The Internet connection has been lost."},
    {12164, "The Web site or server indicated is unreachable."},
    {12165, "The designated proxy server cannot be reached."},
    {12166, "There was an error in the automatic proxy configuration script."},
    {12167, "The automatic proxy configuration script could not be downloaded."},
    {12168, "The redirection requires user confirmation."},
    {12169, "The SSL certificate is invalid."},
    {12170, "The SSL certificate was revoked."},
    {12171, "The function failed due to a security check."},
};

// Where an element's text ends, tried at one position after the other. In "<input name=a/>" the
// "/>" is therefore met before the ">", and the slash stays out of the text.
const std::vector<std::string> kInputMarkers = {">", "/>"};
const std::vector<std::string> kTextAreaMarkers = {"</textarea>", "/>"};
const std::vector<std::string> kOptionMarkers = {"</option>"};
const std::vector<std::string> kSelectMarkers = {"</select>"};
// Tabs and line breaks need no entry: the pages scanned here have had them turned into blanks by
// ControlCharsToBlanks.
const std::vector<std::string> kAttributeMarkers = {" ", ">", "/>"};

// Calls found(element) for each element of the opener in turn until it returns true; false
// when none did.
template <typename Found>
bool ForEachElement(const std::string& html, const std::string& opener, const std::vector<std::string>& markers,
                    Found found) {
  const std::string lowerHtml = Lower(html), lowerOpener = Lower(opener);
  size_t position = 0;
  // The find makes sure that HtmlElementText will meet an opener and move position on. Without it,
  // a page with no further element would leave position unchanged and the loop would not end.
  while (position < html.size() && lowerHtml.find(lowerOpener, position) != std::string::npos) {
    std::string element;
    HtmlElementText(html, opener, markers, position, element);
    if (!element.empty() && found(element)) return true;
  }
  return false;
}

// Needed where a blank parts the slash from the ">": "name=a / >" does not match "/>" and leaves
// "name=a /".
std::string DropFinalSlash(std::string element) {
  if (!element.empty() && element.back() == '/') element.pop_back();
  return element;
}

// The unquoted value of an attribute of an element, searched from position p on.
std::string AttributeValue(const std::string& element, const std::string& attribute, size_t& p) {
  // p moves behind the value when the attribute is found and stays where it was when not, so a
  // second call with the same p searches what follows the first attribute.
  std::string text;
  HtmlElementText(element, attribute, kAttributeMarkers, p, text);
  return HtmlUnquote(text);
}

}  // namespace

// Nothing is loaded here, so the check at the start of Execute rests on ConnectHandle alone.
bool LoadWinInet() { return true; }
void UnloadWinInet() {}

bool ParseUrl(const std::string& url, std::string& scheme, std::string& user, uint16_t& port, std::string& path,
              std::string& host, std::string& password) {
  scheme.clear();
  user.clear();
  password.clear();
  host.clear();
  path.clear();
  port = 0;
  std::string text = Trim(url);
  size_t sep = text.find("://");
  if (sep != std::string::npos && SchemeChars(text.substr(0, sep))) {
    scheme = text.substr(0, sep);
    text = text.substr(sep + 3);
  }
  size_t slash = text.find('/');
  std::string authority = text.substr(0, slash);
  std::string rest = slash == std::string::npos ? "" : text.substr(slash + 1);
  // The last "@" ends the credentials and the first ":" ends the user, so a password may hold both
  // characters: "bob:a@b:c@host" gives the password "a@b:c". The credentials are cut off before
  // the port is sought, or a colon in them could be taken for the port's.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string info = authority.substr(0, at);
    authority = authority.substr(at + 1);
    size_t colon = info.find(':');
    user = info.substr(0, colon);
    if (colon != std::string::npos) password = info.substr(colon + 1);
  }
  size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    std::string digits = authority.substr(colon + 1);
    // A colon with nothing or with other characters behind it fails, as does a number above 65535.
    if (!AllDigits(digits) || std::stoi(digits) > 65535) return false;
    port = static_cast<uint16_t>(std::stoi(digits));
    authority = authority.substr(0, colon);
  }
  host = authority;
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  // A port written at the very end, after the path, is the connection's port too.
  size_t tail = rest.rfind(':');
  if (port == 0 && tail != std::string::npos && rest.find('/', tail) == std::string::npos &&
      rest.find('?') == std::string::npos && AllDigits(rest.substr(tail + 1))) {
    int value = std::stoi(rest.substr(tail + 1));
    if (value > 65535) return false;
    port = static_cast<uint16_t>(value);
    rest = rest.substr(0, tail);
  }
  path = rest;
  return true;
}

void JoinUrl(std::string& url, const std::string& user, const std::string& password, uint16_t port) {
  if (port != 0) url += ":" + std::to_string(port);
  if (user.empty() && password.empty()) return;
  std::string credentials = user + ":" + password + "@";
  size_t sep = url.find("://");
  if (sep == std::string::npos)
    url = credentials + url;
  else
    url.insert(sep + 3, credentials);
}

// "a/b/show.php?id=1&r=/x" gives the folder "a/b/", the document "show.php" and the query
// "?id=1&r=/x". The folder keeps its final slash and the query its "?", so the parts join without
// separators. query and folder must not be the string passed as path: they are cleared before it
// is read.
void SplitPathQuery(const std::string& path, std::string& folder, std::string& document, std::string& query) {
  query.clear();
  folder.clear();
  document = path;
  size_t q = path.find('?');
  // A "?" at the very start opens no query; the text then stays in the document.
  if (q != std::string::npos && q > 0) {
    query = path.substr(q);
    document = path.substr(0, q);
  }
  // A "/" inside the query (a return address, say) is not a folder: searched before the query
  // only, so that folder + document + query is the path again.
  size_t last = document.rfind('/');
  if (last != std::string::npos) {
    folder = document.substr(0, last + 1);
    document.erase(0, last + 1);
  }
}

std::string UrlEncode(const std::string& text) {
  return PercentEncode(text, [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The entry is split at its first "=", so the value may hold more of them. An index out of range
// and an entry without "=" both give an empty text.
std::string StringsValueAt(const TStrings& list, int32_t index) {
  if (index < 0 || index >= list.Count()) return {};
  std::string entry = list.Strings(index);
  size_t eq = entry.find('=');
  return eq == std::string::npos ? "" : entry.substr(eq + 1);
}

std::string MultipartBoundary() {
  return "---------------------------" + IntToHex(Random(65535), 4) + IntToHex(Random(65535), 4) +
         IntToHex(Random(65535), 4);
}

// Binary mode keeps the bytes as they are; text mode on Windows would turn CR LF into LF. A file
// that cannot be opened reads as empty.
std::string ReadFileToString(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool FileExistsCheck(const std::string& file) { return !file.empty() && FileExists(file); }

// Entries are "name=value" for fields and "name=path" for files. Each becomes a part opened by
// "--" and the boundary, fields first; the boundary with "--" on both sides closes the body, also
// when both lists are empty.
std::string BuildMultipartBody(const TStrings& files, const TStrings& fields, const std::string& boundary) {
  std::string body;
  for (int32_t i = 0; i < fields.Count(); ++i) {
    std::string entry = fields.Strings(i);
    size_t eq = entry.find('=');
    body += "--" + boundary + kCrLf + "Content-Disposition: form-data; name=\"" + entry.substr(0, eq) + "\";" + kCrLf +
            kCrLf + (eq == std::string::npos ? "" : entry.substr(eq + 1)) + kCrLf;
  }
  for (int32_t i = 0; i < files.Count(); ++i) {
    std::string entry = files.Strings(i);
    size_t eq = entry.find('=');
    std::string name = entry.substr(0, eq);
    std::string path = eq == std::string::npos ? "" : entry.substr(eq + 1);
    // A file that is not there still gets its part, with an empty file name and no content, so the
    // request goes out all the same.
    bool exists = FileExistsCheck(path);
    body += "--" + boundary + kCrLf + "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
            (exists ? ExtractFileName(path) : "") + "\";" + kCrLf + "Content-Type: application/octet-stream" + kCrLf +
            kCrLf + (exists ? ReadFileToString(path) : "") + kCrLf;
  }
  return body + "--" + boundary + "--" + kCrLf;
}

// Replaces one byte by one blank, so no position moves; HtmlTextAreaFormValue counts on that. The
// cast keeps bytes from 128 up, which are negative where char is signed, from being taken for
// control characters.
void ControlCharsToBlanks(std::string& text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
}

std::string WinInetTableText(uint32_t code) {
  for (const auto& row : kErrorTable)
    if (row.Code == code) return row.Text;
  return {};
}

// What the server itself said comes first, and the table's text for the code is used when that is
// blank.
std::string WinInetErrorText(uint32_t code) {
  DWORD error = 0;
  std::string response;
  InternetGetLastResponseInfo(error, response);
  response = Trim(response);
  return response.empty() ? WinInetTableText(code) : response;
}

// A null source throws before any field is changed.
void THTTPResponse::Assign(const THTTPResponse* source) {
  if (!source) throw EAssertionFailed("Cannot assign a THTTPResponse class to a NIL value.");
  StatusCode = source->StatusCode;
  StatusText = source->StatusText;
  RawHeaders = source->RawHeaders;
  Content = source->Content;
  RawContent = source->RawContent;
  PageName = source->PageName;
  ErrorCode = source->ErrorCode;
  ErrorText = source->ErrorText;
}

void THTTPResponse::Clear() {
  StatusCode = ErrorCode = 0;
  StatusText.clear();
  RawHeaders.clear();
  Content.clear();
  RawContent.clear();
  PageName.clear();
  ErrorText.clear();
}

// Hands the failure flag back, so that a call and its error handling fit in one condition:
// SetHttpError(!call, response). When nothing failed, the response is left untouched.
bool SetHttpError(bool failed, THTTPResponse& response) {
  if (!failed) return false;
  // The code is read before the texts are fetched, since a further call could replace the last
  // error.
  response.ErrorCode = static_cast<int32_t>(InternetGetLastError());
  response.ErrorText = WinInetErrorText(static_cast<uint32_t>(response.ErrorCode));
  if (response.ErrorText.empty()) response.ErrorText = InternetErrorMessage(static_cast<DWORD>(response.ErrorCode));
  return true;
}

bool HttpQueryText(HINTERNET request, uint32_t level, std::string& text) {
  if (!HttpQueryInfo(request, level, text)) return false;
  // A Refresh header holds a delay before its target: "5; url=next.php" gives "next.php". Without
  // "url=" the text is empty though the result is true, so RedirectLocation tests for an empty
  // text as well.
  if (level == HTTP_QUERY_REFRESH) {
    size_t at = Lower(text).find("url=");
    text = at == std::string::npos ? "" : Trim(text.substr(at + 4));
  }
  return true;
}

// ---- Form scanning ----

void DecodeNumericEntities(std::string& text) {
  static const std::pair<const char*, const char*> named[] = {{"&amp;", "&"}, {"&quot;", "\""}, {"&lt;", "<"},
                                                              {"&gt;", ">"},  {"&nbsp;", " "},  {"&apos;", "'"}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  // One pass from left to right: what has been written to out is not read again, so "&amp;lt;"
  // becomes "&lt;" and not "<".
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool done = false;
    for (const auto& [entity, character] : named) {
      size_t n = std::char_traits<char>::length(entity);
      if (text.compare(i, n, entity) == 0) {
        out += character;
        i += n;
        done = true;
        break;
      }
    }
    if (done) continue;
    if (i + 1 < text.size() && text[i + 1] == '#') {
      // For "&#65;" at i = 0, end is 4 and digits is "65", which appends "A". At most seven digits
      // are taken, enough for the highest code point, 1114111, and too few to make std::stoul
      // overflow.
      size_t end = text.find(';', i + 2);
      std::string digits = end == std::string::npos ? "" : text.substr(i + 2, end - i - 2);
      bool number = !digits.empty() && digits.size() <= 7;
      for (char c : digits) number = number && c >= '0' && c <= '9';
      if (number) {
        uint32_t code = static_cast<uint32_t>(std::stoul(digits));
        // Zero, surrogates and codes above the Unicode range are no characters; such an entity
        // stays in the text as written.
        if (code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
          AppendUtf8(out, static_cast<char32_t>(code));
          i = end + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  text = std::move(out);
}

// Reads a tag character by character: a ">" ends the tag only outside its quoted attribute values.
struct TTagQuotes {
  // At most one of the two is true: a quote of one kind is an ordinary character while the other
  // kind is open, as the apostrophe in title="it's".
  bool Double = false, Single = false;
  bool Open() const { return Double || Single; }
  // Takes the next character of the tag; true when it is the ">" that ends the tag.
  bool Ends(char c) {
    if (c == '"' && !Single)
      Double = !Double;
    else if (c == '\'' && !Double)
      Single = !Single;
    else
      return c == '>' && !Open();
    return false;
  }
};

// Compares without regard to case; the size check keeps a marker from matching where the text has
// too few characters left.
bool StartsWithAnyMarker(const std::string& text, size_t position, const std::vector<std::string>& markers) {
  for (const auto& m : markers)
    if (position + m.size() <= text.size() && SameText(text.substr(position, m.size()), m)) return true;
  return false;
}

// Gives what stands between the next opener and the first marker behind it, trimmed, without
// blanks around "=" and with its entities decoded. When the opener is missing, text is empty and
// position unchanged. When no marker follows, the text runs to the end of html and position
// becomes its size plus one, so callers test it before a substr.
void HtmlElementText(const std::string& html, const std::string& opener, const std::vector<std::string>& markers,
                     size_t& position, std::string& text) {
  text.clear();
  std::string lowerHtml = Lower(html);
  size_t found = position <= html.size() ? lowerHtml.find(Lower(opener), position) : std::string::npos;
  if (found == std::string::npos) return;
  size_t start = found + opener.size();
  // The openers end inside a tag, so the scan begins there. Quotes count only within tags; an
  // apostrophe in the page's text, as in "don't", must not hide the markers behind it.
  bool inTag = true;
  TTagQuotes quotes;
  size_t i = start;
  for (; i < html.size(); ++i) {
    if ((!quotes.Open() || !inTag) && StartsWithAnyMarker(html, i, markers)) break;
    char c = html[i];
    if (inTag) {
      if (quotes.Ends(c)) inTag = false;
    } else if (c == '<') {
      inTag = true;
    }
  }
  // One character past the start of the marker, not past its end. That is enough to move on, and
  // HtmlTextAreaFormValue takes the 1 off again to find the closing tag.
  position = i + 1;
  std::string result = Trim(html.substr(start, i - start));
  // No blanks around "=".
  std::string compact;
  // Turns "name = x" into "name=x", so that the attribute searches for "name=" and "value=" match.
  // A blank is dropped when the next character that is not a blank is "=", or when "=" was the
  // last one kept.
  for (size_t k = 0; k < result.size(); ++k) {
    if (result[k] == ' ') {
      size_t next = result.find_first_not_of(' ', k);
      if (next != std::string::npos && result[next] == '=') continue;
      if (!compact.empty() && compact.back() == '=') continue;
    }
    compact += result[k];
  }
  DecodeNumericEntities(compact);
  text = compact;
}

// Takes off one quote at either end, each tested by itself, so a value with a quote on one side
// alone loses it too. The second test for empty covers a text that was a single quote.
std::string HtmlUnquote(const std::string& text) {
  std::string out = text;
  if (!out.empty() && (out.front() == '"' || out.front() == '\'')) out.erase(0, 1);
  if (!out.empty() && (out.back() == '"' || out.back() == '\'')) out.pop_back();
  return out;
}

// Finds the first input of that name with a value that is not empty; one with an empty value is
// passed over and the search goes on. html needs blanks as separators, as Content has them,
// because the opener ends in a blank.
bool HtmlInputValue(const std::string& html, const std::string& name, std::string& value) {
  value.clear();
  return ForEachElement(html, "<input ", kInputMarkers, [&](const std::string& text) {
    std::string element = DropFinalSlash(text);
    size_t p = 0;
    std::string n = AttributeValue(element, "name=", p);
    // Searched from behind the name, since p has moved on.
    std::string v = AttributeValue(element, "value=", p);
    if (!SameText(n, name) || v.empty()) return false;
    value = v;
    return true;
  });
}

// Works on the cleaned element text, so line breaks come out the way the page passed in has them
// after trimming; HtmlTextAreaFormValue is the one that gives the text as a form would send it.
bool HtmlTextAreaValue(const std::string& html, const std::string& name, std::string& value) {
  value.clear();
  bool found = false;
  ForEachElement(html, "<textarea ", kTextAreaMarkers, [&](const std::string& text) {
    std::string element = DropFinalSlash(text);
    size_t p = 0;
    if (!SameText(AttributeValue(element, "name=", p), name)) return false;
    size_t gt = element.find('>');
    found = gt != std::string::npos;
    if (found) value = Trim(element.substr(gt + 1));
    return true;  // the search ends at the named area, with or without its text
  });
  return found;
}

// Takes the raw page, because the control characters in it are the line breaks of the text. In
// "<textarea name=a>", CR LF, "Hi</textarea>" the tag ends at 16 and the closing tag starts at 21;
// the four characters between them lose their CR LF and give "Hi".
bool HtmlTextAreaFormValue(const std::string& page, const std::string& name, std::string& value) {
  value.clear();
  // The areas are found in the page as every other field is, with control characters as blanks;
  // that changes no position, so the text is then cut from the page itself.
  std::string html = page;
  ControlCharsToBlanks(html);
  const std::string opener = "<textarea ";
  const std::string lowerHtml = Lower(html);
  size_t position = 0;
  while (position < html.size()) {
    // The start of the opener is kept because HtmlElementText reports only where the element ends.
    // Both search the same text from the same position, so they meet the same area.
    const size_t found = lowerHtml.find(opener, position);
    if (found == std::string::npos) return false;
    std::string element;
    HtmlElementText(html, opener, kTextAreaMarkers, position, element);
    if (element.empty()) continue;
    size_t p = 0;
    if (!SameText(AttributeValue(DropFinalSlash(element), "name=", p), name)) continue;
    const size_t stop = position - 1;  // the closing tag, or the end of the page
    size_t tagEnd = std::string::npos;
    TTagQuotes quotes;
    // Looks for the end of the opening tag again in the uncleaned text, where positions still
    // agree with page; a ">" in a quoted attribute does not count. An area closed by "/>" has no
    // such end and gives false.
    for (size_t i = found + opener.size(); i < stop && tagEnd == std::string::npos; ++i)
      if (quotes.Ends(html[i])) tagEnd = i;
    if (tagEnd == std::string::npos) return false;  // the search ends at the named area
    std::string text = page.substr(tagEnd + 1, stop - tagEnd - 1);
    // A form leaves out the line break that follows the tag: it is the page's layout.
    if (text.rfind("\r\n", 0) == 0)
      text.erase(0, 2);
    else if (!text.empty() && (text[0] == '\n' || text[0] == '\r'))
      text.erase(0, 1);
    DecodeNumericEntities(text);
    value = std::move(text);
    return true;
  }
  return false;
}

// The value stays empty when no option shows the text. Options are found by "<option " with its
// blank, so one without attributes is not considered.
void HtmlOptionValueByText(const std::string& selectBody, const std::string& shown, std::string& value) {
  value.clear();
  ForEachElement(selectBody, "<option ", kOptionMarkers, [&](const std::string& option) {
    size_t p = 0;
    std::string v = AttributeValue(option, "value=", p);
    // p can lie one past the end, where substr would throw. The value's end marker is already
    // behind p, so the rest of "value=1>Low" is "Low", while "value=1 selected>Low" leaves
    // "selected>Low", which is cut at its ">" below.
    std::string rest = p < option.size() ? option.substr(p) : "";
    // Entities left over up to the next blank are dropped.
    for (size_t amp = rest.find('&'); amp != std::string::npos; amp = rest.find('&', amp)) {
      // "R&D team" is compared as "R team".
      size_t blank = rest.find(' ', amp);
      rest.erase(amp, blank == std::string::npos ? std::string::npos : blank - amp);
    }
    size_t gt = rest.find('>');
    rest = Trim(gt == std::string::npos ? rest : rest.substr(gt + 1));
    if (!SameText(rest, shown)) return false;
    value = v;
    return true;
  });
}

namespace {

// Calls found(text after its name) for the select element named selectName.
template <typename Found>
bool ForNamedSelect(const std::string& html, const std::string& selectName, Found found) {
  // Passes on what follows the name attribute, options included. The result tells that the select
  // exists, not that found got anything out of it.
  return ForEachElement(html, "<select ", kSelectMarkers, [&](const std::string& element) {
    size_t p = 0;
    if (!SameText(AttributeValue(element, "name=", p), selectName)) return false;
    found(p < element.size() ? element.substr(p) : "");
    return true;
  });
}

}  // namespace

// True as soon as the select is there; value is empty when none of its options shows the text.
bool HtmlSelectValueByText(const std::string& html, const std::string& selectName, const std::string& shown,
                           std::string& value) {
  value.clear();
  return ForNamedSelect(html, selectName, [&](const std::string& body) { HtmlOptionValueByText(body, shown, value); });
}

bool HtmlOptionIsSelected(const std::string& option) { return Lower(option).find("selected") != std::string::npos; }

// Takes the first option marked as selected; without one the value stays empty, even though a
// browser would show the first option.
void HtmlSelectedOption(const std::string& selectBody, std::string& value) {
  value.clear();
  ForEachElement(selectBody, "<option ", kOptionMarkers, [&](const std::string& option) {
    if (!HtmlOptionIsSelected(option)) return false;
    size_t p = 0;
    value = AttributeValue(option, "value=", p);
    return true;
  });
}

bool HtmlSelectValue(const std::string& html, const std::string& selectName, std::string& value) {
  value.clear();
  return ForNamedSelect(html, selectName, [&](const std::string& body) { HtmlSelectedOption(body, value); });
}

// For "Bug #42 saved" with the marker "bug #" and occurrence 1, a becomes 5 and the text is "42".
// The result is cut from the lowered copy, so it comes back in lower case. Too few occurrences or
// an empty marker give an empty text.
void HtmlTextAfterMarker(const std::string& html, const std::string& marker, int32_t occurrence, std::string& text) {
  text.clear();
  std::string lowerHtml = Lower(html), lowerMarker = Lower(marker);
  if (lowerMarker.empty()) return;
  size_t a = 0;
  bool found = true;
  for (int32_t i = 0; i < occurrence && found; ++i) {
    size_t at = lowerHtml.find(lowerMarker, a);
    found = at != std::string::npos;
    if (found) a = at + lowerMarker.size();
  }
  if (!found) return;
  // The text ends at a blank, a quote, an "&", an angle bracket or a backslash, or else at the end
  // of the page.
  size_t end = lowerHtml.find_first_of(" \"&'<>\\", a);
  text = lowerHtml.substr(a, end == std::string::npos ? std::string::npos : end - a);
}

std::string CountText(int32_t number) { return std::to_string(number); }

// ---- Connection ----

THTTPConnectionBase::THTTPConnectionBase(const std::string& url, const std::string& proxyUrl)
    : Response(std::make_unique<THTTPResponse>()),
      Files(std::make_unique<TStringList>()),
      Fields(std::make_unique<TStringList>()) {
  std::string scheme;
  ParseUrl(url, scheme, UserName, Port, PathPrefix, Host, Password);
  // The prefix is joined directly with the page name in SetRequest, so it must lose its query and
  // end in "/": "bugs?x=1" becomes "bugs/", and an empty path becomes "/".
  size_t query = PathPrefix.find('?');
  if (query != std::string::npos) PathPrefix.erase(query);
  if (PathPrefix.empty() || PathPrefix.back() != '/') PathPrefix += "/";
  UseHttps = SameText(scheme, "https") ? 1 : 0;
  // UseHttps has to be set before this, since the default port depends on it.
  if (Port == 0) Port = UseHttps ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  // An address that begins with ":" is a port without a server and counts as no proxy.
  if (!proxyUrl.empty() && proxyUrl[0] != ':') {
    std::string proxyScheme, proxyPath;
    ParseUrl(proxyUrl, proxyScheme, Proxy.UserName, Proxy.Port, proxyPath, Proxy.Server, Proxy.Password);
    if (Proxy.Port == 0) Proxy.Port = 8080;
    // Proxy credentials joined to an empty address ("user:pw@:8080") name no proxy server.
    ProxyEnabled = Proxy.Server.empty() ? 0 : 1;
  }
}

// The progress of the disconnection belongs to the descendant, which is gone by now: the
// handles are closed without it.
THTTPConnectionBase::~THTTPConnectionBase() {
  // The connection was opened from the session handle, so it is closed first.
  if (ConnectHandle) InternetCloseHandle(ConnectHandle);
  if (InternetHandle) InternetCloseHandle(InternetHandle);
}

// Overwrites both handles without closing them, so an open connection needs Disconnect before it
// is connected again. When it throws, a session handle that was already opened stays in
// InternetHandle for Disconnect or the destructor to close.
bool THTTPConnectionBase::Connect() {
  Progress(0, 0);
  if (ProxyEnabled)
    InternetHandle = InternetOpen("ZuroriZod", INTERNET_OPEN_TYPE_PROXY,
                                  Proxy.Server + ":" + std::to_string(Proxy.Port), "<local>", 0);
  else
    InternetHandle = InternetOpen("ZuroriZod", INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
  if (InternetHandle)
    ConnectHandle = InternetConnect(InternetHandle, Host, Port, UserName, Password, INTERNET_SERVICE_HTTP,
                                    INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION, 0);
  if (!InternetHandle || !ConnectHandle)
    throw Exception(Format("Cannot create an HTTP connection with the host: %s", {Host}));
  Progress(1, 0);
  return true;
}

bool THTTPConnectionBase::Disconnect() {
  // With nothing open it returns at once and reports no progress, so a repeated call does no harm.
  if (!InternetHandle && !ConnectHandle) return true;
  Progress(8, 0);
  bool ok = (!ConnectHandle || InternetCloseHandle(ConnectHandle)) &&
            (!InternetHandle || InternetCloseHandle(InternetHandle));
  // Emptied before the throw, so that the destructor does not close the same handles a second
  // time.
  ConnectHandle = InternetHandle = nullptr;
  if (!ok) throw Exception(Format("Cannot close the HTTP connection with the host: %s", {Host}));
  Progress(9, 0);
  return true;
}

// Starts a new request, so it has to come before the Add methods: what they added earlier is gone.
// Response is kept, which lets them still read the page received last.
void THTTPConnectionBase::SetRequest(const std::string& page, uint8_t method) {
  RequestPath = PathPrefix + page;
  Verb = method;
  Fields->Clear();
  Files->Clear();
}

// Stored as one "name=value" entry that is split at its first "=" later, so the value may hold "="
// but the name may not.
void THTTPConnectionBase::AddField(const std::string& name, const std::string& value) {
  Fields->Add(name + "=" + value);
}

namespace {

struct TRequestCloser {
  HINTERNET Handle = nullptr;
  // Closes the request on every way out of Execute, and at the end of each round of its
  // redirection loop.
  ~TRequestCloser() {
    if (Handle) InternetCloseHandle(Handle);
  }
};

// What a request sends: its verb, an extra header and its body. Method 0 puts the fields into
// the query, 1 posts them as a form, 2 posts the fields and files as multipart data.
struct TRequestParts {
  std::string Verb = "GET", Header, Body;
};

// query is extended in place: with "?id=7" from the page and a field v=2 it becomes "?id=7&v=2",
// and an empty one starts with "?". Files are sent by the multipart method alone.
TRequestParts ComposeRequest(uint8_t method, const TStrings& fields, const TStrings& files, std::string& query) {
  TRequestParts parts;
  if (method == 0) {
    for (int32_t i = 0; i < fields.Count(); ++i) {
      std::string entry = fields.Strings(i);
      size_t eq = entry.find('=');
      query += (query.empty() ? "?" : "&") + UrlEncode(entry.substr(0, eq)) + "=" +
               UrlEncode(eq == std::string::npos ? "" : entry.substr(eq + 1));
    }
  } else if (method == 1) {
    parts.Verb = "POST";
    parts.Header = "Content-Type: application/x-www-form-urlencoded";
    for (int32_t i = 0; i < fields.Count(); ++i) {
      std::string entry = fields.Strings(i);
      size_t eq = entry.find('=');
      parts.Body +=
          (i ? "&" : "") + entry.substr(0, eq) + "=" + UrlEncode(eq == std::string::npos ? "" : entry.substr(eq + 1));
    }
  } else {
    parts.Verb = "POST";
    // Drawn once and used for both header and body, since the server finds the parts by the
    // boundary the header names.
    std::string boundary = MultipartBoundary();
    parts.Header = "Content-Type: multipart/form-data; boundary=" + boundary;
    parts.Body = BuildMultipartBody(files, fields, boundary);
  }
  return parts;
}

// Writes the body in blocks of 4 KB; the progress runs up to 50 as it goes.
bool WriteRequestBody(HINTERNET request, const std::string& body, THTTPResponse& response,
                      const std::function<void(int32_t)>& progress) {
  for (size_t offset = 0; offset < body.size(); offset += 4096) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(4096, body.size() - offset));
    // A block written only in part counts as a failure, too; the rest of it is not sent again. An
    // empty body skips the loop and succeeds.
    if (!InternetWriteFile(request, body.data() + offset, piece, written) || written != piece) {
      SetHttpError(true, response);
      progress(50);
      return false;
    }
    // The share of the body sent so far, held at 50: a body of 16384 bytes reports 25, 50, 50 and
    // 50. The other half of the scale belongs to ReadResponse.
    progress(std::min<int32_t>(50, static_cast<int32_t>(std::lround(double(offset + 4096) / body.size() * 100))));
  }
  return true;
}

// The status, the headers and the page, at most kMaxContent bytes; the progress runs from 50 to
// 100 by the announced length.
bool ReadResponse(HINTERNET request, THTTPResponse& response, const std::function<void(int32_t)>& progress) {
  std::string text;
  if (HttpQueryText(request, HTTP_QUERY_STATUS_CODE, text)) response.StatusCode = StrToIntDef(text, 0);
  HttpQueryText(request, HTTP_QUERY_STATUS_TEXT, response.StatusText);
  HttpQueryText(request, HTTP_QUERY_RAW_HEADERS_CRLF, response.RawHeaders);
  int32_t expected = HttpQueryText(request, HTTP_QUERY_CONTENT_LENGTH, text) ? StrToIntDef(text, 1) : 1;
  // Keeps the division below from dividing by zero. With 8192 bytes announced and 4096 read, the
  // progress is 4096 / 8192 * 50 + 50 = 75.
  if (expected <= 0) expected = 1;
  char block[4096];
  for (;;) {
    DWORD got = 0;
    if (SetHttpError(!InternetReadFile(request, block, sizeof block, got), response)) return false;
    // A successful read of no bytes marks the end of the page.
    if (got == 0) return true;
    // Tested before the block is appended, so Content does not grow past the limit, whatever
    // length the server announced.
    if (response.Content.size() + got > THTTPConnectionBase::kMaxContent) {
      response.ErrorCode = ERROR_HTTP_INVALID_SERVER_RESPONSE;
      response.ErrorText = "The page is larger than " + std::to_string(THTTPConnectionBase::kMaxContent >> 20) + " MB.";
      return false;
    }
    response.Content.append(block, got);
    progress(static_cast<int32_t>(std::lround(double(response.Content.size()) / expected * 50 + 50)));
  }
}

// Where a redirection leads: a 301, 302 or 303 by its Location, a page of 200 by its Refresh
// (which then counts as 302). False when the response does not redirect.
bool RedirectLocation(HINTERNET request, THTTPResponse& response, std::string& location) {
  if (response.StatusCode == 301 || response.StatusCode == 302 || response.StatusCode == 303)
    return HttpQueryText(request, HTTP_QUERY_LOCATION, location);
  if (response.StatusCode == 200 && HttpQueryText(request, HTTP_QUERY_REFRESH, location) && !location.empty()) {
    // Execute asks again on 302, so this makes it treat the Refresh like a redirection.
    response.StatusCode = 302;
    return true;
  }
  return false;
}

// An absolute target names its server: only the connection's own is followed, and the target
// becomes its path there. False, with the response's error set, for another server.
bool LocalRedirectPath(std::string& location, const std::string& host, uint16_t port, bool https,
                       THTTPResponse& response) {
  size_t sep = location.find("://");
  // A target without a server is relative to the connection's own and passes unchanged.
  if (sep == std::string::npos) return true;
  std::string scheme, user, path, targetHost, password;
  uint16_t targetPort = 0;
  ParseUrl(location, scheme, user, targetPort, path, targetHost, password);
  if (targetPort == 0)
    targetPort = SameText(scheme, "https") ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  // The next request goes out over the same ConnectHandle, which is bound to one host and port; a
  // path from elsewhere would be asked of the wrong server.
  if (!SameText(targetHost, host) || targetPort != port || SameText(scheme, "https") != https) {
    response.ErrorCode = ERROR_HTTP_REDIRECT_FAILED;
    response.ErrorText = "The redirection to another server was refused: " + location;
    return false;
  }
  size_t slash = location.find('/', sep + 3);
  location = slash == std::string::npos ? "/" : location.substr(slash);
  return true;
}

}  // namespace

// Sends the request that SetRequest and the Add methods prepared. Without a connection it returns
// false and leaves response as it was. Any later failure sets the error in response and returns
// before the Assign at the end, so the connection's own Response is not copied over. A redirection
// changes RequestPath, Verb and the lists, so call SetRequest again before the next request.
bool THTTPConnectionBase::Execute(THTTPResponse& response, bool reportProgress) {
  if (!LoadWinInet() || !ConnectHandle) return false;
  response.Clear();
  std::string folder, query;
  SplitPathQuery(RequestPath, folder, response.PageName, query);
  // WinInet's own redirecting is switched off so that the loop below can check a target before
  // asking for it.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP |
                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_NO_UI;
  if (UseHttps)
    flags |= INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;
  const std::function<void(int32_t)> progress = [&](int32_t value) {
    if (reportProgress) Progress(6, value);
  };
  for (int32_t redirects = 0;; ++redirects) {
    const TRequestParts parts = ComposeRequest(Verb, *Fields, *Files, query);
    TRequestCloser request{HttpOpenRequest(ConnectHandle, parts.Verb, folder + response.PageName + query, "", "", flags,
                                           reinterpret_cast<DWORD_PTR>(this))};
    if (SetHttpError(!request.Handle, response)) return false;
    if (UseHttps) {
      DWORD security = 0;
      InternetQueryOption(request.Handle, INTERNET_OPTION_SECURITY_FLAGS, security);
      InternetSetOption(request.Handle, INTERNET_OPTION_SECURITY_FLAGS, security | SECURITY_FLAG_IGNORE_UNKNOWN_CA);
    }
    if (!parts.Header.empty() && SetHttpError(!HttpAddRequestHeaders(request.Handle, parts.Header), response))
      return false;
    // Every round opens a new request handle, so the headers and proxy credentials are set anew,
    // and they must be in place before the request is sent.
    if ((!UserName.empty() || !Password.empty()) &&
        SetHttpError(!HttpAddRequestHeaders(request.Handle,
                                            "Authorization: Basic " + Base64EncodeString(UserName + ":" + Password)),
                     response))
      return false;
    if (ProxyEnabled &&
        (SetHttpError(!InternetSetOption(request.Handle, INTERNET_OPTION_PROXY_USERNAME, Proxy.UserName), response) ||
         SetHttpError(!InternetSetOption(request.Handle, INTERNET_OPTION_PROXY_PASSWORD, Proxy.Password), response)))
      return false;
    // WinInet's order for a body written in pieces: begin the request, write the body, end the
    // request. The answer can be read only after that.
    if (SetHttpError(!HttpSendRequestEx(request.Handle), response)) return false;
    if (!WriteRequestBody(request.Handle, parts.Body, response, progress)) return false;
    if (SetHttpError(!HttpEndRequest(request.Handle), response)) return false;
    progress(50);
    if (!ReadResponse(request.Handle, response, progress)) return false;
    std::string location;
    if (RedirectLocation(request.Handle, response, location)) {
      if (!LocalRedirectPath(location, Host, Port, UseHttps != 0, response)) return false;
      RequestPath = location;
      std::string newFolder;
      SplitPathQuery(RequestPath, newFolder, response.PageName, query);
      // A target such as "view.php" names no folder and stays in that of the page before.
      if (!newFolder.empty()) folder = newFolder;
      // The target is fetched with a plain GET, and the emptied lists keep the form from being
      // sent a second time.
      Verb = 0;
      Fields->Clear();
      Files->Clear();
    }
    if (response.StatusCode != 302) break;
    // redirects + 1 is the number of requests sent so far, so at most kMaxRedirects go out, the
    // first one included.
    if (redirects + 1 >= kMaxRedirects) {
      response.ErrorCode = ERROR_HTTP_REDIRECT_FAILED;
      response.ErrorText = "Too many redirections.";
      return false;
    }
    // ReadResponse appends, so the page of the redirection must go before the next one is read.
    response.Content.clear();
  }
  if (reportProgress) Progress(7, 0);
  // The raw copy is taken first: it keeps the line breaks that AddTextAreaField needs, while
  // Content gets the blanks that the scanners expect between attributes.
  response.RawContent = response.Content;
  ControlCharsToBlanks(response.Content);
  Response->Assign(&response);
  return true;
}

// The last four entries of the list are left out, and a list with fewer than five adds nothing: of
// six entries the first two are added. An entry replaces a field of the same name, compared with
// case, and goes to the end of the list.
void THTTPConnectionBase::AddFields(const TStrings& list) {
  if (list.Count() < 5) return;
  for (int32_t i = 0; i < list.Count() - 4; ++i) {
    std::string entry = list.Strings(i);
    std::string name = entry.substr(0, entry.find('='));
    for (int32_t k = 0; k < Fields->Count(); ++k) {
      std::string existing = Fields->Strings(k);
      if (existing.substr(0, existing.find('=')) == name) {
        Fields->Delete(k);
        // Fields has shrunk by one, so the walk stops here; just the first field of that name is
        // removed.
        break;
      }
    }
    Fields->Add(entry);
  }
}

// Carries a value of the last page into the new request. An input that is missing or empty there
// adds no field.
void THTTPConnectionBase::AddInputField(const std::string& name) {
  std::string value;
  if (HtmlInputValue(Response->Content, name, value)) AddField(name, value);
}

void THTTPConnectionBase::AddTextAreaField(const std::string& name) {
  std::string value;
  if (HtmlTextAreaFormValue(Response->RawContent, name, value)) AddField(name, value);
}

// A select without a selected option still adds its field, with an empty value; the name is looked
// up as an input when the page has no such select.
void THTTPConnectionBase::AddSelectField(const std::string& name) {
  std::string value;
  if (HtmlSelectValue(Response->Content, name, value))
    AddField(name, value);
  else
    AddInputField(name);
}

void THTTPConnectionBase::AddOptionFieldByText(const std::string& name, const std::string& shown) {
  std::string value;
  if (HtmlSelectValueByText(Response->Content, name, shown, value) || HtmlSelectValue(Response->Content, name, value))
    AddField(name, value);
}

// Reads the summary from the last page and raises its counter: in "[v1.2 - 3]: EFoo (abc)" a is 5,
// b is 9 and the digits are "3", which gives "[v1.2 - 4]: EFoo (abc)". A summary without such a
// number is added as it is.
bool THTTPConnectionBase::AddCountedSummary(const std::string& name) {
  std::string s;
  HtmlInputValue(Response->Content, name, s);
  bool result = true;
  size_t a = s.find(" - ");
  if (a != std::string::npos) {
    size_t b = s.find(']', a);
    if (b == std::string::npos) b = s.size();
    std::string digits = s.substr(a + 3, b - a - 3);
    int32_t count = 0;
    // AllDigits refuses signs and blanks that the conversion may accept.
    if (TryStrToInt(digits, count) && AllDigits(digits)) {
      // 9998 is the last count that is raised, to 9999. From there on no field is added and the
      // result is false.
      if (count < 9999)
        s = s.substr(0, a + 3) + CountText(count + 1) + s.substr(b);
      else
        result = false;
    }
  }
  if (result) AddField(name, s);
  return result;
}

// Tests the last response without regard to case; an empty argument skips its test. The page name
// is compared without folder and query, as SplitPathQuery left it.
bool THTTPConnectionBase::ReplyMatches(const std::string& pageName, const std::string& mustContain,
                                       const std::string& mustNotContain) {
  if (!pageName.empty() && !SameText(Response->PageName, pageName)) return false;
  std::string content = Lower(Response->Content);
  if (!mustContain.empty() && content.find(Lower(mustContain)) == std::string::npos) return false;
  return mustNotContain.empty() || content.find(Lower(mustNotContain)) == std::string::npos;
}

// Writes the first summary of a report with the count 1, in the form that AddCountedSummary later
// finds and raises.
void THTTPConnectionBase::AddSummaryField(const std::string& name, const std::string& version,
                                          const std::string& exceptionType, const std::string& bugId) {
  AddField(name, Format("[v%s - 1]: %s (%s)", {version, exceptionType, bugId}));
}

// The same text as the end of AddSummaryField's, without version and count, so it is contained in
// the summary whatever those two are.
void THTTPConnectionBase::AddSearchField(const std::string& name, const std::string& exceptionType,
                                         const std::string& bugId) {
  AddField(name, Format("%s (%s)", {exceptionType, bugId}));
}

// An empty note leaves the text alone, without the "---" line between them.
void THTTPConnectionBase::JoinNoteText(const std::string& text, const std::string& note, std::string& out) {
  out = note.empty() ? text : text + kCrLf + kCrLf + "---" + kCrLf + kCrLf + note;
}
