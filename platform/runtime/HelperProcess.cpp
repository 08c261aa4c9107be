/*
 * Runs the program's own file a second time as a helper and exchanges length-prefixed messages
 * with it over two pipes. Start makes the pipes, gives the child its ends on descriptors 3 and 4
 * and keeps the opposite ends in FChannel; the child wraps its pair by calling
 * HelperChannelOfThisProcess. From there both sides use the same Send and Receive. Closing a
 * channel is what tells the other side to stop, while Running checks for the helper's end without
 * waiting.
 */
#include "platform/runtime/HelperProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/runtime/Pipes.h"
#include "platform/runtime/Processes.h"

namespace {

// Start and HelperChannelOfThisProcess must agree on these numbers. The output has to stay the
// higher one, because Start closes everything above it in the child.
constexpr int kHelperInput = 3, kHelperOutput = 4;
// Our ends of the pipes are moved at least this high, so that placing the helper's ends on 3
// and 4 never overwrites one of them.
constexpr int kLowestOwnDescriptor = 10;
// A message that has begun to arrive is whole within this time, or the other side has failed.
constexpr uint32_t kRestOfMessageMs = 10000;

// Reads exactly size bytes, waiting at most timeoutMs for each piece; false on an end or a failure.
bool ReadExactly(int fd, void* data, size_t size, uint32_t timeoutMs) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    if (WaitDescriptorReadable(fd, timeoutMs) != 1) return false;
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the writer closed its end before all the bytes came, so a message cut short
    // counts as a failure.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// Writes everything with SIGPIPE held back in this thread: a reader that has gone gives EPIPE,
// and the signal that the write raised is taken before the thread's mask is restored.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  // A SIGPIPE already pending belongs to someone else. A second one would merge with it, so taking
  // it below would swallow a signal this write did not cause.
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  bool ok = true;
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      ok = false;
      if (errno == EPIPE && !wasPending) {
        const timespec none{0, 0};
        sigtimedwait(&pipeOnly, nullptr, &none);
      }
      break;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// The old descriptor is closed even when the duplication fails; the result is then -1, which Start
// checks before it spawns.
int MoveHigh(int fd) {
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kLowestOwnDescriptor);
  close(fd);
  return moved;
}

