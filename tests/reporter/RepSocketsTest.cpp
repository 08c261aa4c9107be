#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "platform/runtime/Kernel.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepBase64.h"
#include "reporter/RepSockets.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/reporter/MailServers.h"

namespace {

// Replies end after 30 ms of silence here instead of a second.
class ClientSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = ReplySilenceMs;
    ReplySilenceMs = 30;
  }
  void TearDown() override { ReplySilenceMs = FSaved; }
  uint32_t FSaved = 0;
};

TEST_F(ClientSocketTest, RefusedGreetingFailsWithTheSocketLogAsMessage) {
  TScriptedServer server("554 no service here\r\n", {});
  TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 2000);
  std::string reported;
  client.OnSocketError = [&](TObject*, int32_t code, const std::string& message) {
    EXPECT_EQ(code, -1);
    reported = message;
  };
  try {
    client.Open();
    FAIL() << "the greeting was accepted";
  } catch (const DArarirSocketError& e) {
    std::string log = "Connected to 127.0.0.1 port " + std::to_string(server.Port()) + "\r\n554 no service here\r\n";
    EXPECT_EQ(e.Message(), log);
    EXPECT_EQ(reported, log);
  }
}

TEST_F(ClientSocketTest, RepliesAreJudgedByTheirFirstCodeAndSecretsStayOutOfTheLog) {
  TScriptedServer server("220 ready\r\n", {"250-first\r\n250 last\r\n", "334 VXNlcm5hbWU6\r\n", "535 no\r\n"});
  TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 2000);
  client.Open();
  EXPECT_TRUE(client.SendCommand("EHLO here", {250}));
  EXPECT_TRUE(client.SendCommand("AUTH LOGIN\r\n", {334, 500, 502}));
  EXPECT_THROW(client.SendCommand(Base64EncodeString("s3cret"), {235}, true), DArarirSocketError);
  EXPECT_EQ(client.LastReplyCode, 535);
  EXPECT_EQ(client.SocketLog.find("czNjcmV0"), std::string::npos);
  EXPECT_NE(client.SocketLog.find("***\r\n535 no\r\n"), std::string::npos);
  EXPECT_FALSE(client.SendCommand("", {250}));
  client.Close();
  EXPECT_NE(server.Received().find("czNjcmV0\r\n"), std::string::npos);  // sent, only not logged
}

TEST_F(ClientSocketTest, SendTextGoesInPiecesOf1024AndReportsEach) {
  TScriptedServer server("220 ready\r\n", {});
  TZuroriZodClientSocket client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 2000);
  std::vector<std::pair<int32_t, int32_t>> events;
  client.OnDataSent = [&](TObject*, int32_t position, int32_t total) { events.emplace_back(position, total); };
  client.Open();
  // The greeting is read as a client does: a socket closed with data unread resets the
  // connection, and the reset may drop what the server has not read yet.
  std::string greeting;
  client.ReceiveWait(greeting);
  EXPECT_EQ(greeting, "220 ready\r\n");
  // No CR LF inside: the server reads it as one unfinished line and keeps all of it.
  std::string text;
  for (int i = 0; i < 2500; ++i) text += static_cast<char>('a' + i % 26);
  EXPECT_EQ(client.SendText(text), 2500);
  EXPECT_EQ(events, (std::vector<std::pair<int32_t, int32_t>>{{1025, 2500}, {2049, 2500}, {2501, 2500}}));
  EXPECT_EQ(client.SendText(""), 0);
  EXPECT_EQ(events.size(), 3u);
  client.Close();
  EXPECT_EQ(server.Received(), text);
}

TEST_F(ClientSocketTest, ConnectionFailuresRaiseAndNeverReachAnUnknownHost) {
  TZuroriZodClientSocket refused("127.0.0.1", static_cast<uint16_t>(ClosedPort()), true, 100);
  try {
    refused.Open();
    FAIL();
  } catch (const DArarirSocketError& e) {
    EXPECT_EQ(e.Message().rfind("Connection error: \"No connection could be made", 0), 0u) << e.Message();
  }
  EXPECT_FALSE(refused.Connected);
  // A name that cannot be looked up fails; it is not taken for 0.0.0.0.
  TZuroriZodClientSocket unnamed("", 25, true, 100);
  EXPECT_THROW(unnamed.Open(), DArarirSocketError);
  unnamed.QuietErrors = true;
  EXPECT_THROW(unnamed.Open(), EAbort);
}

