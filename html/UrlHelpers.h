// Resolving references of the HTML control: URL bases, joining a base with a relative
// reference, schemes, and turning file URLs and URL-style paths into local file names.
// Local names are Linux paths: forward slashes, case kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TUrlParts {
  std::string Scheme, User, Password, Host, Port, Path;
};

std::string GetUrlBase(std::string_view url);
std::string CombineUrl(std::string_view base, std::string_view relative);
bool IsFullUrl(std::string_view url);
std::string GetUrlProtocol(std::string_view url);
TUrlParts SplitUrl(std::string_view url);
// 1-based position of the last occurrence of sub in s, 0 when there is none.
int32_t PosOccurrence(std::string_view sub, std::string_view s);
void DecodePercentEscapes(std::string& text);
std::string FileUrlToPath(std::string text);
std::string UrlToDosPath(std::string_view reference, std::string_view serverRoot);
