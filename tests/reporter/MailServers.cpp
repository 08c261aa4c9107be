/*
 * Plays the far end of network conversations on loopback ports: scripted line dialogues, DNS
 * answers, HTTP pages, replies sent a byte at a time, and a listener that accepts nobody.
 * Constructors bind the socket first and start the thread last, so the port is known and the
 * kernel already queues clients or datagrams when they return. The thread then does the talking,
 * while the test drives the client. Destructors set a stop flag or shut the listening socket down,
 * join the thread, and close the socket only after that, so the thread does not work on a
 * descriptor number that has been reused.
 */
#include "tests/reporter/MailServers.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

// The address leaves the port at 0, so the kernel picks a free one and tests running side by side
// do not collide. getsockname then reads back which port it was.
int BindLoopback(int type, int& port) {
  int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  port = ntohs(a.sin_port);
  return fd;
}

void SendAll(int fd, const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error return, where SIGPIPE would end the whole test program. The rest of the
    // text is then dropped.
    ssize_t n = ::send(fd, text.data() + pos, text.size() - pos, MSG_NOSIGNAL);
    if (n <= 0) return;
    pos += static_cast<size_t>(n);
  }
}

}  // namespace

TScriptedServer::TScriptedServer(std::string greeting, std::vector<std::string> replies)
    : TScriptedServer(std::vector<TScript>{{std::move(greeting), std::move(replies)}}) {}

TScriptedServer::TScriptedServer(std::vector<TScript> sessions) : FSessions(std::move(sessions)) {
  FListen = BindLoopback(SOCK_STREAM, FPort);
  ::listen(FListen, 1);
  FThread = std::thread([this] { Run(); });
}

// The shutdown wakes a poll or accept that still waits for a client. It does not touch a
// connection already being served: the join then lasts until that client closes or its script
// ends.
TScriptedServer::~TScriptedServer() {
  ::shutdown(FListen, SHUT_RDWR);
  if (FThread.joinable()) FThread.join();
  ::close(FListen);
}

// Waits for the thread before reading, which is why the text needs no lock. The call returns once
// all scripted sessions are over or no client came in time, so the test's client must be finished
// with its connection first.
std::string TScriptedServer::Received() {
  if (FThread.joinable()) FThread.join();
  return FReceived;
}

void TScriptedServer::Run() {
  for (const auto& script : FSessions) {
    // Each script serves one connection, in order. A client that stays away for ten seconds ends
    // the run, so a failing test does not hang in Received.
    pollfd p{FListen, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    int fd = ::accept(FListen, nullptr, nullptr);
    if (fd < 0) return;
    Serve(fd, script);
    ::close(fd);
  }
}

void TScriptedServer::Serve(int fd, const TScript& script) {
  SendAll(fd, script.Greeting);
  size_t next = 0;
  // True while the client sends a message body, which is answered once as a whole and not line by
  // line.
  bool inData = false;
  std::string pending;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    FReceived.append(buffer, static_cast<size_t>(n));
    pending.append(buffer, static_cast<size_t>(n));
    for (;;) {
      // A read may hold half a line or several, so complete pieces are cut from pending and the
      // remainder waits for more bytes. A body ends at CR LF, dot, CR LF (5 bytes), a command at
      // CR LF (2 bytes).
      size_t end = inData ? pending.find("\r\n.\r\n") : pending.find("\r\n");
      if (end == std::string::npos) break;
      std::string line = pending.substr(0, end);
      pending.erase(0, end + (inData ? 5 : 2));
      // An empty reply, or running out of replies, makes the server hang up at this point of the
      // dialogue.
      if (next >= script.Replies.size() || script.Replies[next].empty()) return;
      const std::string& reply = script.Replies[next++];
      // Only a DATA command answered with 354 opens a body; after a refusal the next line is a
      // command again. The body's end uses up one reply and clears the flag, because inData was
      // set.
      inData = !inData && line == "DATA" && reply.rfind("354", 0) == 0;
      SendAll(fd, reply);
    }
  }
}