TEST_F(ClientSocketTest, SilentServerTimesOut) {
  TScriptedServer server("", {});
  TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 50);
  try {
    client.Open();
    FAIL();
  } catch (const DArarirSocketError& e) {
    EXPECT_EQ(e.Message().rfind("Socket timeout.\r\nSocket log:\r\nConnected to 127.0.0.1", 0), 0u) << e.Message();
  }
}

// A server that never stops talking (8 MB of continuation lines, faster than the silence that
// ends a reply) gets a bounded reply: the code is taken from its first 64 KB, the rest is never
// read into memory or the log.
TEST_F(ClientSocketTest, EndlessReplyIsCutAtItsLimit) {
  std::string endless;
  while (endless.size() < 8 * 1024 * 1024) endless += "220-still talking, still talking, still talking\r\n";
  TScriptedServer server(endless, {});
  TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 2000);
  client.Open();
  EXPECT_EQ(client.LastReplyCode, 220);
  EXPECT_LE(client.SocketLog.size(), 64u * 1024 + 64);
  EXPECT_GE(client.SocketLog.size(), 64u * 1024);
  client.Close();
}

// ---- Deadlines: a server that answers slowly, or not at all ----

using TClock = std::chrono::steady_clock;

int64_t MsSince(TClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
}

// A greeting that drips a byte at a time never falls silent when the bytes come faster than the
// 30 ms of silence that ends a reply, and keeps the client waiting byte after byte when they
// come slower: either way the reply must have ended within the client's time-out (600 ms) and
// fails then, though the whole greeting would take 4 s or 24 s.
TEST_F(ClientSocketTest, ADrippingReplyFailsAtTheTimeout) {
  for (const int interval : {10, 60}) {
    SCOPED_TRACE(interval);
    TDripServer server("220 " + std::string(400, 'x') + "\r\n", "", interval);
    TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 600);
    const auto start = TClock::now();
    try {
      client.Open();
      ADD_FAILURE() << "the greeting was taken";
    } catch (const DArarirSocketError& e) {
      EXPECT_EQ(e.Message().rfind("Socket timeout. The reply did not end within 600 ms.\r\nSocket log:\r\n", 0), 0u)
          << e.Message();
    }
    EXPECT_LT(MsSince(start), 1500);
  }
}

// Each reply (8 bytes, 30 ms apart: about 270 ms with the silence behind it) is well within the
// time-out of a reply, but the exchange as a whole may last 1200 ms: the command that would
// reach beyond that fails, and says why.
TEST_F(ClientSocketTest, TheWholeExchangeEndsAtItsDeadline) {
  TDripServer server("220 hi\r\n", "250 ok\r\n", 30);
  TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 1000);
  client.ExchangeTimeout = 1200;
  const auto start = TClock::now();
  int answered = 0;
  try {
    client.Open();
    for (; answered < 20; ++answered) client.SendCommand("NOOP", {250});
    FAIL() << "20 commands answered";
  } catch (const DArarirSocketError& e) {
    EXPECT_EQ(e.Message().rfind("Socket timeout. The exchange with the server took longer than 1200 ms.", 0), 0u)
        << e.Message();
  }
  EXPECT_GE(answered, 2);
  EXPECT_LT(MsSince(start), 1700);
}

// A connect that is never answered and a send that is never read wait no longer than the
// time-out either (500 ms, where the peer gives up only after a minute).
TEST_F(ClientSocketTest, APeerThatNeverAnswersOrReadsFailsAtTheTimeout) {
  {
    TStalledPeer peer;
    peer.FillQueue();
    TZuroriZodClientSocket client("127.0.0.1", static_cast<uint16_t>(peer.Port()), true, 500);
    const auto start = TClock::now();
    try {
      client.Open();
      FAIL() << "connected";
    } catch (const DArarirSocketError& e) {
      EXPECT_EQ(e.Message().rfind("Connection error: \"A connection attempt failed", 0), 0u) << e.Message();
    }
    EXPECT_LT(MsSince(start), 1500);
    EXPECT_FALSE(client.Connected);
  }
  {
    TStalledPeer peer;
    TZuroriZodClientSocket client("127.0.0.1", static_cast<uint16_t>(peer.Port()), true, 500);
    client.Open();
    // Far more than the two sides' buffers hold.
    const std::string text(64 * 1024 * 1024, 'a');
    const auto start = TClock::now();
    try {
      client.SendText(text);
      FAIL() << "all sent";
    } catch (const DArarirSocketError& e) {
      EXPECT_EQ(e.Message().rfind("Error into \"send\": \"A connection attempt failed", 0), 0u) << e.Message();
    }
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_FALSE(client.Connected);
  }
}

