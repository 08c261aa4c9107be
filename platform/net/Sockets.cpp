/*
 * Gives the program Windows-style socket calls on top of the POSIX ones. A handle is the file
 * descriptor itself, turned back into an int and range-checked on entry to each call that takes
 * one, so no handle table exists. Failures are translated from errno into the socket library's
 * codes and kept per thread for WSAGetLastError. A start count under a lock must be above zero
 * before a socket can be created; calls on existing handles don't look at it. GetNetworkParams,
 * separate from the sockets, lays out the host name and DNS servers in one caller-owned buffer.
 */
#include "platform/net/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/runtime/Kernel.h"
#include "platform/runtime/Modules.h"

namespace {

// Success never resets this, so it means something only right after a call on the same thread has
// failed.
thread_local int tLastError = 0;
std::mutex gLock;
int gStarted = 0;

// Returns SOCKET_ERROR so that int functions can record and return in one step; socket() calls it
// only for the recording and returns INVALID_SOCKET itself.
int Fail(int code) {
  tLastError = code;
  return SOCKET_ERROR;
}

// Not one-to-one: EPIPE and ECONNRESET both read as a reset connection, and an errno without a
// case becomes WSAEINVAL.
int CodeOfErrno(int error) {
  switch (error) {
    case EINTR:
      return WSAEINTR;
    case EBADF:
      return WSAENOTSOCK;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EAGAIN:
      return WSAEWOULDBLOCK;
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
      return WSAECONNRESET;
    case ENOTCONN:
      return WSAENOTCONN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return WSAEINVAL;
  }
}

bool Started() {
  std::lock_guard guard(gLock);
  return gStarted > 0;
}

// The range test comes before the narrowing cast: a handle such as 0x100000003 would otherwise
// turn into descriptor 3 and act on an unrelated file.
int Fd(SOCKET s) { return s == INVALID_SOCKET || s > 0x7FFFFFFF ? -1 : static_cast<int>(s); }

// A blocking socket that gives up waiting has run out of its send time-out: the socket
// library calls that a time-out, not a would-block.
int CodeOfWait(int fd, int error) {
  // The descriptor's mode decides what EAGAIN means: 10060 on a blocking socket, 10035 on a
  // non-blocking one. If the flags can't be read, the plain translation applies.
  const int flags = ::fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (blocking && (error == EAGAIN || error == EINPROGRESS)) return WSAETIMEDOUT;
  return CodeOfErrno(error);
}

}  // namespace

int WSAStartup(WORD versionRequested, WSADATA& data) {
  // The network settings' library, which the system's code loads by name, is there once the
  // program has started its networking.
  static std::once_flag registered;
  std::call_once(registered, [] {
    RegisterSystemLibrary("IPHLPAPI.DLL", {{"GetNetworkParams", reinterpret_cast<void*>(&GetNetworkParams)}});
  });
  data = WSADATA{};
  data.wVersion = versionRequested;
  data.wHighVersion = 0x0202;
  std::strcpy(data.szDescription, "IPv4 sockets");
  std::lock_guard guard(gLock);
  ++gStarted;
  return 0;
}

int WSACleanup() {
  std::lock_guard guard(gLock);
  // A cleanup without a matching start fails here, which keeps the count from going negative and
  // hiding a later start.
  if (gStarted == 0) return Fail(WSANOTINITIALISED);
  --gStarted;
  return 0;
}

int WSAGetLastError() { return tLastError; }

std::string WinsockErrorText(int code) {
  switch (code) {
    case 0:
      return "The operation completed successfully.";
    case WSAEINTR:
      return "A blocking operation was interrupted.";
    case WSAEFAULT:
      return "The system detected an invalid pointer address.";
    case WSAEINVAL:
      return "An invalid argument was supplied.";
    case WSAEWOULDBLOCK:
      return "A non-blocking socket operation could not be completed immediately.";
    case WSAENOTSOCK:
      return "An operation was attempted on something that is not a socket.";
    case WSAEMSGSIZE:
      return "A message sent on a datagram socket was larger than the buffer.";
    case WSAEAFNOSUPPORT:
      return "An address incompatible with the requested protocol was used.";
    case WSAEADDRNOTAVAIL:
      return "The requested address is not valid in its context.";
    case WSAENETUNREACH:
      return "A socket operation was attempted to an unreachable network.";
    case WSAECONNABORTED:
      return "An established connection was aborted by the software in your host machine.";
    case WSAECONNRESET:
      return "An existing connection was forcibly closed by the remote host.";
    case WSAENOTCONN:
      return "A request to send or receive data was disallowed because the socket is not connected.";
    case WSAETIMEDOUT:
      return "A connection attempt failed because the connected party did not properly respond.";
    case WSAECONNREFUSED:
      return "No connection could be made because the target machine actively refused it.";
    case WSAEHOSTUNREACH:
      return "A socket operation was attempted to an unreachable host.";
    case WSANOTINITIALISED:
      return "The socket library has not been started.";
    case WSAHOST_NOT_FOUND:
      return "No such host is known.";
    default:
      return "Socket error " + std::to_string(code) + ".";
  }
}

int closesocket(SOCKET s) {
  int fd = Fd(s);
  if (fd < 0) return Fail(WSAENOTSOCK);
  // Not repeated on EINTR, unlike send and recv: Linux has already released the descriptor by
  // then, and a second close could hit one another thread has just opened.
  if (::close(fd) != 0) return Fail(CodeOfErrno(errno));
  return 0;
}