TDnsResponder::TDnsResponder(std::function<std::string(const std::string&)> answer) : FAnswer(std::move(answer)) {
  FSocket = BindLoopback(SOCK_DGRAM, FPort);
  FThread = std::thread([this] {
    while (!FStop) {
      pollfd p{FSocket, POLLIN, 0};
      // The short wait lets the loop see FStop within about 20 ms even when no query arrives.
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[1500];
      sockaddr_in from{};
      socklen_t n = sizeof from;
      ssize_t got = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
      if (got <= 0) continue;
      // Counted before the answer is made, so a query left unanswered by an empty reply counts
      // too.
      ++FQueries;
      std::string reply = FAnswer(std::string(buffer, static_cast<size_t>(got)));
      if (!reply.empty()) ::sendto(FSocket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
    }
  });
}

TDnsResponder::~TDnsResponder() {
  FStop = true;
  FThread.join();
  ::close(FSocket);
}

// Writes each label behind its length and closes with a zero byte: "ab.com" becomes 2 a b 3 c o m
// 0. An empty name gives the zero byte alone, the root.
std::string DnsLabels(const std::string& name) {
  std::string out;
  size_t pos = 0;
  while (pos < name.size()) {
    size_t dot = name.find('.', pos);
    if (dot == std::string::npos) dot = name.size();
    out += static_cast<char>(dot - pos) + name.substr(pos, dot - pos);
    pos = dot + 1;
  }
  return out + '\0';
}

// Network byte order, high byte first: 0x0102 gives the bytes 1 and 2.
static std::string Word(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

std::string DnsAnswer(const std::string& name, uint16_t type, uint8_t rcode, const std::vector<std::string>& records) {
  // The header is 12 bytes: a fixed ID, two flag bytes (a response, with recursion desired and
  // available, and rcode in the low four bits) and four counts. The question's name therefore
  // starts at offset 12, which DnsRecord relies on.
  std::string m = "AA";
  m += static_cast<char>(0x81);
  m += static_cast<char>(0x80 | rcode);
  m += Word(1) + Word(static_cast<uint16_t>(records.size())) + Word(0) + Word(0);
  m += DnsLabels(name) + Word(type) + Word(1);
  for (const auto& r : records) m += r;
  return m;
}

std::string DnsRecord(uint16_t type, const std::string& data) {
  // 0xC0 0x0C is a compression pointer to offset 12, the name in the question, so a record belongs
  // inside a DnsAnswer message. The four bytes after the class are a lifetime of 0x0E10, 3600
  // seconds. Explicit lengths keep the zero bytes, at which a plain literal would end.
  return std::string("\xC0\x0C", 2) + Word(type) + Word(1) + std::string("\0\0\x0E\x10", 4) +
         Word(static_cast<uint16_t>(data.size())) + data;
}

THttpMock::THttpMock(std::function<TPage(const std::string&, const std::string&, const std::string&)> page)
    : FPage(std::move(page)) {
  FListen = BindLoopback(SOCK_STREAM, FPort);
  ::listen(FListen, 4);
  FThread = std::thread([this] {
    while (!FStop) {
      pollfd p{FListen, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(FListen, nullptr, nullptr);
      if (fd >= 0) Serve(fd);
    }
  });
}

THttpMock::~THttpMock() {
  FStop = true;
  FThread.join();
  ::close(FListen);
}

std::vector<std::string> THttpMock::Requests() {
  std::lock_guard guard(FLock);
  return FRequests;
}

// Takes a request as Requests returns it: method and target, a line feed, then the body. A body
// starting with "--" is read as multipart, any other as a URL-encoded form.
std::string PostedField(const std::string& request, const std::string& name) {
  const std::string body = request.substr(request.find('\n') + 1);
  if (body.rfind("--", 0) == 0) {
    // Each part: its header line naming the field, an empty line, the value, CR LF, the boundary.
    const std::string head = "name=\"" + name + "\";\r\n\r\n";
    const size_t at = body.find(head);
    if (at == std::string::npos) return "(not posted)";
    const size_t start = at + head.size();
    return body.substr(start, body.find("\r\n--", start) - start);
  }
  // The added ampersands let the first and last fields match like the others, and give the loop
  // below its end: "a=1&b=2" is searched as "&a=1&b=2&".
  const std::string form = "&" + body + "&";
  size_t at = form.find("&" + name + "=");
  if (at == std::string::npos) return "(not posted)";
  at += name.size() + 2;
  std::string value;
  for (size_t i = at; form[i] != '&'; ++i) {
    if (form[i] == '%') {
      value += static_cast<char>(std::stoi(form.substr(i + 1, 2), nullptr, 16));
      // Skips the two hex digits; the loop's own step passes the percent sign. "%41" adds one "A".
      i += 2;
    } else {
      value += form[i];
    }
  }
  return value;
}

// Answers requests on one connection until the client closes, stays silent for two seconds between
// them, or the server stops. Bytes read beyond one request stay in pending and begin the next.
// Other clients wait in the listen queue meanwhile.
void THttpMock::Serve(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (FStop || ::poll(&p, 1, 2000) <= 0) return void(::close(fd));
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return void(::close(fd));
      pending.append(buffer, static_cast<size_t>(n));
    }
    std::string head = pending.substr(0, end);
    pending.erase(0, end + 4);
    size_t length = 0;
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("content-length:");
    // Lowercasing keeps the length, so a position found in the copy also fits head; 15 is the
    // length of "content-length:". Without that header the body counts as empty.
    if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
    while (pending.size() < length) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return void(::close(fd));
      pending.append(buffer, static_cast<size_t>(n));
    }
    std::string body = pending.substr(0, length);
    pending.erase(0, length);
    std::string method = head.substr(0, head.find(' '));
    size_t targetStart = method.size() + 1;
    std::string target = head.substr(targetStart, head.find(' ', targetStart) - targetStart);
    {
      // Recorded before the reply goes out, so a client that has its answer finds its request in
      // the list. The lock ends before FPage runs, which leaves the callback free to call
      // Requests.
      std::lock_guard guard(FLock);
      FRequests.push_back(method + " " + target + "\n" + body);
    }
    TPage page = FPage(method, target, body);
    std::string reply = "HTTP/1.1 " + std::to_string(page.Status) + " Answer\r\nContent-Type: text/html\r\n" +
                        (page.Location.empty() ? "" : "Location: " + page.Location + "\r\n") +
                        "Content-Length: " + std::to_string(page.Body.size()) + "\r\n\r\n" + page.Body;
    SendAll(fd, reply);
  }
}

