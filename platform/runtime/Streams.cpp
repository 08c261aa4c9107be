/*
 * Moves bytes to and from borrowed memory, an owned buffer, a mapped part of a file, a descriptor,
 * a named file and a string, with sizing and copying built on Read, Write and Seek. Read and Write
 * report a short count; ReadBuffer and WriteBuffer turn it into an exception, and copying, loading
 * and saving go through these two. The memory streams read through FMemory and FSize, so a change
 * of the owned buffer must be followed by SetPointer. Memory and string streams accept any
 * position when seeking and check it only when bytes move.
 */
#include "platform/runtime/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/MappedStream.h"
#include "platform/runtime/WholeFile.h"

// Measures by seeking to the end and back, so the caller's position is kept; the stream must be
// able to seek.
int64_t TStream::Size() {
  int64_t position = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

// Nothing is rolled back on a short read: the bytes already moved stay in the buffer and the
// position stays advanced.
void TStream::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// A count other than 0 copies from the source's current position. 100000 bytes go as one block of
// 61440 and one of 38560.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr int32_t kChunk = 0xF000;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, kChunk)));
  int64_t remaining = count;
  while (remaining > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(remaining, kChunk));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    remaining -= n;
  }
  return count;
}

// ---- memory streams ----

namespace {
// The result is not clamped and may lie before the start or past the end. With size 10, an offset
// of -4 from soEnd gives 6.
int64_t NewPosition(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning:
      return offset;
    case soCurrent:
      return position + offset;
    case soEnd:
      return size + offset;
  }
  return position;
}
}  // namespace

// Borrows the memory without copying it and leaves FPosition alone, so whoever shrinks the block
// must also correct the position.
void TCustomMemoryStream::SetPointer(const void* memory, int64_t size) {
  FMemory = static_cast<const uint8_t*>(memory);
  FSize = size;
}

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
  if (FPosition < 0 || count <= 0 || FPosition >= FSize) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, FSize - FPosition));
  std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = NewPosition(FPosition, FSize, offset, origin);
  return FPosition;
}

// Moves nothing, so WriteBuffer on a fixed block raises for any count but 0.
int32_t TCustomMemoryStream::Write(const void*, int32_t) { return 0; }

void TCustomMemoryStream::SaveToStream(TStream& stream) {
  if (FSize != 0) stream.WriteBuffer(FMemory, static_cast<int32_t>(FSize));
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) {
  SaveFileWhole(fileName, [this](TStream& file) { SaveToStream(file); });
}

// With size 4, position 6 and count 3, the buffer grows to 9, bytes 4 and 5 are zeroed and bytes 6
// to 8 are written.
int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  int64_t end = FPosition + count;
  if (end > FSize) {
    const int64_t old = FSize;
    Resize(end);
    // A position past the old end leaves a gap that reads as zeros; the rest is written now.
    if (FPosition > old) std::memset(FData.data() + old, 0, static_cast<size_t>(FPosition - old));
  }
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

