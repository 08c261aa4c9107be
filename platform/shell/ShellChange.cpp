/*
 * Builds folder change notifications on inotify and events on eventfd, and waits on both kinds
 * with one poll. A handle is an opaque pointer to a common base that holds a descriptor, and the
 * wait asks that base whether a readable descriptor really means a signal. A notification reads
 * its queue empty and remembers a match in a flag, which stays set until
 * FindNextChangeNotification clears it. An event keeps its state in the eventfd counter, which is
 * nonzero while it is signalled.
 */
#include "platform/shell/ShellChange.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace {

// What every handle of this file is: something a poll can wait on.
struct TWaitable {
  virtual ~TWaitable() = default;
  int Fd = -1;
  // Called when the descriptor is readable: whether the handle now counts as signalled.
  virtual bool Consume() = 0;
  // Whether it is signalled without looking at the descriptor.
  virtual bool Signalled() const { return false; }
};

struct TChangeHandle final : TWaitable {
  bool Subtree = false;
  // Mask holds the inotify bits asked of the kernel, Filter the caller's FILE_NOTIFY bits. Mask
  // can be the wider one, so events are tested against Filter again in Matches.
  uint32_t Mask = 0, Filter = 0;
  bool Fired = false;
  std::map<int, std::string> Folders;  // watch -> folder

  ~TChangeHandle() override {
    if (Fd >= 0) close(Fd);
  }
  void Watch(const std::string& folder) {
    // The watch is set before the folder is listed, so a subfolder made meanwhile is found by the
    // listing or reported as an event. Being found twice does no harm: inotify answers the same
    // watch number for the same folder.
    const int wd = inotify_add_watch(Fd, folder.c_str(), Mask | IN_ONLYDIR);
    if (wd < 0) return;
    Folders[wd] = folder;
    if (!Subtree) return;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code typeError;
      // is_directory follows symbolic links, so links are ruled out separately; a link to a parent
      // folder would otherwise make the recursion go round.
      if (it->is_directory(typeError) && !it->is_symlink(typeError)) Watch(it->path().string());
    }
  }
  // With a filter of FILE_NOTIFY_CHANGE_FILE_NAME alone, a new subfolder does not match, though in
  // a watched subtree Consume still adds a watch for it.
  bool Matches(const inotify_event& e) const {
    const bool naming = e.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
    if (naming && (Filter & ((e.mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME)))
      return true;
    if ((e.mask & IN_ATTRIB) && (Filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY))) return true;
    return (e.mask & (IN_MODIFY | IN_CLOSE_WRITE)) &&
           (Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
  }
  bool Consume() override {
    alignas(inotify_event) char buffer[8192];
    while (true) {
      const ssize_t got = read(Fd, buffer, sizeof buffer);
      // The descriptor does not block, so an emptied queue makes read fail and ends the loop.
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // Records vary in length, as the name follows the fixed part. The step is taken here so
        // that the continue below cannot skip it.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        const auto folder = Folders.find(e->wd);
        // The kernel sends this when a watch has ended, for instance because its folder was
        // deleted; it does not count as a change itself.
        if (e->mask & IN_IGNORED) {
          if (folder != Folders.end()) Folders.erase(folder);
          continue;
        }
        // A folder made inside a watched subtree is watched from now on.
        if (Subtree && folder != Folders.end() && (e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) &&
            e->len)
          Watch(folder->second + "/" + e->name);
        if (Matches(*e)) Fired = true;
      }
    }
    return Fired;
  }
  // Changes already read no longer make the descriptor readable, so poll alone would miss a signal
  // that was not yet cleared.
  bool Signalled() const override { return Fired; }
};

struct TEventHandle final : TWaitable {
  bool ManualReset = false;
  ~TEventHandle() override {
    if (Fd >= 0) close(Fd);
  }
  void Drain() const {
    uint64_t value = 0;
    // One read takes the whole counter and sets it to zero; the next one fails and ends the loop.
    // Three SetEvent calls before a wait therefore end just one wait on an automatic event.
    while (read(Fd, &value, sizeof value) > 0) {
    }
  }
  bool Consume() override {
    if (!ManualReset) Drain();
    return true;
  }
};

