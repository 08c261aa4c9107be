// Change notification over folders and the events and waits that go with it: a notification
// handle is signalled when something it watches changes in its folder (and, with a subtree,
// in every folder below, folders made later included); an event is signalled by SetEvent; a
// thread waits on several handles at once and learns which woke it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/WinTypes.h"

enum : uint32_t {
  FILE_NOTIFY_CHANGE_FILE_NAME = 0x1,
  FILE_NOTIFY_CHANGE_DIR_NAME = 0x2,
  FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4,
  FILE_NOTIFY_CHANGE_SIZE = 0x8,
  FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10,
  FILE_NOTIFY_CHANGE_SECURITY = 0x100,
};
constexpr uint32_t WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

// A notification over `path`; INVALID_HANDLE_VALUE when the folder cannot be watched.
HANDLE FindFirstChangeNotification(const std::string& path, bool watchSubtree, uint32_t filter);
// Clears the signalled state after a change was handled; changes that came meanwhile signal it
// again at the next wait.
bool FindNextChangeNotification(HANDLE notification);
bool FindCloseChangeNotification(HANDLE notification);

// An event; a manual-reset event stays signalled until ResetEvent, an automatic one is reset by
// the wait it ends. nullptr when none can be made.
HANDLE CreateEvent(bool manualReset, bool initialState);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
// Closes an event (a notification closes with FindCloseChangeNotification).
bool CloseHandle(HANDLE handle);

// Waits until one of the handles is signalled (waitAll is not supported: false) and answers
// WAIT_OBJECT_0 + its index, the lowest when several are; WAIT_TIMEOUT after `timeout`
// milliseconds (0xFFFFFFFF: none); WAIT_FAILED for a bad handle or count.
uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t timeout);