TDripServer::TDripServer(std::string greeting, std::string reply, int intervalMs)
    : FGreeting(std::move(greeting)), FReply(std::move(reply)), FInterval(intervalMs) {
  FListen = BindLoopback(SOCK_STREAM, FPort);
  ::listen(FListen, 1);
  FThread = std::thread([this] {
    pollfd p{FListen, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    const int fd = ::accept(FListen, nullptr, nullptr);
    if (fd < 0) return;
    Serve(fd);
    ::close(fd);
  });
}

TDripServer::~TDripServer() {
  FStop = true;
  ::shutdown(FListen, SHUT_RDWR);
  FThread.join();
  ::close(FListen);
}

bool TDripServer::Drip(int fd, const std::string& text) {
  // Each byte is due an interval after the one before it was due: a pause that a busy machine
  // ends late shortens the next, instead of stretching the whole text by every late wake.
  using TClock = std::chrono::steady_clock;
  TClock::time_point due = TClock::now();
  for (const char c : text) {
    if (FStop || ::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return false;
    due += std::chrono::milliseconds(FInterval);
    // The wait ends early when the client goes.
    for (TClock::time_point now = TClock::now(); now < due; now = TClock::now()) {
      char probe;
      // Peeking leaves the client's bytes for Serve to read; a result of 0 means it closed its
      // side. Sleeping at most 5 ms at a time keeps this check and FStop prompt even with a long
      // interval.
      if (FStop || ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return false;
      std::this_thread::sleep_until(std::min(due, now + std::chrono::milliseconds(5)));
    }
  }
  return true;
}

void TDripServer::Serve(int fd) {
  if (!Drip(fd, FGreeting)) return;
  std::string pending;
  char buffer[4096];
  while (!FStop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
      // Whatever a line says, it gets the same reply, and several lines received together are
      // answered one after another.
      pending.erase(0, end + 2);
      if (!Drip(fd, FReply)) return;
    }
  }
}

TStalledPeer::TStalledPeer() {
  FListen = BindLoopback(SOCK_STREAM, FPort);
  ::listen(FListen, 0);
  FWatch = std::thread([this] {
    std::unique_lock lock(FLock);
    // After a minute the sockets are shut down even if the test is still stuck, which releases a
    // client blocked on this peer. The condition is checked before waiting, so a stop set earlier
    // is not missed.
    FEnd.wait_for(lock, std::chrono::minutes(1), [this] { return FStop; });
    ::shutdown(FListen, SHUT_RDWR);
    for (const int fd : FFillers) ::shutdown(fd, SHUT_RDWR);
  });
}

TStalledPeer::~TStalledPeer() {
  {
    std::lock_guard lock(FLock);
    // Set under the lock, otherwise the notification could fall between the watcher's check and
    // its wait and be lost.
    FStop = true;
  }
  FEnd.notify_all();
  FWatch.join();
  for (const int fd : FFillers) ::close(fd);
  ::close(FListen);
}

void TStalledPeer::FillQueue() {
  // A queue of length 0 holds one connection; the next is left unanswered as well.
  std::lock_guard lock(FLock);
  for (int i = 0; i < 2; ++i) {
    // Non-blocking, because the second connection is not expected to complete and a blocking
    // connect would hold up the test here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(FPort));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    FFillers.push_back(fd);
  }
  // The first has joined the queue once its handshake is done.
  pollfd p{FFillers[0], POLLOUT, 0};
  ::poll(&p, 1, 2000);
}
