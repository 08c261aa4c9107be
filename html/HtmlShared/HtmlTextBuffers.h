// The text buffers through which the parser hands text to the document model: page bytes and
// UTF-16 text, each unit with the source position it came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"

// Bytes of source text, each with the source position it came from.
class TCharCollection : public TObject {
 public:
  CLASS_INFO(TCharCollection, TObject)
  TCharCollection();
  void Add(uint8_t ch, int32_t position);
  // The bytes, at the positions from firstPosition on.
  void AddRun(std::string_view bytes, int32_t firstPosition);
  void Concat(const TCharCollection& other);
  // Empties the collection; one grown past a long run of text gives its storage back.
  void Clear();
  std::string GetAsString() const { return FChars.substr(0, FCount); }
  int32_t GetSize() const { return FCount; }
  int32_t Capacity() const { return static_cast<int32_t>(FChars.size()); }
  const std::string& Chars() const { return FChars; }
  const std::vector<int32_t>& Positions() const { return FPositions; }

 private:
  std::string FChars;  // its length is the capacity
  std::vector<int32_t> FPositions;
  int32_t FCount = 0;
};

// UTF-16 text with one source position per character.
class TokenObj : public TObject {
 public:
  CLASS_INFO(TokenObj, TObject)
  TokenObj();
  // With room for the given number of characters to begin with (one for a lone character).
  explicit TokenObj(int32_t capacity);
  void AddUnicodeChar(char16_t ch, int32_t position);
  void AddString(const TCharCollection& chars, int32_t codePage);
  // Empties the token; one grown past a long run of text gives its storage back.
  void Clear();
  const std::u16string& GetString();
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  const char16_t* Chars() const { return FChars.data(); }
  const int32_t* Positions() const { return FPositions.data(); }

 private:
  // Grows the buffers so that count more characters fit.
  void MakeRoom(int32_t count);
  std::u16string FCache;
  bool FCacheValid = true;
  std::vector<char16_t> FChars;
  std::vector<int32_t> FPositions;
  int32_t FCapacity = 300;
  int32_t FCount = 0;
};
