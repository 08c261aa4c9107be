/*
 * Takes URLs apart, joins a relative reference to a base, and turns file URLs and root-relative
 * references into local paths, by plain text scanning. SplitUrl does the parsing; GetUrlProtocol
 * runs it on the text before the query, and CombineUrl takes the base's scheme from there.
 * CombineUrl then joins the texts and cleans "/../" and "/./" out of the result. UrlToDosPath
 * builds on FileUrlToPath, which decodes percent escapes first. No state is kept between calls.
 */
#include "html/UrlHelpers.h"

#include "platform/runtime/SysUtils.h"

namespace {

constexpr size_t npos = std::string::npos;

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(std::string(s.substr(0, prefix.size())), std::string(prefix));
}

std::string CutBeforeQuery(std::string_view url) {
  size_t q = url.find('?');
  return std::string(q == npos ? url : url.substr(0, q));
}

// Index of the "/" that ends the host part of a base, npos when there is none.
size_t RootSlash(std::string_view base) {
  if (StartsWithText(base, "file:///")) {
    size_t p = base.find('/', 8);
    return p == npos ? 7 : p;
  }
  size_t sep = base.find("://");
  if (sep != npos) return base.find('/', sep + 3);
  return base.find('/');
}

// "/../" goes with the segment before it; at or before the root only "../" goes.
void ResolveParentSegments(std::string& url, size_t root) {
  for (size_t q = url.find("/../"); q != npos; q = url.find("/../")) {
    if (q > root) {
      size_t prev = q == 0 ? npos : url.rfind('/', q - 1);
      size_t start = prev == npos ? 0 : prev + 1;
      if (start == 0) return;
      url.erase(start, q + 4 - start);
    } else {
      url.erase(q + 1, 3);
    }
  }
}

void RemoveDotSegments(std::string& url) {
  // The leading slash stays, so in "/././" the next search still finds the second dot segment.
  for (size_t q = url.find("/./"); q != npos; q = url.find("/./")) url.erase(q + 1, 2);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string GetUrlBase(std::string_view url) {
  // The query goes first, since a slash inside it would otherwise be taken for the last one of the
  // path.
  std::string u = CutBeforeQuery(Trim(std::string(url)));
  size_t dbl = u.find("//");
  size_t from = dbl == npos ? 0 : dbl + 2;
  size_t last = u.rfind('/');
  if (last != npos && last >= from) return u.substr(0, last + 1);
  return u + "/";
}

// The whole base is kept as a directory, its last segment included, so a page address should go
// through GetUrlBase first. An empty reference gives the base itself, closed by a slash.
std::string CombineUrl(std::string_view baseIn, std::string_view relativeIn) {
  std::string base = Trim(std::string(baseIn));
  std::string scheme = GetUrlProtocol(base);
  size_t root = RootSlash(base);
  if (root == npos) {
    base += '/';
    root = base.size() - 1;
  } else if (base.back() != '/') {
    base += '/';
  }
  std::string rel = Trim(std::string(relativeIn));
  std::string result;
  if (rel.empty() || rel[0] != '/') {
    result = base + rel;
  } else if (rel.size() > 1 && rel[1] == '/') {
    result = scheme == "file" ? "file:///" + rel : scheme + ":" + rel;
  } else {
    result = base.substr(0, root + 1) + rel.substr(1);
  }
  ResolveParentSegments(result, root);
  RemoveDotSegments(result);
  return result;
}

bool IsFullUrl(std::string_view url) {
  std::string u = CutBeforeQuery(url);
  size_t sep = u.find("://");
  if (sep != npos && sep < u.find('/')) return true;
  return LowerCase(u).find("mailto:") != npos;
}

TUrlParts SplitUrl(std::string_view u) {
  TUrlParts parts;
  if (u.empty()) return parts;
  std::string_view rest;
  size_t sep = u.find("://");
  if (sep != npos) {
    parts.Scheme = u.substr(0, sep);
    rest = u.substr(sep + 3);
  } else if (u[0] == '/') {
    parts.Scheme = "http";
    if (u.size() > 1 && u[1] != '/') {
      parts.Path = u;
      return parts;
    }
    rest = u;
  } else if (StartsWithText(u, "http:")) {
    parts.Scheme = "http";
    if (u.size() > 6 && u[6] != '/') {
      parts.Path = u.substr(5);
      return parts;
    }
    rest = u.substr(5);
  } else if (StartsWithText(u, "mailto:")) {
    parts.Scheme = "mailto";
    rest = u.substr(u.find(':') + 1);
  } else {
    rest = u;
  }
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != npos) parts.Path = rest.substr(slash);
  size_t colon = authority.rfind(':'), at = authority.rfind('@');
  // The last colon starts a port only when it follows the "@". In "u:p@h:80" it gives port "80"
  // and host "h"; in "u:p@h" it belongs to the password.
  if (colon == npos && at == npos) {
    parts.Host = authority;
    return parts;
  }
  if (colon != npos && (at == npos || colon > at)) {
    parts.Port = authority.substr(colon + 1);
    size_t hostStart = at == npos ? 0 : at + 1;
    parts.Host = authority.substr(hostStart, colon - hostStart);
  } else {
    parts.Host = authority.substr(at + 1);
  }
  if (at != npos) {
    std::string_view user = authority.substr(0, at);
    size_t c = user.find(':');
    parts.User = user.substr(0, c);
    if (c != npos) parts.Password = user.substr(c + 1);
  }
  return parts;
}

