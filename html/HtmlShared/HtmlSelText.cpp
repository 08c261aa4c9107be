// Counting and copying selected text: form-control and picture marks are left out, and line
// breaks are left out of the copy.
#include "html/HtmlShared/HtmlSelText.h"

void SelTextCount::AddText(const char16_t* p, int32_t size) {
  for (int32_t i = 0; i < size; ++i)
    if (p[i] != FmCtl && p[i] != ImgPan) ++FCount;
}

int32_t SelTextCount::Terminate() { return FCount; }

void SelTextCount::AddTextCR(const char16_t* p, int32_t size) {
  AddText(p, size);
  AddText(u"\r\n", 2);
}

void SelTextBuf::AddText(const char16_t* p, int32_t size) {
  for (int32_t i = 0; i < size && FCount < FSize - 1; ++i)
    if (p[i] != FmCtl && p[i] != ImgPan && p[i] != BrkCh) FBuffer[FCount++] = p[i];
}

int32_t SelTextBuf::Terminate() {
  if (FSize <= 0) return 0;
  FBuffer[FCount] = 0;
  return FCount + 1;
}
