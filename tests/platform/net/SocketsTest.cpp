/*
 * Checks the Winsock-style socket layer against plain POSIX sockets on the loopback address, and
 * the name server listing against written configuration files. In the socket tests the layer under
 * test is one end and TPeer is the other, so that bytes, counts and error codes can be compared
 * with what the system really did. The fixture starts the library before each test and cleans it
 * up afterwards. The name server test needs no fixture, but it changes the resolver path and has
 * to put it back.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/net/Sockets.h"
#include "platform/runtime/Kernel.h"
#include "tests/platform/net/LoopbackServer.h"

namespace {

// A listening TCP socket or a bound UDP socket on 127.0.0.1 with a free port.
struct TPeer {
  int Fd = -1;
  int Port = 0;
  // Port 0 lets the system choose a free port, which getsockname then reports. A stream peer also
  // listens, so a client's connect completes before anyone calls accept.
  explicit TPeer(bool stream) {
    Fd = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &n);
    Port = ntohs(a.sin_port);
    if (stream) ::listen(Fd, 4);
  }
  ~TPeer() { ::close(Fd); }
};

SOCKADDR_IN Loopback(int port) {
  SOCKADDR_IN a;
  a.sin_port = htons_(static_cast<uint16_t>(port));
  a.sin_addr = Winsock::inet_addr("127.0.0.1");
  return a;
}

class SocketsTest : public ::testing::Test {
 protected:
  // One startup is paired with the one cleanup in TearDown; a test that cleans up by itself has to
  // start the library again.
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, data), 0);
  }
  void TearDown() override { WSACleanup(); }
};

TEST_F(SocketsTest, StreamSocketSendsCountsPendingBytesAndReceives) {
  TPeer server(true);
  SOCKET s = Winsock::socket(AF_INET_, SOCK_STREAM_, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(Winsock::connect(s, Loopback(server.Port)), 0);
  int peer = ::accept(server.Fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(Winsock::send(s, "HELO x\r\n", 8, 0), 8);
  char got[16] = {};
  // TCP may deliver the line in parts, so MSG_WAITALL holds the read until all 8 bytes are there.
  EXPECT_EQ(::recv(peer, got, 8, MSG_WAITALL), 8);
  EXPECT_EQ(std::string(got, 8), "HELO x\r\n");
  // Nothing waits yet: the pending count is 0, and a non-blocking read would block (10035).
  unsigned long pending = 99;
  // The count starts at 99, so a call that succeeds without writing it would be caught.
  EXPECT_EQ(ioctlsocket(s, FIONREAD_, pending), 0);
  EXPECT_EQ(pending, 0u);
  unsigned long on = 1;
  ASSERT_EQ(ioctlsocket(s, FIONBIO_, on), 0);
  char buffer[32] = {};
  EXPECT_EQ(Winsock::recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  // Blocking mode returns here, so the last read below waits for the peer's close instead of
  // failing when it has not arrived yet.
  unsigned long off = 0;
  ASSERT_EQ(ioctlsocket(s, FIONBIO_, off), 0);
  ASSERT_EQ(::send(peer, "250 ok\r\n", 8, 0), 8);
  // Delivery is not instantaneous even on loopback, so the count is polled up to 2000 times with 1
  // ms pauses, about two seconds, before the check.
  for (int i = 0; i < 2000 && pending == 0; ++i) {
    ioctlsocket(s, FIONREAD_, pending);
    if (pending == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(pending, 8u);
  EXPECT_EQ(Winsock::recv(s, buffer, sizeof buffer, 0), 8);
  EXPECT_EQ(std::string(buffer, 8), "250 ok\r\n");
  ::close(peer);
  EXPECT_EQ(Winsock::recv(s, buffer, sizeof buffer, 0), 0);  // the peer closed
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(SocketsTest, FailuresGiveTheSocketLibrarysCodes) {
  SOCKET s = Winsock::socket(AF_INET_, SOCK_STREAM_, 0);
  EXPECT_EQ(Winsock::connect(s, Loopback(ClosedPort())), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  EXPECT_EQ(WinsockErrorText(WSAECONNREFUSED),
            "No connection could be made because the target machine actively refused it.");
  closesocket(s);
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(Winsock::socket(AF_INET_, 3, 0), INVALID_SOCKET);  // raw sockets are not offered
  // A nonzero start shows that a failed lookup clears the address.
  uint32_t address = 1;
  EXPECT_FALSE(Winsock::gethostbyname("", address));
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  EXPECT_EQ(address, 0u);
  ASSERT_TRUE(Winsock::gethostbyname("127.0.0.1", address));
  EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
  // Three parts are refused with all bits set, although the C library's inet_addr would read them
  // as 1.2.0.3.
  EXPECT_EQ(Winsock::inet_addr("1.2.3"), 0xFFFFFFFFu);
}

// A peer that never reads (its connection waits unaccepted): once both sides' buffers are full a
// send waits no longer than the socket's send time-out (300 ms) and fails as timed out, not as
// a would-block of a non-blocking socket.
TEST_F(SocketsTest, ASendWaitsNoLongerThanTheSendTimeout) {
  TPeer server(true);
  SOCKET s = Winsock::socket(AF_INET_, SOCK_STREAM_, 0);
  ASSERT_EQ(Winsock::setsockopt(s, SOL_SOCKET_, SO_SNDTIMEO_, 300), 0);
  ASSERT_EQ(Winsock::connect(s, Loopback(server.Port)), 0);
  const std::string block(1 << 20, 'x');
  int result = 0;
  auto start = std::chrono::steady_clock::now();
  // At most 256 blocks of 1 MiB are offered, which bounds the test if sends never fail. A send may
  // take part of a block and still succeed; the next one then finds no room.
  for (int i = 0; i < 256 && result != SOCKET_ERROR; ++i) {
    // The clock restarts for each send, so the time measured is that of the failing one alone and
    // not of filling the buffers.
    start = std::chrono::steady_clock::now();
    result = Winsock::send(s, block.data(), static_cast<int>(block.size()), 0);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  // The bounds leave room around 300 ms for timer rounding below and a busy machine above.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  EXPECT_EQ(Winsock::setsockopt(s, SOL_SOCKET_, 0x1006, 300), SOCKET_ERROR);  // no other option
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(s);
}

TEST_F(SocketsTest, NoSocketBeforeStartup) {
  // Undoes the startup made by SetUp, which leaves the library uninitialised.
  WSACleanup();
  EXPECT_EQ(Winsock::socket(AF_INET_, SOCK_STREAM_, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data;
  // Started again so that the cleanup in TearDown has a startup to match.
  WSAStartup(0x0101, data);
}

TEST_F(SocketsTest, DatagramSocketExchangesOneMessage) {
  TPeer server(false);
  SOCKET s = Winsock::socket(AF_INET_, SOCK_DGRAM_, 0);
  // On a datagram socket connect sends nothing: it fixes the destination for send and the one
  // source recv accepts.
  ASSERT_EQ(Winsock::connect(s, Loopback(server.Port)), 0);
  ASSERT_EQ(Winsock::send(s, "query", 5, 0), 5);
  char got[16] = {};
  sockaddr_in from{};
  socklen_t n = sizeof from;
  // The client's port was chosen by the system, so the peer learns it from the query and sends the
  // answer there.
  ASSERT_EQ(::recvfrom(server.Fd, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &n), 5);
  ASSERT_EQ(::sendto(server.Fd, "answer!", 7, 0, reinterpret_cast<sockaddr*>(&from), n), 7);
  char buffer[16] = {};
  EXPECT_EQ(Winsock::recv(s, buffer, sizeof buffer, 0), 7);
  EXPECT_EQ(std::string(buffer, 7), "answer!");
  closesocket(s);
}

// The name servers of a resolver configuration: IPv4 "nameserver" lines in order; the size is
// asked first, then the entries follow the record in the one buffer.
TEST(NetworkParams, ListsTheIpv4NameServersOfTheConfiguration) {
  TTempFolder folder;
  WriteTextFile(folder / "resolv.conf",
                "# local\nsearch example\nnameserver 10.0.0.1\nnameserver ::1\nnameserver  192.168.1.254 \n"
                "nameserver bad\nnameserver 127.0.0.53\n");
  SetResolverConfigFile(folder / "resolv.conf");
  ULONG size = 0;
  EXPECT_EQ(GetNetworkParams(nullptr, size), ERROR_BUFFER_OVERFLOW);
  // Three entries qualify, since ::1 and "bad" are skipped. The first lives inside FIXED_INFO, so
  // only two more records are added to the size.
  EXPECT_EQ(size, sizeof(FIXED_INFO) + 2 * sizeof(IP_ADDR_STRING));
  std::vector<uint8_t> buffer(size);
  auto* info = reinterpret_cast<FIXED_INFO*>(buffer.data());
  // One byte too few must be refused. A separate variable keeps the right size for the next call,
  // as the function may write to its size argument.
  ULONG small = size - 1;
  EXPECT_EQ(GetNetworkParams(info, small), ERROR_BUFFER_OVERFLOW);
  ASSERT_EQ(GetNetworkParams(info, size), 0u);
  std::vector<std::string> servers;
  for (IP_ADDR_STRING* e = &info->DnsServerList; e; e = e->Next) servers.push_back(e->IpAddress.String);
  EXPECT_EQ(servers, (std::vector<std::string>{"10.0.0.1", "192.168.1.254", "127.0.0.53"}));
  // No configuration: one empty entry, as the record always holds the first.
  SetResolverConfigFile(folder / "missing");
  size = sizeof(FIXED_INFO);
  FIXED_INFO empty;
  ASSERT_EQ(GetNetworkParams(&empty, size), 0u);
  EXPECT_STREQ(empty.DnsServerList.IpAddress.String, "");
  EXPECT_EQ(empty.DnsServerList.Next, nullptr);
  // The path outlasts this test, and the temporary folder is about to be removed.
  SetResolverConfigFile("/etc/resolv.conf");
}

}  // namespace
