/*
 * Finds data blocks in the table that TarvolinEmbeddedResources supplies and hands them out
 * through Windows-style calls. FindResource returns the address of a table entry as an opaque
 * handle, which LoadResource and SizeofResource turn back into that entry's start and length;
 * TResourceStream goes through the same lookup in its constructor. String tables take another
 * route: the first LoadStr parses the STRING entries into one map, which later calls only read.
 */
#include "platform/runtime/Resources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));

namespace {

// The weak function's address is null when nothing defines it, so it is tested before the call.
// Zeroing count first lets callers loop up to count without checking the returned pointer.
const TEmbeddedResource* Table(size_t& count) {
  count = 0;
  return TarvolinEmbeddedResources ? TarvolinEmbeddedResources(count) : nullptr;
}

// Parses a string table: "number<TAB>text" lines; the text may use \n, \r, \t and \\ escapes.
void ParseStringTable(std::string_view text, std::map<int, std::string>& out) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // When the last line has no line break, end is text.size(), so pos moves past the end and the
    // loop stops.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string_view::npos) continue;
    int ident = std::stoi(std::string(line.substr(0, tab)));
    std::string value;
    for (size_t i = tab + 1; i < line.size(); ++i) {
      char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        char e = line[++i];
        // Another escaped character stands for itself, which is also how a doubled backslash
        // becomes one; a single backslash ending the line is kept.
        c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      }
      value += c;
    }
    // A later line with the same number replaces the earlier one, even across tables, since they
    // share the map.
    out[ident] = std::move(value);
  }
}

const std::map<int, std::string>& Strings() {
  static std::once_flag once;
  static std::map<int, std::string> strings;
  // Threads arriving during the first call wait here until the map is filled; it does not change
  // afterwards, so reading it needs no lock.
  std::call_once(once, [] {
    size_t count;
    const TEmbeddedResource* table = Table(count);
    for (size_t i = 0; i < count; ++i)
      if (SameText(table[i].Type, RT_STRING))
        ParseStringTable(std::string_view(reinterpret_cast<const char*>(table[i].Begin),
                                          static_cast<size_t>(table[i].End - table[i].Begin)),
                         strings);
  });
  return strings;
}

const TEmbeddedResource* Entry(HRSRC resource) { return reinterpret_cast<const TEmbeddedResource*>(resource); }

}  // namespace

std::string MAKEINTRESOURCE(int id) { return "#" + std::to_string(id); }

// Scans in table order, so the first of several matching entries wins. Numeric ids match as text:
// 101 is looked up as "#101".
HRSRC FindResource(HMODULE, const std::string& name, const std::string& type) {
  size_t count;
  const TEmbeddedResource* table = Table(count);
  for (size_t i = 0; i < count; ++i)
    if (SameText(table[i].Name, name) && SameText(table[i].Type, type))
      return reinterpret_cast<HRSRC>(const_cast<TEmbeddedResource*>(&table[i]));
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<HGLOBAL>(const_cast<unsigned char*>(Entry(resource)->Begin)) : nullptr;
}

const void* LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(Entry(resource)->End - Entry(resource)->Begin) : 0;
}

TResourceStream::TResourceStream(HINSTANCE instance, const std::string& name, const std::string& type) {
  HRSRC resource = FindResource(instance, name, type);
  if (!resource) throw EResNotFound("Resource " + name + " not found");
  SetPointer(Entry(resource)->Begin, SizeofResource(instance, resource));
}

TResourceStream::TResourceStream(HINSTANCE instance, int id, const std::string& type)
    : TResourceStream(instance, MAKEINTRESOURCE(id), type) {}

DWORD GetModuleFileName(HMODULE, char* buffer, DWORD size) {
  // Without this check size - 1 below would wrap around, and there would be no room for the
  // terminator.
  if (size == 0) return 0;
  std::error_code error;
  const std::string name = std::filesystem::read_symlink("/proc/self/exe", error).string();
  // With size 10 and a 20-byte name, 9 bytes are copied and buffer[9] gets the terminator. On an
  // error the buffer holds an empty string.
  const size_t length = error ? 0 : std::min<size_t>(name.size(), size - 1);
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

std::string LoadStr(int ident) {
  const auto& strings = Strings();
  auto it = strings.find(ident);
  return it == strings.end() ? std::string() : it->second;
}
