// TClipboard: the class library's view of the desktop clipboard. Pictures go out as bitmaps
// that other programs can paste and come back as 32-bit bitmaps; text travels as UTF-8.
#pragma once

#include <string>

#include "platform/classlib/Picture.h"
#include "platform/user/Clipboard.h"

class TClipboard : public TPersistent {
 public:
  CLASS_INFO(TClipboard, TPersistent)
  TClipboard() = default;
  ~TClipboard() override;
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // Puts a copy of a TBitmap, TPicture or other picture on the clipboard in place of what was
  // there; nullptr or an empty picture only empties it.
  void Assign(TPersistent* source) override;
  // Open and Close nest; the clipboard is emptied once per outermost pair, before the first
  // thing goes on it. Exception "Cannot open clipboard" while someone else holds it.
  void Open();
  void Close();
  void Clear();
  bool HasFormat(UINT format);
  std::string AsText();
  void SetAsText(const std::string& text);

 protected:
  // Reads the picture into a TBitmap or TPicture; an empty bitmap or no picture when the
  // clipboard holds none.
  void AssignTo(TPersistent* dest) override;

 private:
  // Empties the clipboard once per outermost Open, before the first thing goes on it.
  void Adding();
  void SetBuffer(UINT format, const void* data, size_t size);
  void ReadBitmap(TBitmap* bitmap);

  int FOpenRefCount = 0;
  bool FEmptied = false;
};

// The program's clipboard.
TClipboard* Clipboard();
