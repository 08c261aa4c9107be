// What the fake document root answers: tests pass a TFakeDocument where a document is asked for.
#pragma once

#include <cstdint>

class TSectionList;

struct TFakeDocument {
  bool Printing = false;
  uint32_t Background = 0xFFFFFF;
  bool PrintMonochromeBlack = false;
  TSectionList* AsDocument() { return reinterpret_cast<TSectionList*>(this); }
};
