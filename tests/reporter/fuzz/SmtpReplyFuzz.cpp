// SMTP replies come from the network: a server on loopback sends any bytes as its greeting and
// hangs up; the client reads them as the mail transport does (read until the server falls
// silent) and takes the reply code, then asks for a reply that never comes. Neither may fault or
// hang.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reporter/RepSockets.h"

namespace {

// A listening socket on a free loopback port, for the whole run.
int Listener(uint16_t& port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 4) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    std::abort();
  port = ntohs(address.sin_port);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint16_t port = 0;
  static const int listener = Listener(port);
  TZuroriZodClientSMTP client("127.0.0.1", port, true, 5);
  client.SilenceMs = 2;
  client.QuietErrors = true;
  // The connection stands once the listener queued it; the greeting is written before the
  // client reads, so that no second thread is needed.
  client.TZuroriZodClientSocket::Open();
  const int server = ::accept(listener, nullptr, nullptr);
  if (server < 0) std::abort();
  for (size_t sent = 0; sent < size;) {
    const ssize_t n = ::send(server, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::close(server);
  for (int i = 0; i < 2; ++i) {
    try {
      client.ReplyIs({220, 250});
    } catch (const Exception&) {
    }
  }
  return 0;
}