TChangeHandle* AsChange(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  // The cast tells the two kinds apart, so a live handle of the other kind gives nullptr. It reads
  // the object, so a closed handle must not be passed.
  return dynamic_cast<TChangeHandle*>(static_cast<TWaitable*>(handle));
}
TEventHandle* AsEvent(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  return dynamic_cast<TEventHandle*>(static_cast<TWaitable*>(handle));
}

}  // namespace

HANDLE FindFirstChangeNotification(const std::string& path, bool watchSubtree, uint32_t filter) {
  auto* handle = new TChangeHandle;
  handle->Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  handle->Subtree = watchSubtree;
  handle->Filter = filter;
  if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
    handle->Mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
  if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) handle->Mask |= IN_ATTRIB;
  if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) handle->Mask |= IN_MODIFY | IN_CLOSE_WRITE;
  // Subtree watching needs to see new folders whatever the filter.
  if (watchSubtree) handle->Mask |= IN_CREATE | IN_MOVED_TO;
  if (handle->Fd >= 0 && handle->Mask) handle->Watch(path);
  // No folder is recorded when inotify could not start, the filter asks for nothing or the top
  // folder was refused. A subfolder that cannot be watched is just left out.
  if (handle->Folders.empty()) {
    delete handle;
    return INVALID_HANDLE_VALUE;
  }
  // The pointer is turned into the base before it becomes a HANDLE, because the users of a HANDLE
  // cast it back to exactly that type.
  return static_cast<TWaitable*>(handle);
}

bool FindNextChangeNotification(HANDLE notification) {
  TChangeHandle* handle = AsChange(notification);
  if (!handle) return false;
  handle->Fired = false;
  return true;
}

bool FindCloseChangeNotification(HANDLE notification) {
  TChangeHandle* handle = AsChange(notification);
  delete handle;
  return handle != nullptr;
}

HANDLE CreateEvent(bool manualReset, bool initialState) {
  const int fd = eventfd(initialState ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return nullptr;
  auto* handle = new TEventHandle;
  handle->Fd = fd;
  handle->ManualReset = manualReset;
  return static_cast<TWaitable*>(handle);
}

bool SetEvent(HANDLE event) {
  TEventHandle* handle = AsEvent(event);
  if (!handle) return false;
  const uint64_t one = 1;
  return write(handle->Fd, &one, sizeof one) == sizeof one;
}

bool ResetEvent(HANDLE event) {
  TEventHandle* handle = AsEvent(event);
  if (!handle) return false;
  handle->Drain();
  return true;
}

bool CloseHandle(HANDLE handle) {
  TEventHandle* event = AsEvent(handle);
  delete event;
  return event != nullptr;
}

uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t timeout) {
  if (waitAll || count == 0 || count > 64 || !handles) return WAIT_FAILED;
  std::vector<TWaitable*> waitables;
  std::vector<pollfd> fds;
  for (uint32_t i = 0; i < count; ++i) {
    if (!handles[i] || handles[i] == INVALID_HANDLE_VALUE) return WAIT_FAILED;
    auto* w = static_cast<TWaitable*>(handles[i]);
    waitables.push_back(w);
    fds.push_back(pollfd{w->Fd, POLLIN, 0});
  }
  // Fixed once, so that interrupted polls and changes that do not match cannot lengthen the wait:
  // with a timeout of 100 and 30 ms gone, the next poll gets 70.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  while (true) {
    for (uint32_t i = 0; i < count; ++i)
      if (waitables[i]->Signalled()) return WAIT_OBJECT_0 + i;
    int wait = -1;
    if (timeout != 0xFFFFFFFF) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // Never below zero here once the deadline has passed, since poll takes a negative time as no
      // limit.
      wait = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    for (pollfd& p : fds) p.revents = 0;
    const int ready = poll(fds.data(), fds.size(), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WAIT_FAILED;
    }
    if (ready == 0) return WAIT_TIMEOUT;
    for (uint32_t i = 0; i < count; ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL)) return WAIT_FAILED;
      // Returning at the first signalled handle leaves later automatic events undrained, so they
      // can end the next wait. If no handle counts as signalled, the loop polls again.
      if ((fds[i].revents & POLLIN) && waitables[i]->Consume()) return WAIT_OBJECT_0 + i;
    }
  }
}