// Lower case lets callers compare the result directly, as CombineUrl does with "file".
std::string GetUrlProtocol(std::string_view url) { return LowerCase(SplitUrl(CutBeforeQuery(url)).Scheme); }

// Gives the 1-based position of the last occurrence, 0 when there is none or sub is empty: "b" in
// "abab" gives 4.
int32_t PosOccurrence(std::string_view sub, std::string_view s) {
  size_t p = s.rfind(sub);
  return p == npos || sub.empty() ? 0 : static_cast<int32_t>(p) + 1;
}

void DecodePercentEscapes(std::string& text) {
  for (;;) {
    size_t p = text.find('%');
    if (p == npos || p == 0 || p + 2 >= text.size()) return;
    int hi = HexDigit(text[p + 1]), lo = HexDigit(text[p + 2]);
    // A malformed escape ends the decoding, leaving it and all that follows unchanged.
    if (hi < 0 || lo < 0) return;
    text[p] = static_cast<char>(hi * 16 + lo);
    text.erase(p + 1, 2);
  }
}

std::string FileUrlToPath(std::string text) {
  DecodePercentEscapes(text);
  if (text.find('/') == npos) return text;
  std::string lower = LowerCase(text);
  size_t p = lower.find("file:/");
  if (p != npos) {
    // "file:/x", "file://x" and "file:///x" all name the absolute path "/x".
    size_t end = p + 5;
    while (end < text.size() && text[end] == '/') ++end;
    text.replace(p, end - p, "/");
  }
  return text;
}

std::string UrlToDosPath(std::string_view reference, std::string_view serverRoot) {
  std::string path = Trim(FileUrlToPath(std::string(reference)));
  // Tested on the original reference, because FileUrlToPath has already replaced the "file:"
  // prefix in path.
  bool fileUrl = LowerCase(Trim(std::string(reference))).starts_with("file:");
  bool rootRelative = path.size() >= 1 && path[0] == '/' && !(path.size() > 1 && path[1] == '/');
  if (path.empty() || serverRoot.empty() || fileUrl || !rootRelative) return path;
  std::string root(serverRoot);
  while (!root.empty() && root.back() == '/') root.pop_back();
  // The path brings its own slash, hence the trimmed root: "/srv/www/" and "/img/a.png" give
  // "/srv/www/img/a.png".
  return root + path;
}