// Bytes added here are uninitialised, so the caller must fill them. The vector may have moved its
// block, hence the new SetPointer.
void TMemoryStream::Resize(int64_t newSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
  SetPointer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SetSize(int64_t newSize) {
  // Taken before Resize, which already changes FSize.
  const int64_t old = FSize;
  Resize(newSize);
  if (FSize > old) std::memset(FData.data() + old, 0, static_cast<size_t>(FSize - old));
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::SetCapacity(int64_t capacity) {
  if (capacity <= 0) return;
  FData.reserve(static_cast<size_t>(capacity));
  // Reserving can move the block even though the size stays the same.
  SetPointer(FData.data(), FSize);
}

void TMemoryStream::Clear() {
  FData.clear();
  SetPointer(nullptr, 0);
  FPosition = 0;
}

// If the read falls short, the exception leaves this stream already resized to the source's size.
void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  int64_t count = stream.Size();
  SetSize(count);
  if (count != 0) stream.ReadBuffer(FData.data(), static_cast<int32_t>(count));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// ---- mapped file streams ----

TMappedFileStream::TMappedFileStream(const std::string& fileName, int64_t offset, int64_t size) {
  // The file closes when the constructor ends; a mapping stays valid without its descriptor.
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  // Written as a subtraction so that a large offset plus size cannot overflow.
  if (offset < 0 || size < 0 || offset > file.Size() - size) throw EReadError("Stream read error");
  if (size == 0) return;
  // A mapping starts on a page; the part starts where it lies in that page.
  const auto page = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
  // With pages of 4096 bytes, offset 5000 and size 100 give start 4096 and 1004 mapped bytes, and
  // the stream begins 904 bytes into the mapping.
  const int64_t start = offset / page * page;
  FMappedBytes = static_cast<size_t>(offset - start + size);
  void* mapping = ::mmap(nullptr, FMappedBytes, PROT_READ, MAP_PRIVATE, file.Handle(), start);
  if (mapping == MAP_FAILED) {
    FMappedBytes = 0;
    throw EReadError("Stream read error");
  }
  FMapping = mapping;
  SetPointer(static_cast<const uint8_t*>(mapping) + (offset - start), size);
}

TMappedFileStream::~TMappedFileStream() {
  if (FMapping) ::munmap(FMapping, FMappedBytes);
}

// ---- handle and file streams ----

int32_t THandleStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t total = 0;
  // One read may return less than asked, so it repeats until the count is reached. End of data and
  // an error both stop it, and the result is what arrived until then.
  while (total < count) {
    ssize_t n = ::read(FHandle, static_cast<uint8_t*>(buffer) + total, static_cast<size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t total = 0;
  while (total < count) {
    ssize_t n = ::write(FHandle, static_cast<const uint8_t*>(buffer) + total, static_cast<size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Indexed by TSeekOrigin, so the order must follow its values 0, 1 and 2.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return ::lseek(FHandle, offset, kWhence[origin]);
}

void THandleStream::SetSize(int64_t newSize) {
  if (::ftruncate(FHandle, newSize) != 0) throw EStreamError("Stream size cannot be changed");
  // ftruncate does not move the file offset; without this a later write would leave a gap after
  // the new end.
  if (Position() > newSize) Seek(newSize, soBeginning);
}

namespace {
// Opens without waiting: a pipe or a device could block the open itself for good.
int OpenFile(const std::string& fileName, uint16_t mode) {
  // Not truncated here: only once the lock is held (see the constructor).
  if (mode == fmCreate) return ::open(fileName.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  int access = mode & 3;
  if (access > 2) {
    errno = EINVAL;
    return -1;
  }
  return ::open(fileName.c_str(), kAccess[access] | O_NONBLOCK | O_CLOEXEC);
}

// Sharing maps onto advisory locks, the nearest that Linux has: exclusive and deny-write
// refuse a second writer that asks the same way.
bool Share(int fd, uint16_t mode) {
  // fmCreate has all bits set, so its sharing cannot be read from the mask and is fixed as
  // exclusive.
  uint16_t share = mode == fmCreate ? fmShareExclusive : (mode & 0xF0);
  if (share != fmShareExclusive && share != fmShareDenyWrite) return true;
  // A writer takes the exclusive lock even for deny-write, since a shared one would admit a second
  // writer; readers with deny-write share theirs.
  int lock = (share == fmShareExclusive || (mode & 3) != fmOpenRead) ? LOCK_EX : LOCK_SH;
  return ::flock(fd, lock | LOCK_NB) == 0;
}
}  // namespace

// A failure closes the descriptor by hand before the throw, because the destructor does not run
// for an object whose constructor raised.
TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : THandleStream(-1), FFileName(fileName) {
  FHandle = OpenFile(fileName, mode);
  std::string reason;
  // Only a regular file is a file here: a folder opens for reading on Linux, and a pipe or a
  // device would be read or written without end or wait for a partner.
  struct stat info;
  if (FHandle >= 0 && ::fstat(FHandle, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    if (S_ISDIR(info.st_mode))
      errno = EISDIR;
    else
      reason = "Not a regular file";
  }
  // Only the open itself was to be non-blocking; reads and writes wait as usual.
  if (FHandle >= 0) ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
  // fmCreate empties the file only once it holds the lock: a file another holder has locked is
  // refused as it is, never emptied.
  if (FHandle >= 0 && (!Share(FHandle, mode) || (mode == fmCreate && ::ftruncate(FHandle, 0) != 0))) {
    // close may overwrite errno, which the message below still needs.
    int error = errno;
    ::close(FHandle);
    FHandle = -1;
    errno = error;
  }
  if (FHandle < 0) {
    if (reason.empty()) reason = SysErrorMessage(errno);
    if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// ---- string stream ----

int32_t TStringStream::Read(void* buffer, int32_t count) {
  int64_t size = static_cast<int64_t>(FDataString.size());
  if (FPosition < 0 || count <= 0 || FPosition >= size) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - FPosition));
  std::memcpy(buffer, FDataString.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int32_t TStringStream::Write(const void* buffer, int32_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  size_t end = static_cast<size_t>(FPosition) + static_cast<size_t>(count);
  // A gap before the position is filled with zero characters by resize.
  if (end > FDataString.size()) FDataString.resize(end);
  std::memcpy(FDataString.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = static_cast<int64_t>(end);
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = NewPosition(FPosition, static_cast<int64_t>(FDataString.size()), offset, origin);
  return FPosition;
}

void TStringStream::SetSize(int64_t newSize) {
  FDataString.resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
  if (FPosition > newSize) FPosition = newSize;
}

std::string TStringStream::ReadString(int32_t count) {
  std::string s(static_cast<size_t>(std::max(count, 0)), '\0');
  // Cuts the text to what was really read: with 3 bytes left, a count of 10 gives 3 characters.
  s.resize(static_cast<size_t>(Read(s.data(), count)));
  return s;
}