// Bytes that are not text stand in the log, and so in every error, only as an escaped excerpt
// of 32 bytes; text around them and the replies to later commands are logged as they are.
TEST_F(ClientSocketTest, BytesThatAreNotTextReachTheLogOnlyAsAShortExcerpt) {
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7 + 1) % 256);
  TScriptedServer server("220 ready\r\n", {"250 ok\r\n" + noise, "250 after\r\n"});
  TZuroriZodClientSMTP client("127.0.0.1", static_cast<uint16_t>(server.Port()), true, 2000);
  client.Open();
  EXPECT_TRUE(client.SendCommand("NOOP", {250}));
  EXPECT_EQ(client.LastReply, "250 ok\r\n");
  EXPECT_EQ(client.LastReplySurplus, noise);
  EXPECT_TRUE(client.SendCommand("NOOP", {250}));
  // (i * 7 + 1) for i = 0, 1, 2...: 01 08 0F 16 1D 24 ("$") 2B ("+") 32 ("2") ...
  const std::string excerpt =
      "\\x01\\x08\\x0F\\x16\\x1D$+29@"
      "GNU\\x5Ccjqx\\x7F\\x86\\x8D\\x94\\x9B\\xA2\\xA9\\xB0\\xB7\\xBE\\xC5\\xCC\\xD3\\xDA";
  const std::string expected = "Connected to 127.0.0.1 port " + std::to_string(server.Port()) +
                               "\r\n220 ready\r\nNOOP\r\n250 ok\r\n" + excerpt + "...NOOP\r\n250 after\r\n";
  EXPECT_EQ(client.SocketLog, expected);
  client.Close();
}

// ---- The unit's start and end ----

bool SocketsWork() {
  const SOCKET s = Winsock::socket(AF_INET_, SOCK_DGRAM_, 0);
  if (s == INVALID_SOCKET) return false;
  closesocket(s);
  return true;
}

// Winsock's starts are counted. "Other" is a start another part of the program made before the
// unit's calls: the unit's end must take back its own start only, once.
TEST(SocketsUnit, ItsEndTakesBackItsOwnStartOnly) {
  const struct Case {
    std::vector<std::string> calls;
    bool other;
    bool work;
  } cases[] = {
      {{"init"}, false, true},
      {{"init", "done"}, false, false},
      {{"init", "init", "done"}, false, false},  // a second start is no start
      {{"done"}, true, true},                    // an end without a start
      {{"init", "done", "done"}, true, true},    // a second end
      {{"done", "init"}, false, true},
  };
  for (const Case& c : cases) {
    std::string row;
    for (const std::string& call : c.calls) row += call + " ";
    DoneRepSockets();  // whatever an earlier test started
    ASSERT_FALSE(SocketsWork()) << row;
    WSADATA data;
    if (c.other) {
      ASSERT_EQ(WSAStartup(0x0101, data), 0);
    }
    for (const std::string& call : c.calls) call == "init" ? InitRepSockets() : DoneRepSockets();
    EXPECT_EQ(SocketsWork(), c.work) << row << (c.other ? "after another start" : "");
    DoneRepSockets();
    if (c.other) WSACleanup();
  }
}

// ---- DNS messages ----

TEST(DnsMessage, QueryAsksForTheMailExchangerRecursively) {
  EXPECT_EQ(DnsBuildMxQuery("ab.cde"), std::string("AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                                                   "\x02"
                                                   "ab\x03"
                                                   "cde\x00\x00\x0F\x00\x01",
                                                   12 + 7 + 1 + 2 + 2));
  EXPECT_EQ(DnsWord(0x12, 0x34), 0x1234);
}