bool IsPipe(int fd) {
  struct stat info {};
  return fcntl(fd, F_GETFD) >= 0 && fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

THelperChannel::~THelperChannel() { Close(); }

THelperChannel::THelperChannel(THelperChannel&& other) noexcept
    : FInput(std::exchange(other.FInput, -1)), FOutput(std::exchange(other.FOutput, -1)) {}

THelperChannel& THelperChannel::operator=(THelperChannel&& other) noexcept {
  if (this != &other) {
    Close();
    FInput = std::exchange(other.FInput, -1);
    FOutput = std::exchange(other.FOutput, -1);
  }
  return *this;
}

void THelperChannel::Close() {
  if (FInput >= 0) close(FInput);
  if (FOutput >= 0) close(FOutput);
  FInput = FOutput = -1;
}

// Header and data go out as one buffer: kind 7 with "abc" is 8 + 3 = 11 bytes. The header is in
// the machine's own byte order, which suits two runs of one program.
bool THelperChannel::Send(uint32_t kind, const std::string& data) {
  if (!Valid() || data.size() > kMaxMessageBytes) return false;
  std::string message(8, '\0');
  const uint32_t header[2] = {kind, static_cast<uint32_t>(data.size())};
  std::memcpy(message.data(), header, sizeof header);
  message += data;
  return WriteAll(FOutput, reinterpret_cast<const uint8_t*>(message.data()), message.size());
}

// timeoutMs covers only the wait for the first byte, so after TimedOut nothing has been consumed
// and the call can be repeated. kind is set only once the whole message is in.
THelperRead THelperChannel::Receive(uint32_t& kind, std::string& data, uint32_t timeoutMs) {
  if (!Valid()) return THelperRead::Closed;
  const int ready = WaitDescriptorReadable(FInput, timeoutMs);
  if (ready == 0) return THelperRead::TimedOut;
  uint32_t header[2] = {0, 0};
  // The length is checked before data is resized, so a corrupt header cannot ask for up to 4 GB.
  if (ready < 0 || !ReadExactly(FInput, header, sizeof header, kRestOfMessageMs) || header[1] > kMaxMessageBytes)
    return THelperRead::Closed;
  data.assign(header[1], '\0');
  if (!ReadExactly(FInput, data.data(), data.size(), kRestOfMessageMs)) return THelperRead::Closed;
  kind = header[0];
  return THelperRead::Message;
}

THelperChannel HelperChannelOfThisProcess() {
  if (!IsPipe(kHelperInput) || !IsPipe(kHelperOutput)) return {};
  fcntl(kHelperInput, F_SETFD, FD_CLOEXEC);
  fcntl(kHelperOutput, F_SETFD, FD_CLOEXEC);
  return THelperChannel(kHelperInput, kHelperOutput);
}

THelperProcess::~THelperProcess() {
  FChannel.Close();
  Running();
}

bool THelperProcess::Start(const std::vector<std::string>& arguments) {
  // FProcessId stays set after the helper has ended, so one object starts at most one helper;
  // after a failed Start it is still 0 and another attempt is possible.
  if (FProcessId != 0 || arguments.empty()) return false;
  int toHelper[2], fromHelper[2];
  if (pipe2(toHelper, O_CLOEXEC) != 0) return false;
  if (pipe2(fromHelper, O_CLOEXEC) != 0) {
    close(toHelper[0]), close(toHelper[1]);
    return false;
  }
  for (int* fd : {&toHelper[0], &toHelper[1], &fromHelper[0], &fromHelper[1]}) *fd = MoveHigh(*fd);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies dup2 makes carry no close-on-exec flag, so 3 and 4 survive the exec while the
  // originals do not.
  posix_spawn_file_actions_adddup2(&actions, toHelper[0], kHelperInput);
  posix_spawn_file_actions_adddup2(&actions, fromHelper[1], kHelperOutput);
  // Descriptors this process inherited without close-on-exec stay here too.
  posix_spawn_file_actions_addclosefrom_np(&actions, kHelperOutput + 1);
  // The helper starts with no signal held back and SIGPIPE at its default, whatever the
  // starting thread had.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // argv and envp point into these strings, so both vectors must stay unchanged until the spawn is
  // done.
  std::vector<std::string> texts = arguments, environment = ProcessEnvironment();
  std::vector<char*> argv, envp;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const bool started = toHelper[0] >= 0 && toHelper[1] >= 0 && fromHelper[0] >= 0 && fromHelper[1] >= 0 &&
                       posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), envp.data()) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The helper's ends must not stay open here: holding its output end would keep Receive from ever
  // seeing the end, and holding its input end would keep Send from failing once it has gone.
  for (int fd : {toHelper[0], fromHelper[1]})
    if (fd >= 0) close(fd);
  if (!started) {
    for (int fd : {toHelper[1], fromHelper[0]})
      if (fd >= 0) close(fd);
    return false;
  }
  FChannel = THelperChannel(fromHelper[0], toHelper[1]);
  FProcessId = static_cast<uint32_t>(pid);
  return true;
}

// waitpid answers 0 while the helper runs. ECHILD means it was already collected elsewhere. FEnded
// then stops further waits, since the system may give the number to another process.
bool THelperProcess::Running() {
  if (FProcessId == 0 || FEnded) return false;
  int status = 0;
  pid_t waited;
  do waited = waitpid(static_cast<pid_t>(FProcessId), &status, WNOHANG);
  while (waited < 0 && errno == EINTR);
  if (waited == static_cast<pid_t>(FProcessId) || (waited < 0 && errno == ECHILD)) FEnded = true;
  return !FEnded;
}
