// A loopback server for the fuzz targets of the web code: it answers each connection with the next
// of the replies it was given (the last one again once they run out) and hangs up, on a thread of
// its own, so that the client code runs unchanged against it. Also the web connection the targets
// read with, reporting its progress nowhere.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reporter/RepWebTools.h"

class TFuzzHttpServer {
 public:
  TFuzzHttpServer() {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 16) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    FPort = ntohs(address.sin_port);
    std::thread([this] { Serve(); }).detach();  // lives as long as the fuzzing process
  }
  uint16_t Port() const { return FPort; }
  // The whole replies to the following connections: the bytes, split at each `separator` (none:
  // one reply).
  void Answer(const std::string& bytes, const std::string& separator = "") {
    std::lock_guard guard(FLock);
    FAnswers.clear();
    FNext = 0;
    size_t start = 0;
    for (size_t at; !separator.empty() && (at = bytes.find(separator, start)) != std::string::npos;
         start = at + separator.size())
      FAnswers.push_back(bytes.substr(start, at - start));
    FAnswers.push_back(bytes.substr(start));
  }

 private:
  void Serve() {
    for (;;) {
      const int client = ::accept(FListener, nullptr, nullptr);
      if (client < 0) continue;
      ReadRequest(client);
      std::string answer;
      {
        std::lock_guard guard(FLock);
        answer = FAnswers.empty() ? "" : FAnswers[std::min(FNext++, FAnswers.size() - 1)];
      }
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(client, SHUT_RDWR);
      ::close(client);
    }
  }
  // Reads the request's header and as much of a body as arrives without a pause.
  static void ReadRequest(int client) {
    std::string request;
    char block[4096];
    for (;;) {
      pollfd wait{client, POLLIN, 0};
      const bool headerDone = request.find("\r\n\r\n") != std::string::npos;
      if (::poll(&wait, 1, headerDone ? 5 : 1000) <= 0) return;
      const ssize_t n = ::recv(client, block, sizeof block, 0);
      if (n <= 0) return;
      request.append(block, static_cast<size_t>(n));
    }
  }

  int FListener = -1;
  uint16_t FPort = 0;
  std::mutex FLock;
  std::vector<std::string> FAnswers;
  size_t FNext = 0;
};

class TFuzzConnection : public THTTPConnectionBase {
 public:
  using THTTPConnectionBase::THTTPConnectionBase;
  void Progress(int32_t, int32_t) override {}
};
