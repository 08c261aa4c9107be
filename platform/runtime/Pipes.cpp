/*
 * Moves fixed-size messages through a kernel pipe, looping over partial transfers and interrupted
 * calls. A read first waits in poll for the first byte and only then takes the message, so the
 * time limit covers its start and not the rest of it.
 */
#include "platform/runtime/Pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int WaitDescriptorReadable(int fd, uint32_t timeoutMs) {
  const bool forever = timeoutMs == 0xFFFFFFFF;
  const int64_t end = NowMs() + timeoutMs;
  for (;;) {
    // Counted anew from the fixed end on each pass, so repeated signals cannot lengthen the wait;
    // 0 left still polls once.
    const int64_t left = forever ? -1 : end - NowMs();
    if (!forever && left < 0) return 0;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return 1;
    if (ready == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

TPipe::TPipe() {
  int ends[2];
  // On failure both ends stay -1, which Valid reports and the destructor skips.
  if (pipe2(ends, O_CLOEXEC) == 0) FRead = ends[0], FWrite = ends[1];
}

TPipe::~TPipe() {
  if (FRead >= 0) close(FRead);
  if (FWrite >= 0) close(FWrite);
}

bool TPipe::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(FWrite, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool TPipe::Read(void* data, size_t size, uint32_t timeoutMs) {
  auto* bytes = static_cast<uint8_t*>(data);
  if (WaitDescriptorReadable(FRead, timeoutMs) != 1) return false;
  while (size > 0) {
    const ssize_t got = read(FRead, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}