std::string Word(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

struct TDnsCase {
  const char* Name;
  std::string Answer;
  TDnsAnswer Result;
  std::string Host;
};

// The question "example.test" starts at offset 12, so a pointer C0 0C names it; "mail" + pointer
// names mail.example.test.
TEST(DnsMessage, MxAnswersAreCheckedBeforeTheirHostIsTaken) {
  const std::string mx = Word(10) + "\x04mail\xC0\x0C";
  std::string cut = DnsAnswer("example.test", 15, 0, {DnsRecord(15, mx)});
  cut.resize(cut.size() - 3);
  std::string loop = DnsAnswer("example.test", 15, 0, {});
  loop[7] = 1;
  size_t record = loop.size();
  loop += std::string("\xC0\x0C", 2) + Word(15) + Word(1) + std::string(4, '\0') + Word(6) + Word(10) + "\x01x" +
          Word(static_cast<uint16_t>(0xC000 | (record + 12 + 2)));
  std::string forward = DnsAnswer("example.test", 15, 0, {DnsRecord(15, Word(10) + std::string("\xC0\x40", 2))});
  std::string wrongId = DnsAnswer("example.test", 15, 0, {DnsRecord(15, mx)});
  wrongId[0] = 'B';
  std::string question = DnsAnswer("example.test", 15, 0, {DnsRecord(15, mx)});
  question[2] = 0x01;  // not a response
  const std::vector<TDnsCase> cases = {
      {"mx", DnsAnswer("example.test", 15, 0, {DnsRecord(15, mx)}), TDnsAnswer::Found, "mail.example.test"},
      {"alias before mx",
       DnsAnswer("example.test", 15, 0, {DnsRecord(5, std::string("\x01y\xC0\x0C", 4)), DnsRecord(15, mx)}),
       TDnsAnswer::Found, "mail.example.test"},
      {"full name", DnsAnswer("example.test", 15, 0, {DnsRecord(15, Word(5) + DnsLabels("mx.other.test"))}),
       TDnsAnswer::Found, "mx.other.test"},
      {"no mx", DnsAnswer("example.test", 15, 0, {DnsRecord(1, std::string("\x7F\0\0\x01", 4))}), TDnsAnswer::NoRecord,
       ""},
      {"no answer", DnsAnswer("example.test", 15, 0, {}), TDnsAnswer::NoRecord, ""},
      {"nxdomain", DnsAnswer("example.test", 15, 3, {}), TDnsAnswer::NoSuchName, ""},
      {"server failure", DnsAnswer("example.test", 15, 2, {}), TDnsAnswer::Invalid, ""},
      {"cut record", cut, TDnsAnswer::Invalid, ""},
      {"pointer onto itself", loop, TDnsAnswer::NoRecord, ""},
      {"pointer forwards", forward, TDnsAnswer::NoRecord, ""},
      {"other id", wrongId, TDnsAnswer::Invalid, ""},
      {"a question", question, TDnsAnswer::Invalid, ""},
      {"short", std::string("AA\x81\x80", 4), TDnsAnswer::Invalid, ""},
  };
  for (const auto& c : cases) {
    std::string host = "old";
    EXPECT_EQ(DnsParseMxAnswer(c.Answer, host), c.Result) << c.Name;
    EXPECT_EQ(host, c.Host) << c.Name;
  }
  std::string address;
  EXPECT_EQ(DnsParseAAnswer(DnsAnswer("a.test", 1, 0, {DnsRecord(1, std::string("\x7F\0\0\x01", 4))}), address),
            TDnsAnswer::Found);
  EXPECT_EQ(address, "127.0.0.1");
}

TEST(DnsMessage, NamesReadThroughBackwardPointersOnly) {
  // 1-based positions: "\x01a\x00" at 1..3, then "\x01b" + pointer to 1 at 4..7.
  const std::string m = std::string(
      "\x01"
      "a\x00\x01"
      "b\xC0\x00",
      7);
  int32_t pos = 4;
  std::string name;
  DnsReadName(m, pos, name);
  EXPECT_EQ(name, "b.a");
  EXPECT_EQ(pos, 8);  // behind the pointer
  pos = 1;
  DnsReadName(m, pos, name);
  EXPECT_EQ(name, "a");
  EXPECT_EQ(pos, 4);
  const std::string self = std::string("\xC0\x00", 2);
  pos = 1;
  DnsReadName(self, pos, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(pos, 3);
}

// ---- Mail exchanger lookup over a loopback name server ----

// The sockets unit started, as the program starts it before anything can send.
class MailExchangerTest : public ::testing::Test {
 protected:
  void SetUp() override { WinsockStartup(); }
  void Use(const TDnsResponder& server) {
    DnsPort = static_cast<uint16_t>(server.Port());
    SetDnsServers({"127.0.0.1"});
  }
  void TearDown() override {
    DnsPort = 53;
    SetDnsServers({});
    WinsockCleanup();
  }
};

std::string QuestionName(const std::string& query) {
  int32_t pos = 13;
  std::string name;
  DnsReadName(query, pos, name);
  return name;
}

uint16_t QuestionType(const std::string& query) {
  return DnsWord(static_cast<uint8_t>(query[query.size() - 4]), static_cast<uint8_t>(query[query.size() - 3]));
}

TEST_F(MailExchangerTest, ExchangerOrOwnAddressIsFoundAndFailuresEndAtOnce) {
  TDnsResponder server([](const std::string& query) -> std::string {
    std::string name = QuestionName(query);
    uint16_t type = QuestionType(query);
    if (name == "mx.test" && type == 15)
      return DnsAnswer(name, 15, 0, {DnsRecord(15, Word(1) + DnsLabels("localhost"))});
    if (name == "aonly.test" && type == 15) return DnsAnswer(name, 15, 0, {});
    if (name == "aonly.test" && type == 1) return DnsAnswer(name, 1, 0, {DnsRecord(1, std::string("\x7F\0\0\x01", 4))});
    if (name == "bare.test") return DnsAnswer(name, type, 0, {});
    if (name == "loop.test") {
      std::string m = DnsAnswer(name, 15, 0, {});
      m[7] = 1;
      return m + std::string("\xC0\x0C", 2) + Word(15) + Word(1) + std::string(4, '\0') + Word(4) + Word(1) +
             Word(static_cast<uint16_t>(0xC000 | (m.size() + 12)));
    }
    return DnsAnswer(name, type, 3, {});
  });
  Use(server);
  std::string host;
  ResolveMailExchanger("someone@mx.test", 600, host);
  EXPECT_EQ(host, "localhost");
  ResolveMailExchanger("aonly.test", 600, host);  // no "@": the whole text is the domain
  EXPECT_EQ(host, "127.0.0.1");
  for (const char* domain : {"x@nowhere.test", "x@bare.test"}) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ResolveMailExchanger(domain, 600, host), DArarirSocketError) << domain;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << domain;
  }
  // A name pointing at itself is no answer: each try asks again, then the lookup gives up.
  try {
    ResolveMailExchanger("x@loop.test", 30, host);
    FAIL();
  } catch (const DArarirSocketError& e) {
    EXPECT_EQ(e.Message(), "Cannot resolve the \"loop.test\" MX record.");
  }
}