int ioctlsocket(SOCKET s, long command, unsigned long& argument) {
  int fd = Fd(s);
  if (fd < 0) return Fail(WSAENOTSOCK);
  if (command == FIONREAD_) {
    // The system writes an int here, so it goes through a local of that size before widening;
    // argument is untouched on failure.
    int pending = 0;
    if (::ioctl(fd, FIONREAD, &pending) != 0) return Fail(CodeOfErrno(errno));
    argument = static_cast<unsigned long>(pending);
    return 0;
  }
  if (command == FIONBIO_) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return Fail(CodeOfErrno(errno));
    // Changes the one bit and keeps the other status flags. CodeOfWait later reads this same bit.
    flags = argument ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (::fcntl(fd, F_SETFL, flags) != 0) return Fail(CodeOfErrno(errno));
    return 0;
  }
  return Fail(WSAEINVAL);
}

uint16_t htons_(uint16_t value) { return htons(value); }

namespace Winsock {

SOCKET socket(int family, int type, int protocol) {
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  if (family != AF_INET_ || (type != SOCK_STREAM_ && type != SOCK_DGRAM_)) {
    Fail(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  // SOCK_CLOEXEC keeps the descriptor from leaking into programs the process executes.
  int fd = ::socket(AF_INET, (type == SOCK_STREAM_ ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    Fail(CodeOfErrno(errno));
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const SOCKADDR_IN& address) {
  int fd = Fd(s);
  if (fd < 0) return Fail(WSAENOTSOCK);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Port and address are already in network order and are copied unswapped; the caller's
  // sin_family is not consulted.
  a.sin_port = address.sin_port;
  a.sin_addr.s_addr = address.sin_addr;
  int rc;
  do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : Fail(CodeOfWait(fd, errno));
}

int setsockopt(SOCKET s, int level, int name, DWORD value) {
  int fd = Fd(s);
  if (fd < 0) return Fail(WSAENOTSOCK);
  if (level != SOL_SOCKET_ || name != SO_SNDTIMEO_) return Fail(WSAEINVAL);
  // 1500 ms becomes 1 s and 500000 µs. The remainder keeps the microseconds below one million, as
  // the system requires, and 0 gives a zero timeval, meaning no limit.
  const timeval wait{static_cast<time_t>(value / 1000), static_cast<suseconds_t>(value % 1000 * 1000)};
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0) return Fail(CodeOfErrno(errno));
  return 0;
}

int send(SOCKET s, const void* data, int length, int flags) {
  int fd = Fd(s);
  if (fd < 0) return Fail(WSAENOTSOCK);
  if (length < 0) return Fail(WSAEINVAL);
  ssize_t n;
  // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by default
  // ends the process; with it the caller gets WSAECONNRESET. The count returned may be less than
  // length, so the caller must send the rest.
  do n = ::send(fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n < 0 ? Fail(CodeOfWait(fd, errno)) : static_cast<int>(n);
}

int recv(SOCKET s, void* buffer, int length, int flags) {
  int fd = Fd(s);
  if (fd < 0) return Fail(WSAENOTSOCK);
  if (length < 0) return Fail(WSAEINVAL);
  ssize_t n;
  do n = ::recv(fd, buffer, static_cast<size_t>(length), flags);
  while (n < 0 && errno == EINTR);
  // Uses the plain translation because the only time-out this layer can set is for sending.
  return n < 0 ? Fail(CodeOfErrno(errno)) : static_cast<int>(n);
}

uint32_t inet_addr(const std::string& text) {
  in_addr a{};
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return 0xFFFFFFFF;
  return a.s_addr;
}

bool gethostbyname(const std::string& name, uint32_t& address) {
  address = 0;
  uint32_t dotted = inet_addr(name);
  if (dotted != 0xFFFFFFFF) {
    address = dotted;
    return true;
  }
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) {
    tLastError = WSAHOST_NOT_FOUND;
    return false;
  }
  address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(list);
  return true;
}

int gethostname(std::string& name) {
  char buffer[256] = {};
  // Holding back one byte of the zeroed buffer guarantees a terminator even if the name is cut
  // short.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return Fail(CodeOfErrno(errno));
  name = buffer;
  return 0;
}

}  // namespace Winsock

DWORD GetNetworkParams(FIXED_INFO* info, ULONG& size) {
  const std::vector<std::string> servers = GetDnsServers();
  // The first server lives inside FIXED_INFO, so only the others need room: three servers take the
  // record plus two entries, and none or one takes the record alone.
  size_t extra = servers.size() > 1 ? servers.size() - 1 : 0;
  ULONG needed = static_cast<ULONG>(sizeof(FIXED_INFO) + extra * sizeof(IP_ADDR_STRING));
  if (!info || size < needed) {
    size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  *info = FIXED_INFO{};
  std::string host;
  Winsock::gethostname(host);
  std::strncpy(info->HostName, host.c_str(), sizeof info->HostName - 1);
  // The further entries start directly behind the record. All links point into the caller's
  // buffer, so it has to stay in place while they are used, and the entries are not freed
  // separately.
  auto* more = reinterpret_cast<IP_ADDR_STRING*>(info + 1);
  IP_ADDR_STRING* entry = &info->DnsServerList;
  for (size_t i = 0; i < servers.size(); ++i) {
    if (i > 0) {
      entry->Next = new (&more[i - 1]) IP_ADDR_STRING;
      entry = entry->Next;
    }
    // Copies at most 15 characters into the zeroed 16, so the text stays terminated; the host name
    // above relies on the same.
    std::strncpy(entry->IpAddress.String, servers[i].c_str(), sizeof entry->IpAddress.String - 1);
  }
  info->CurrentDnsServer = &info->DnsServerList;
  return 0;
}
