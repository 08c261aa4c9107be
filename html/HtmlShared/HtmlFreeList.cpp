// The owning list: it frees its items when cleared or freed.
#include "html/HtmlShared/HtmlFreeList.h"

TFreeList::~TFreeList() { Clear(); }

void TFreeList::Clear() {
  for (int32_t i = 0; i < Count(); ++i) delete static_cast<TObject*>(Items(i));
  TList::Clear();
}