TEST_F(MailExchangerTest, ServerListIsTheSystemsThenTheFallback) {
  TTempFolder folder;
  WriteTextFile(folder / "resolv.conf", "nameserver 10.1.2.3\nnameserver 0.0.0.0\n");
  SetResolverConfigFile(folder / "resolv.conf");
  auto list = DnsServerList();
  SetResolverConfigFile("/etc/resolv.conf");
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Strings(0), "10.1.2.3");
  EXPECT_EQ(list->Strings(1), kFallbackDnsServer);
  SetResolverConfigFile(folder / "none");
  list = DnsServerList();
  SetResolverConfigFile("/etc/resolv.conf");
  ASSERT_EQ(list->Count(), 1);  // no configured server: the fallback is still asked
}

// A reporter's helper looks up a mail exchanger before anything has started its networking: the
// system's server (the loopback one the resolver configuration names) is asked all the same, and
// it answers, so the public server is never asked.
TEST(MailExchangerLookup, FindsTheSystemsServersBeforeAnythingStartedTheNetworking) {
  TDnsResponder server([](const std::string& query) -> std::string {
    const std::string name = QuestionName(query);
    return DnsAnswer(name, 15, 0, {DnsRecord(15, Word(1) + DnsLabels("localhost"))});
  });
  TTempFolder folder;
  WriteTextFile(folder / "resolv.conf", "nameserver 127.0.0.1\n");
  SetResolverConfigFile(folder / "resolv.conf");
  DnsPort = static_cast<uint16_t>(server.Port());
  std::string host;
  EXPECT_NO_THROW(ResolveMailExchanger("someone@mx.test", 600, host));
  EXPECT_EQ(host, "localhost");
  DnsPort = 53;
  SetResolverConfigFile("/etc/resolv.conf");
}

