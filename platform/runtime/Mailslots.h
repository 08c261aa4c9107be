// Mailslots, as the Windows kernel gives them to the system's code: a receiving process opens a
// slot under a name ("\\.\mailslot\NAME") and reads whole messages from it; any process of the
// same user writes a message to the slot by that name, which arrives whole or not at all. A
// write to a name that no process has open fails at once. Slots live in a folder only the user
// can enter, so another user can neither read them nor plant one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TMailslot {
 public:
  // Opens the slot of that name (with or without the "\\.\mailslot\" prefix); Valid() is false
  // when the name is taken by an open slot or the slot cannot be made.
  explicit TMailslot(const std::string& name);
  ~TMailslot();
  TMailslot(const TMailslot&) = delete;
  TMailslot& operator=(const TMailslot&) = delete;
  bool Valid() const { return FSocket >= 0; }
  // Waits up to timeoutMs milliseconds for the next message; false when none came.
  bool Read(std::string& message, uint32_t timeoutMs);

 private:
  int FSocket = -1;
  std::string FPath;
};

// Writes one message of at most 64 KB to the open slot of that name; false when there is none
// or the message could not be written whole.
bool WriteMailslot(const std::string& name, const void* data, size_t size);
