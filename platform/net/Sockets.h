// Blocking IPv4 sockets under the socket library's names, and the machine's network parameters
// (the DNS servers). Stream (TCP) and datagram (UDP) client sockets only: what a mail client and
// a DNS query need. Errors are the socket library's codes (10035 would block, 10061 refused...),
// read with WSAGetLastError per thread. The names that the system's C library also uses live in
// the Winsock namespace, so that this layer's own implementation can still reach the real ones.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/WinTypes.h"

using SOCKET = uintptr_t;
constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET_ = 2;  // the one family offered
constexpr int SOCK_STREAM_ = 1;
constexpr int SOCK_DGRAM_ = 2;
constexpr long FIONREAD_ = 0x4004667F;                    // pending bytes
constexpr long FIONBIO_ = static_cast<long>(0x8004667E);  // non-blocking on (1) or off (0)
constexpr int SOL_SOCKET_ = 0xFFFF;
constexpr int SO_SNDTIMEO_ = 0x1005;  // a DWORD of milliseconds; 0 waits without end

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;

// An IPv4 address with its port, both in network byte order as the socket library keeps them.
struct SOCKADDR_IN {
  uint16_t sin_family = AF_INET_;
  uint16_t sin_port = 0;
  uint32_t sin_addr = 0;
};

struct WSADATA {
  WORD wVersion = 0;
  WORD wHighVersion = 0;
  char szDescription[257] = {};
};

// Counted: every successful start needs its cleanup. Sockets work only between the two.
int WSAStartup(WORD versionRequested, WSADATA& data);
int WSACleanup();
int WSAGetLastError();
// The English text of a socket error code ("Connection refused." for 10061).
std::string WinsockErrorText(int code);

int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long command, unsigned long& argument);
uint16_t htons_(uint16_t value);

namespace Winsock {
SOCKET socket(int family, int type, int protocol);
// A blocking connect that outlasts the socket's send time-out fails with WSAETIMEDOUT.
int connect(SOCKET s, const SOCKADDR_IN& address);
// The one option offered: SOL_SOCKET_ / SO_SNDTIMEO_, how long a blocking connect or send may
// wait. A send that waits longer fails with WSAETIMEDOUT.
int setsockopt(SOCKET s, int level, int name, DWORD value);
// Returns the count sent, SOCKET_ERROR on failure.
int send(SOCKET s, const void* data, int length, int flags);
// Returns the count received (0 when the peer closed), SOCKET_ERROR on failure.
int recv(SOCKET s, void* buffer, int length, int flags);
// A dotted address ("127.0.0.1") in network order; INADDR_NONE (0xFFFFFFFF) when it is none.
uint32_t inet_addr(const std::string& text);
// The first IPv4 address of a host name or dotted address, in network order; false (with
// WSAHOST_NOT_FOUND) when the lookup fails.
bool gethostbyname(const std::string& name, uint32_t& address);
// The machine's host name.
int gethostname(std::string& name);
}  // namespace Winsock

// ---- Network parameters ----

constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

struct IP_ADDRESS_STRING {
  char String[16] = {};
};
struct IP_ADDR_STRING {
  IP_ADDR_STRING* Next = nullptr;
  IP_ADDRESS_STRING IpAddress;
  IP_ADDRESS_STRING IpMask;
  DWORD Context = 0;
};
struct FIXED_INFO {
  char HostName[132] = {};
  char DomainName[132] = {};
  IP_ADDR_STRING* CurrentDnsServer = nullptr;
  IP_ADDR_STRING DnsServerList;  // the first server; the others follow through Next
};

// Fills info (the record and the further server entries, all in one buffer of size bytes)
// with the host name and the IPv4 name servers GetDnsServers (platform/runtime) lists. A buffer too
// small (or none) gives ERROR_BUFFER_OVERFLOW with the size needed. 0 on success.
DWORD GetNetworkParams(FIXED_INFO* info, ULONG& size);