// A network library of the test's own: its name servers are the entries given, each in a field
// of 16 characters that need not end in a zero.
std::vector<std::string> gLibraryServers;
int gLibraryCalls = 0;
DWORD LibraryNetworkParams(FIXED_INFO* info, ULONG& size) {
  ++gLibraryCalls;
  const size_t count = gLibraryServers.size();
  const ULONG needed = static_cast<ULONG>(sizeof(FIXED_INFO) + (count > 1 ? count - 1 : 0) * sizeof(IP_ADDR_STRING));
  if (!info || size < needed) {
    size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  *info = FIXED_INFO{};
  auto* more = reinterpret_cast<IP_ADDR_STRING*>(info + 1);
  IP_ADDR_STRING* entry = &info->DnsServerList;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) entry = entry->Next = new (&more[i - 1]) IP_ADDR_STRING;
    std::memcpy(entry->IpAddress.String, gLibraryServers[i].data(), std::min<size_t>(gLibraryServers[i].size(), 16));
  }
  return 0;
}

// The system's name servers come from its network library, looked up by name, asked first for
// the size and then filled; blank, all-zero and empty entries are left out, and the public server
// is asked last in every case. The resolver configuration names 10.1.2.3 throughout: a list that
// holds it was not made through the library.
TEST_F(MailExchangerTest, SystemServersComeFromTheNetworkLibraryFoundByName) {
  TTempFolder folder;
  WriteTextFile(folder / "resolv.conf", "nameserver 10.1.2.3\n");
  SetResolverConfigFile(folder / "resolv.conf");
  const TLibraryEntry own{"GetNetworkParams", reinterpret_cast<void*>(&LibraryNetworkParams)};
  const struct {
    const char* name;
    std::vector<TLibraryEntry> entries;  // of the library registered
    bool missing;                        // the system has no such library
    std::vector<std::string> servers;    // the library's answer
    std::vector<std::string> expected;   // before the public server
    int calls;
  } cases[] = {
      {"padded, zero and empty entries",
       {own},
       false,
       {"  10.0.0.7      ", "0.0.0.0", " ", "10.0.0.8"},
       {"10.0.0.7", "10.0.0.8"},
       2},
      {"a full field without its zero", {own}, false, {"100.100.100.1001"}, {"100.100.100.1001"}, 2},
      {"no server", {own}, false, {}, {}, 2},
      {"a library without the entry", {}, false, {"10.0.0.7"}, {}, 0},
      {"no library", {own}, true, {"10.0.0.7"}, {}, 0},
  };
  for (const auto& c : cases) {
    RegisterSystemLibrary("IPHLPAPI.DLL", c.entries);
    SetLibraryMissing("IPHLPAPI.DLL", c.missing);
    gLibraryServers = c.servers;
    gLibraryCalls = 0;
    const std::unique_ptr<TStringList> list = DnsServerList();
    std::vector<std::string> got;
    for (int32_t i = 0; i < list->Count(); ++i) got.push_back(list->Strings(i));
    std::vector<std::string> expected = c.expected;
    expected.push_back(kFallbackDnsServer);
    EXPECT_EQ(got, expected) << c.name;
    EXPECT_EQ(gLibraryCalls, c.calls) << c.name;
    EXPECT_EQ(LibraryLoadCount("IPHLPAPI.DLL"), 0) << c.name << ": the library is freed after the look-up";
  }
  // The system's library again, for the tests that run after this one in the same process.
  RegisterSystemLibrary("IPHLPAPI.DLL", {{"GetNetworkParams", reinterpret_cast<void*>(&GetNetworkParams)}});
  SetLibraryMissing("IPHLPAPI.DLL", false);
  SetResolverConfigFile("/etc/resolv.conf");
}

}  // namespace
