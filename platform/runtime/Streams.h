// Streams of the class library: a byte sequence with a position, read and written in blocks.
// ReadBuffer and WriteBuffer raise when fewer bytes move than asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Object.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
constexpr uint16_t soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2;

// File open modes and sharing flags.
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000, fmShareExclusive = 0x0010, fmShareDenyWrite = 0x0020,
                   fmShareDenyRead = 0x0030, fmShareDenyNone = 0x0040;

class TStream : public TObject {
 public:
  CLASS_INFO(TStream, TObject)
  // Moves up to count bytes; the result is the number moved.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t newSize);

  void ReadBuffer(void* buffer, int32_t count);         // EReadError "Stream read error"
  void WriteBuffer(const void* buffer, int32_t count);  // EWriteError "Stream write error"
  // Copies count bytes from source (the whole source from its start when count is 0).
  int64_t CopyFrom(TStream& source, int64_t count);

  // Little-endian helpers for the binary formats the system stores.
  template <typename T>
  T ReadValue() {
    T value;
    ReadBuffer(&value, sizeof value);
    return value;
  }
  template <typename T>
  void WriteValue(const T& value) {
    WriteBuffer(&value, sizeof value);
  }
};

// A stream over a block of memory that it does not grow.
class TCustomMemoryStream : public TStream {
 public:
  CLASS_INFO(TCustomMemoryStream, TStream)
  int32_t Read(void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Size() override { return FSize; }
  const void* Memory() const { return FMemory; }
  void SaveToStream(TStream& stream);
  void SaveToFile(const std::string& fileName);

 protected:
  void SetPointer(const void* memory, int64_t size);
  const uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  CLASS_INFO(TMemoryStream, TCustomMemoryStream)
  TMemoryStream() = default;
  int32_t Write(const void* buffer, int32_t count) override;
  void SetSize(int64_t newSize) override;
  void Clear();
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  void* Memory() { return FData.data(); }
  const void* Memory() const { return FData.data(); }
  // Room for `capacity` bytes in all, so that writing up to there moves nothing.
  void SetCapacity(int64_t capacity);

 private:
  // Bytes that are not zeroed when the vector grows: what Write adds is copied over at once, and
  // SetSize zeroes what it adds itself.
  template <typename T>
  struct TUnzeroedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = TUnzeroedAllocator<U>;
    };
    template <typename U>
    void construct(U* p) {
      ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  void Resize(int64_t newSize);
  std::vector<uint8_t, TUnzeroedAllocator<uint8_t>> FData;
};

// A stream over an open file descriptor.
class THandleStream : public TStream {
 public:
  CLASS_INFO(THandleStream, TStream)
  explicit THandleStream(int handle) : FHandle(handle) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int Handle() const { return FHandle; }

 protected:
  int FHandle;
};

class TFileStream : public THandleStream {
 public:
  CLASS_INFO(TFileStream, THandleStream)
  // Raises EFCreateError or EFOpenError with the class library's message naming the file.
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
};

class TStringStream : public TStream {
 public:
  CLASS_INFO(TStringStream, TStream)
  explicit TStringStream(std::string data = {}) : FDataString(std::move(data)) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  std::string ReadString(int32_t count);
  void WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<int32_t>(s.size())); }
  const std::string& DataString() const { return FDataString; }

 private:
  std::string FDataString;
  int64_t FPosition = 0;
};
