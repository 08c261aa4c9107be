// The selected text of a document, counted and copied, and the text units that stand for objects
// inside the document's character stream.
#pragma once

#include <cstdint>

#include "platform/runtime/Object.h"

// Text units that stand for objects inside the document's character stream.
constexpr char16_t FmCtl = 2, ImgPan = 4, BrkCh = 8;

// Counts the selected text; SelTextBuf copies it.
class SelTextCount : public TObject {
 public:
  CLASS_INFO(SelTextCount, TObject)
  virtual void AddText(const char16_t* p, int32_t size);
  virtual int32_t Terminate();
  void AddTextCR(const char16_t* p, int32_t size);

 protected:
  int32_t FCount = 0;
};

class SelTextBuf : public SelTextCount {
 public:
  CLASS_INFO(SelTextBuf, SelTextCount)
  SelTextBuf(char16_t* buffer, int32_t size) : FBuffer(buffer), FSize(size) {}
  void AddText(const char16_t* p, int32_t size) override;
  int32_t Terminate() override;

 private:
  char16_t* FBuffer;
  int32_t FSize;
};
