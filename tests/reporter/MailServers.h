// Loopback servers for the mail tests: a TCP server that answers from a script and records what
// it received, and a UDP name server that answers every query with a hand-made message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Accepts one connection on 127.0.0.1; sends the greeting, then one reply per received line
// (the data of a DATA command, up to CR LF "." CR LF, counts as one line) in script order. An
// empty reply closes the connection.
class TScriptedServer {
 public:
  TScriptedServer(std::string greeting, std::vector<std::string> replies);
  // One script per connection, taken one after the other.
  struct TScript {
    std::string Greeting;
    std::vector<std::string> Replies;
  };
  explicit TScriptedServer(std::vector<TScript> sessions);
  ~TScriptedServer();
  int Port() const { return FPort; }
  // Everything received, once the client has gone.
  std::string Received();

 private:
  void Run();
  void Serve(int fd, const TScript& script);
  int FListen = -1;
  int FPort = 0;
  std::vector<TScript> FSessions;
  std::string FReceived;
  std::thread FThread;
};

// Answers each UDP query with answer(query); an empty answer sends nothing.
class TDnsResponder {
 public:
  explicit TDnsResponder(std::function<std::string(const std::string& query)> answer);
  ~TDnsResponder();
  int Port() const { return FPort; }
  int Queries() const { return FQueries; }

 private:
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FQueries{0};
  std::function<std::string(const std::string&)> FAnswer;
  std::thread FThread;
};

// A DNS answer built by hand: header (id "AA", response flags, rcode), the question of name
// with type, then the given answer records (already encoded).
std::string DnsAnswer(const std::string& name, uint16_t type, uint8_t rcode, const std::vector<std::string>& records);
// One record owned by the question's name (a pointer to offset 12).
std::string DnsRecord(uint16_t type, const std::string& data);
std::string DnsLabels(const std::string& name);

// An HTTP server on 127.0.0.1 answering each request with page(method, target, body): the
// status and the body (HTML). Every request is recorded as "METHOD target" + LF + body.
class THttpMock {
 public:
  struct TPage {
    TPage(int status = 200, std::string body = "", std::string location = "")
        : Status(status), Body(std::move(body)), Location(std::move(location)) {}
    int Status;
    std::string Body;
    std::string Location;  // a redirect's target
  };
  explicit THttpMock(
      std::function<TPage(const std::string& method, const std::string& target, const std::string& body)> page);
  ~THttpMock();
  int Port() const { return FPort; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/"; }
  std::vector<std::string> Requests();

 private:
  void Serve(int fd);
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::function<TPage(const std::string&, const std::string&, const std::string&)> FPage;
  std::mutex FLock;
  std::vector<std::string> FRequests;
  std::thread FThread;
};

// The value of a field of a recorded request's form, URL-encoded or multipart; "(not posted)"
// when the form has no such field.
std::string PostedField(const std::string& request, const std::string& name);

// A server that answers slowly: it accepts one connection on 127.0.0.1, sends the greeting one
// byte every intervalMs, then answers each line it receives with the reply, sent the same way.
// It ends when the client goes, or when it is destroyed.
class TDripServer {
 public:
  TDripServer(std::string greeting, std::string reply, int intervalMs);
  ~TDripServer();
  int Port() const { return FPort; }

 private:
  void Serve(int fd);
  // One byte after the other; false once the client has gone or the server ends.
  bool Drip(int fd, const std::string& text);
  int FListen = -1;
  int FPort = 0;
  std::string FGreeting, FReply;
  int FInterval;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// A peer that never takes part: a listener whose queue of connections is full, so that a new
// connect is never answered, and whose one queued connection never reads, so that what is sent
// to it stays unread. After a minute it closes, so that a client without a time-out of its own
// still ends.
class TStalledPeer {
 public:
  TStalledPeer();
  ~TStalledPeer();
  int Port() const { return FPort; }
  // Fills the queue: from now on a connect to the port is not answered.
  void FillQueue();

 private:
  int FListen = -1;
  int FPort = 0;
  std::vector<int> FFillers;
  std::mutex FLock;
  std::condition_variable FEnd;
  bool FStop = false;
  std::thread FWatch;
};
