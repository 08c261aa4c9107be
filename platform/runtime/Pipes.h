// An anonymous pipe within the process, as the Windows kernel's CreatePipe, ReadFile and
// WriteFile serve the code: one thread writes small messages, another reads them, waiting as
// long as it chooses. Writing and waiting are async-signal-safe, so a signal handler can hand
// work to a thread and wait for its answer.
#pragma once

#include <cstddef>
#include <cstdint>

// Waits up to timeoutMs milliseconds (0xFFFFFFFF: without limit) until the descriptor can be
// read or has reached its end: 1 then, 0 when the time is up, -1 when waiting failed.
// Interrupted waits go on with the time that is left. For the platform's own pipes.
int WaitDescriptorReadable(int fd, uint32_t timeoutMs);

class TPipe {
 public:
  TPipe();
  ~TPipe();
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  bool Valid() const { return FRead >= 0 && FWrite >= 0; }
  // Writes the whole message; one of at most 512 bytes arrives in one piece, even when several
  // threads write at once. False when the pipe is gone.
  bool Write(const void* data, size_t size);
  // Waits up to timeoutMs milliseconds (0xFFFFFFFF: without limit) until a message can be
  // read, then reads size bytes; false, with nothing read, when none came in time.
  bool Read(void* data, size_t size, uint32_t timeoutMs);

 private:
  int FRead = -1, FWrite = -1;
};
