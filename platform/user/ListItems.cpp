// The items of a list and what finds them (see ListItems.h for what it promises).
#include "platform/user/ListItems.h"

#include <cstring>

#include "platform/gdi/TextLayout.h"
#include "platform/runtime/SysUtils.h"

namespace user_internal {

namespace {

// Keeps a list's items in place and finds them by text. TTypeSearch::Type gathers the letters
// typed so far and hands them to FindListItem, which goes once round the list from the item after
// its start.
constexpr auto kSearchPause = std::chrono::milliseconds(1000);

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && CompareText(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

int32_t InsertListItem(TListItems& items, int32_t index, const char* text, bool sorted) {
  std::string item = text ? text : "";
  if (index < 0 || index > ItemCount(items)) index = ItemCount(items);
  if (sorted) {
    // Passing over equal texts as well puts a new duplicate after the ones already there.
    index = 0;
    while (index < ItemCount(items) && CompareText(items[static_cast<size_t>(index)].Text, item) <= 0) ++index;
  }
  items.insert(items.begin() + index, TListItem{std::move(item)});
  return index;
}

int32_t FindListItem(const TListItems& items, int32_t start, const std::string& text, bool exact) {
  int32_t n = ItemCount(items);
  if (start < -1 || start >= n) start = -1;
  // The start item itself is tried last: with n = 4 and start = 2 the order is 3, 0, 1, 2, and
  // start -1 gives 0, 1, 2, 3.
  for (int32_t k = 1; k <= n; ++k) {
    const std::string& item = items[static_cast<size_t>((start + k) % n)].Text;
    if (exact ? CompareText(item, text) == 0 : StartsWith(item, text)) return (start + k) % n;
  }
  return -1;
}

LRESULT CopyListItemText(const TListItems& items, WPARAM index, LPARAM buffer) {
  if (!ValidItem(items, index)) return -1;
  const std::string& text = items[index].Text;
  // No size comes with the buffer, so the caller must provide room for the length plus one.
  std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

int32_t TTypeSearch::Type(const TListItems& items, char32_t c, int32_t caret, bool none) {
  auto now = std::chrono::steady_clock::now();
  if (now - FLastKey > kSearchPause) FTyped.clear();
  FLastKey = now;
  std::string typed = EncodeUtf8(std::u32string_view(&c, 1));
  // A repeated letter is not added: "b", "b" still searches for "b".
  bool repeat = FTyped == typed;
  if (!repeat) FTyped += typed;
  // A first letter looks past the current item; more letters may still match it.
  int32_t after = none ? -1 : repeat || FTyped.size() == typed.size() ? caret : caret - 1;
  return FindListItem(items, after, FTyped, false);
}

}  // namespace user_internal
