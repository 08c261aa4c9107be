// A stream over part of a file mapped into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/Streams.h"

// A read-only stream over part of a file, mapped rather than read: a page comes from the file
// only when it is touched, and the stream keeps what the file held when it was made, even when
// the file is renamed over or removed afterwards. Raises EFOpenError naming the file, and
// EReadError "Stream read error" when the part does not lie inside the file.
class TMappedFileStream : public TCustomMemoryStream {
 public:
  CLASS_INFO(TMappedFileStream, TCustomMemoryStream)
  TMappedFileStream(const std::string& fileName, int64_t offset, int64_t size);
  ~TMappedFileStream() override;
  TMappedFileStream(const TMappedFileStream&) = delete;
  TMappedFileStream& operator=(const TMappedFileStream&) = delete;

 private:
  void* FMapping = nullptr;
  size_t FMappedBytes = 0;
};
