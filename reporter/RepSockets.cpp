#include "reporter/RepSockets.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/runtime/Modules.h"
#include "platform/runtime/SysTime.h"
#include "reporter/RepCore.h"

namespace {

// Whether this unit started Winsock; a send thread may start it while another ends it.
std::mutex gStartLock;
bool gWinsockStarted = false;
std::mutex gDnsLock;
std::vector<std::string> gDnsServers;  // set by tests; empty: the system's

constexpr const char* kCrLf = "\r\n";

std::string LastSocketErrorText() { return WinsockErrorText(WSAGetLastError()); }

uint8_t At(const std::string& message, int32_t pos) {
  return static_cast<uint8_t>(message[static_cast<size_t>(pos - 1)]);
}

// Ticks wrap after 49 days; a deadline is never that far away.
bool Passed(uint32_t deadline) { return static_cast<int32_t>(GetTickCount() - deadline) >= 0; }

// How much of a reply that is not text the log shows.
constexpr size_t kRawExcerpt = 32;

bool IsText(unsigned char c) { return (c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t'; }

void AppendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  if (c >= 32 && c < 127 && c != '\\') {
    out += static_cast<char>(c);
    return;
  }
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string PrintableExcerpt(const std::string& bytes, size_t limit) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) AppendEscaped(out, static_cast<unsigned char>(bytes[i]));
  if (bytes.size() > limit) out += "...";
  return out;
}

uint16_t DnsPort = 53;
const char* const kFallbackDnsServer = "9.9.9.9";
// A new client waits this long for the rest of a reply (tests shorten it).
uint32_t ReplySilenceMs = 1000;

bool WinsockStartup() {
  std::lock_guard lock(gStartLock);
  if (gWinsockStarted) return true;
  WSADATA data;
  bool ok = WSAStartup(0x0101, data) == 0;
  gWinsockStarted = true;
  return ok;
}

// Only this unit's own start is taken back: the starts are counted, and one that another part
// of the program made keeps its sockets working.
bool WinsockCleanup() {
  std::lock_guard lock(gStartLock);
  if (!gWinsockStarted) return true;
  gWinsockStarted = false;
  return WSACleanup() == 0;
}

void InitRepSockets() {
  RunGuardedSection([] { WinsockStartup(); }, "RepSockets.Init");
}

void DoneRepSockets() {
  RunGuardedSection([] { WinsockCleanup(); }, "RepSockets.Done");
}

// ---- Client socket ----

TZuroriZodClientSocket::TZuroriZodClientSocket(const std::string& host, uint16_t port, bool stream, uint32_t timeout)
    : Timeout(timeout),
      SilenceMs(ReplySilenceMs),
      FHost(host),
      FPort(port),
      FSocketType(stream ? SOCK_STREAM_ : SOCK_DGRAM_) {}

TZuroriZodClientSocket::~TZuroriZodClientSocket() {
  // A socket whose connect failed half-way is closed too.
  if (!Connected && FSocket == INVALID_SOCKET) return;
  try {
    Close();
  } catch (const Exception&) {
    // A destructor reports nothing: the connection is gone either way.
  }
}

void TZuroriZodClientSocket::Fail(const std::string& format, std::initializer_list<TFormatArg> args) {
  std::string message = Format(format, args);
  if (SocketLog.empty() || message.find(SocketLog) == std::string::npos)
    message += std::string(kCrLf) + "Socket log:" + kCrLf + SocketLog;
  if (OnSocketError) OnSocketError(this, -1, message);
  if (QuietErrors) throw EAbort(message);
  throw DArarirSocketError(message);
}

uint32_t TZuroriZodClientSocket::ResolveHost(const std::string& name) {
  uint32_t address = 0;
  // A name that cannot be looked up is an error, never the address 0.0.0.0.
  if (!Winsock::gethostbyname(name, address))
    Fail("Cannot resolve the host \"%s\": \"%s\"", {name, LastSocketErrorText()});
  return address;
}

uint32_t TZuroriZodClientSocket::WaitLimit() const {
  if (ExchangeTimeout == 0) return Timeout;
  const uint32_t spent = GetTickCount() - FOpenedAt;
  return spent >= ExchangeTimeout ? 0 : std::min(Timeout, ExchangeTimeout - spent);
}

uint32_t TZuroriZodClientSocket::ReplyDeadline() const { return GetTickCount() + WaitLimit(); }

void TZuroriZodClientSocket::FailTimedOut(const std::string& what) {
  if (ExchangeTimeout != 0 && WaitLimit() == 0)
    Fail("Socket timeout. The exchange with the server took longer than %d ms.", {ExchangeTimeout});
  Fail("Socket timeout.%s", {what.empty() ? what : " " + what});
}

void TZuroriZodClientSocket::LimitSend() {
  const uint32_t limit = WaitLimit();
  if (limit == 0) FailTimedOut("");
  // A stream socket's connect and send wait at most this long; a time-out of 0 would wait
  // without end.
  if (FSocketType == SOCK_STREAM_) Winsock::setsockopt(FSocket, SOL_SOCKET_, SO_SNDTIMEO_, limit);
}

void TZuroriZodClientSocket::Open() {
  if (Connected) return;
  FOpenedAt = GetTickCount();
  FRawLogged = 0;
  WinsockStartup();
  uint32_t address = ResolveHost(FHost);
  FSocket = Winsock::socket(AF_INET_, FSocketType, 0);
  if (FSocket == INVALID_SOCKET) Fail("Invalid socket: \"%s\".", {LastSocketErrorText()});
  FAddress.sin_addr = address;
  FAddress.sin_port = htons_(FPort);
  unsigned long blocking = 0;
  ioctlsocket(FSocket, FIONBIO_, blocking);
  LimitSend();
  if (Winsock::connect(FSocket, FAddress) != 0) {
    std::string text = LastSocketErrorText();
    closesocket(FSocket);
    FSocket = INVALID_SOCKET;
    Fail("Connection error: \"%s\"", {text});
  }
  Connected = true;
  auto* b = reinterpret_cast<const uint8_t*>(&FAddress.sin_addr);
  SocketLog = Format("Connected to %d.%d.%d.%d port %d", {b[0], b[1], b[2], b[3], FPort}) + kCrLf;
}

void TZuroriZodClientSocket::CloseAndFail(const std::string& format, const std::string& detail) {
  // The detail is taken before the close ends the session that holds it; the log survives the
  // close, so that the failure shows what was said before.
  const std::string text = detail;
  const std::string log = SocketLog;
  Close();
  SocketLog = log;
  Fail(format, {text});
}

void TZuroriZodClientSocket::StartTls() {
  if (!Connected) Fail("Cannot start TLS: not connected.", {});
  const int32_t early = ReceiveAvailable(nullptr, -1);
  if (early > 0) CloseAndFail("TLS error: \"%s\"", Format("The server sent %d bytes before the handshake.", {early}));
  const uint32_t limit = WaitLimit();
  if (limit == 0) FailTimedOut("");
  FTls = std::make_unique<TTlsSession>(FSocket);
  if (!FTls->Connect(FHost, limit)) CloseAndFail("TLS error: \"%s\"", FTls->ErrorText());
  SocketLog += "TLS started (" + FTls->Protocol() + ")" + kCrLf;
}

void TZuroriZodClientSocket::Close() {
  FTls.reset();  // the session's end goes out before the socket closes
  if (FSocket != INVALID_SOCKET && closesocket(FSocket) != 0) {
    FSocket = INVALID_SOCKET;
    Connected = false;
    Fail("Cannot close the socket: \"%s\"", {LastSocketErrorText()});
  }
  FSocket = INVALID_SOCKET;
  FAddress = SOCKADDR_IN{};
  Connected = false;
  SocketLog.clear();
}

int32_t TZuroriZodClientSocket::SendBuffer(const void* data, int32_t length) {
  if (!Connected) return 0;
  // A new command: the reply to come is logged afresh.
  FRawLogged = 0;
  if (FTls) {
    const uint32_t limit = WaitLimit();
    if (limit == 0) FailTimedOut("");
    const int sent = FTls->Send(data, length, limit);
    if (sent != SOCKET_ERROR) return sent;
    CloseAndFail("Error into \"send\": \"%s\"", FTls->ErrorText());
  }
  LimitSend();
  int sent = Winsock::send(FSocket, data, length, 0);
  if (sent != SOCKET_ERROR) return sent;
  int code = WSAGetLastError();
  if (code == WSAEWOULDBLOCK) return -1;
  // The log survives the close, so that the failure shows what was said before.
  std::string log = SocketLog;
  Close();
  SocketLog = log;
  if (code != 0) Fail("Error into \"send\": \"%s\"", {WinsockErrorText(code)});
  return -1;
}

int32_t TZuroriZodClientSocket::SendText(const std::string& text) {
  int32_t total = 0;
  int32_t length = static_cast<int32_t>(text.size());
  // A piece sent in part (its send ran out of time on the way) is followed by its rest, whose
  // send then fails with the time-out.
  for (int32_t pos = 0; pos < length;) {
    int32_t piece = std::min<int32_t>(1024, length - pos);
    int32_t sent = SendBuffer(text.data() + pos, piece);
    if (sent <= 0) break;
    total += sent;
    pos += sent;
    if (OnDataSent) OnDataSent(this, pos + 1, length);
  }
  return total;
}

int32_t TZuroriZodClientSocket::ReceiveAvailable(void* buffer, int32_t size) {
  if (!Connected) return 0;
  if (FTls) {
    const int got = size == -1 ? FTls->Pending() : FTls->Receive(buffer, size);
    if (got != SOCKET_ERROR) return got;
    CloseAndFail("Error into \"recv\": \"%s\"", FTls->ErrorText());
  }
  if (size == -1) {
    unsigned long pending = 0;
    if (ioctlsocket(FSocket, FIONREAD_, pending) != 0) return 0;
    return static_cast<int32_t>(pending);
  }
  int got = Winsock::recv(FSocket, buffer, size, 0);
  if (got != SOCKET_ERROR) return got;
  int code = WSAGetLastError();
  if (code == WSAEWOULDBLOCK) return 0;
  std::string log = SocketLog;
  Close();
  SocketLog = log;
  if (code != 0) Fail("Error into \"recv\": \"%s\"", {WinsockErrorText(code)});
  return 0;
}

void TZuroriZodClientSocket::LogReceived(const std::string& piece) {
  for (const char c : piece) {
    const auto u = static_cast<unsigned char>(c);
    if (FRawLogged == 0 && IsText(u)) {
      SocketLog += c;
      continue;
    }
    if (FRawLogged < kRawExcerpt) AppendEscaped(SocketLog, u);
    if (++FRawLogged == kRawExcerpt + 1) SocketLog += "...";
  }
}

void TZuroriZodClientSocket::ReceiveBefore(std::string& text, uint32_t deadline) {
  text.clear();
  while (text.size() < kMaxReceiveText) {
    int32_t waiting = std::min(ReceiveAvailable(nullptr, -1), static_cast<int32_t>(kMaxReceiveText - text.size()));
    if (waiting <= 0) return;
    std::string piece(static_cast<size_t>(waiting), '\0');
    int32_t got = ReceiveAvailable(piece.data(), waiting);
    if (got <= 0) return;
    piece.resize(static_cast<size_t>(got));
    text += piece;
    LogReceived(piece);
    // A datagram is a whole answer.
    if (FSocketType == SOCK_DGRAM_) return;
    // A peer that keeps dripping never falls silent: the deadline ends the reply.
    uint32_t start = GetTickCount();
    while (ReceiveAvailable(nullptr, -1) == 0 && Connected) {
      if (GetTickCount() - start > SilenceMs || Passed(deadline)) return;
      Sleep(1);
    }
    if (Passed(deadline)) return;
  }
}

void TZuroriZodClientSocket::ReceiveText(std::string& text) { ReceiveBefore(text, ReplyDeadline()); }

void TZuroriZodClientSocket::WaitBefore(std::string& text, uint32_t deadline) {
  for (;;) {
    ReceiveBefore(text, deadline);
    if (!text.empty() || Passed(deadline) || !Connected) return;
    Sleep(1);
  }
}

void TZuroriZodClientSocket::ReceiveWait(std::string& text) { WaitBefore(text, ReplyDeadline()); }

void TZuroriZodClientSocket::ReceiveOrFail(std::string& text) {
  ReceiveWait(text);
  if (text.empty()) FailTimedOut("");
}

// ---- SMTP ----

void TZuroriZodClientSMTP::Open() {
  TZuroriZodClientSocket::Open();
  if (!ReplyIs({220})) Fail("%s", {SocketLog});
}

namespace {

// Where the first whole reply of the text ends: behind the first line, ended by CR LF, whose
// code is not followed by "-"; npos while there is none.
size_t ReplyEnd(const std::string& text) {
  for (size_t start = 0;;) {
    const size_t end = text.find(kCrLf, start);
    if (end == std::string::npos) return end;
    if (!(end - start > 3 && text[start + 3] == '-')) return end + 2;
    start = end + 2;
  }
}

}  // namespace

bool TZuroriZodClientSMTP::ReplyIs(std::initializer_list<uint16_t> codes) {
  const uint32_t deadline = ReplyDeadline();
  std::string reply;
  WaitBefore(reply, deadline);
  if (reply.empty()) FailTimedOut("");
  // The rest of a reply of several lines that came in more than one piece; a reply that has
  // filled its room already is judged as it stands, so that an endless one stays bounded, and
  // so is one whose server hung up.
  for (std::string more;
       ReplyEnd(reply) == std::string::npos && Connected && reply.size() < kMaxReceiveText && !Passed(deadline);
       reply += more) {
    WaitBefore(more, deadline);
    if (more.empty()) break;
  }
  const size_t end = ReplyEnd(reply);
  if (end == std::string::npos && Connected && reply.size() < kMaxReceiveText)
    FailTimedOut(Format("The reply did not end within %d ms.", {Timeout}));
  LastReply = reply.substr(0, end);
  LastReplySurplus = end == std::string::npos ? "" : reply.substr(end);
  size_t digits = 0;
  while (digits < reply.size() && digits < 9 && reply[digits] >= '0' && reply[digits] <= '9') ++digits;
  if (digits == 0) return false;
  int32_t code = std::stoi(reply.substr(0, digits));
  LastReplyCode = code;
  for (uint16_t c : codes)
    if (c == code) return true;
  return false;
}

bool TZuroriZodClientSMTP::SendCommand(const std::string& command, std::initializer_list<uint16_t> codes, bool secret) {
  if (command.empty()) return false;
  std::string text = command;
  if (text.size() < 2 || text.compare(text.size() - 2, 2, kCrLf) != 0) text += kCrLf;
  bool ok = false;
  if (SendText(text) == static_cast<int32_t>(text.size())) {
    SocketLog += secret ? std::string("***") + kCrLf : text;
    ok = ReplyIs(codes);
  }
  if (!ok) Fail("%s", {SocketLog});
  return ok;
}

void TZuroriZodClientSMTP::StartTls() {
  if (!LastReplySurplus.empty())
    CloseAndFail("TLS error: \"%s\"", Format("The server sent %d bytes behind its reply to STARTTLS: %s",
                                             {LastReplySurplus.size(), PrintableExcerpt(LastReplySurplus, 16)}));
  TZuroriZodClientSocket::StartTls();
}

bool SmtpOffersStartTls(const std::string& ehloReply) {
  // Each extension is a line "250-KEYWORD" or, the last one, "250 KEYWORD".
  for (size_t at = 0; at < ehloReply.size();) {
    size_t end = ehloReply.find(kCrLf, at);
    if (end == std::string::npos) end = ehloReply.size();
    const std::string line = ehloReply.substr(at, end - at);
    if (line.size() >= 4 && (line[3] == '-' || line[3] == ' ') && UpperCase(Trim(line.substr(4))) == "STARTTLS")
      return true;
    at = end + 2;
  }
  return false;
}

// ---- DNS ----

std::string DnsServerText(const char* address) {
  std::string text(address, strnlen(address, 16));
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

void AddDnsServer(TStringList& list, const std::string& address) {
  if (!address.empty() && address != "0.0.0.0") list.Add(address);
}

void SetDnsServers(const std::vector<std::string>& servers) {
  std::lock_guard guard(gDnsLock);
  gDnsServers = servers;
}

std::unique_ptr<TStringList> DnsServerList() {
  auto list = std::make_unique<TStringList>();
  {
    std::lock_guard guard(gDnsLock);
    if (!gDnsServers.empty()) {
      for (const auto& s : gDnsServers) list->Add(s);
      return list;
    }
  }
  // A system without the network settings' library still has the public server.
  const TLoadedLibrary iphlpapi("IPHLPAPI.DLL");
  const auto networkParams = iphlpapi.Entry<DWORD (*)(FIXED_INFO*, ULONG&)>("GetNetworkParams");
  ULONG size = 0;
  if (networkParams && networkParams(nullptr, size) == ERROR_BUFFER_OVERFLOW && size >= sizeof(FIXED_INFO)) {
    std::vector<uint64_t> buffer((size + 7) / 8);
    auto* info = reinterpret_cast<FIXED_INFO*>(buffer.data());
    if (networkParams(info, size) == 0)
      for (IP_ADDR_STRING* e = &info->DnsServerList; e; e = e->Next)
        AddDnsServer(*list, DnsServerText(e->IpAddress.String));
  }
  list->Add(kFallbackDnsServer);
  return list;
}

uint16_t DnsWord(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>((hi << 8) | lo); }

std::string DnsEncodeName(const std::string& domain) {
  std::string out;
  size_t pos = 0;
  while (pos <= domain.size()) {
    size_t dot = std::min(domain.find('.', pos), domain.size());
    std::string label = domain.substr(pos, std::min<size_t>(dot - pos, 63));
    if (!label.empty()) out += static_cast<char>(label.size()) + label;
    pos = dot + 1;
  }
  return out;
}

std::string DnsBuildQuery(const std::string& domain, uint16_t type) {
  std::string q("AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
  q += DnsEncodeName(domain);
  q += '\0';
  q += static_cast<char>(type >> 8);
  q += static_cast<char>(type & 0xFF);
  q += std::string("\x00\x01", 2);  // class IN
  return q;
}

std::string DnsBuildMxQuery(const std::string& domain) { return DnsBuildQuery(domain, 15); }

void DnsReadName(const std::string& message, int32_t& pos, std::string& name) {
  name.clear();
  const int32_t length = static_cast<int32_t>(message.size());
  int32_t p = pos;
  int32_t after = 0;  // behind the first pointer followed
  int32_t limit = p;  // a pointer must point before this
  bool ok = false;
  for (;;) {
    if (p < 1 || p > length) break;
    uint8_t b = At(message, p);
    if (b >= 192) {
      if (p + 1 > length) break;
      int32_t target = 1 + (((b & 63) << 8) | At(message, p + 1));
      if (target >= limit) break;  // forwards or onto itself: a loop
      if (!after) after = p + 2;
      limit = target;
      p = target;
      continue;
    }
    if (b == 0) {
      ok = true;
      ++p;
      break;
    }
    if (b >= 64 || p + b > length || name.size() + b + 1 > 255) break;
    name += message.substr(static_cast<size_t>(p), b) + ".";
    p += b + 1;
  }
  if (!ok) {
    name.clear();
    pos = length + 1;
    return;
  }
  if (!name.empty()) name.pop_back();
  pos = after ? after : p;
}

int32_t DnsReadMxRecord(const std::string& message, int32_t pos, std::string& host) {
  host.clear();
  if (pos < 1 || pos + 1 > static_cast<int32_t>(message.size())) return 0;
  int32_t namePos = pos + 2;
  DnsReadName(message, namePos, host);
  return host.empty() ? 0 : DnsWord(At(message, pos), At(message, pos + 1));
}

namespace {

// Walks the answer section; found(type, rdata position, rdata length) returns true to stop.
template <typename Found>
TDnsAnswer WalkAnswers(const std::string& answer, Found found) {
  const int32_t length = static_cast<int32_t>(answer.size());
  if (length < 12 || answer[0] != 'A' || answer[1] != 'A' || !(At(answer, 3) & 0x80)) return TDnsAnswer::Invalid;
  uint8_t rcode = At(answer, 4) & 0x0F;
  if (rcode == 3) return TDnsAnswer::NoSuchName;
  if (rcode != 0 || DnsWord(At(answer, 5), At(answer, 6)) != 1) return TDnsAnswer::Invalid;
  int32_t count = DnsWord(At(answer, 7), At(answer, 8));
  int32_t pos = 13;
  std::string name;
  DnsReadName(answer, pos, name);
  pos += 4;  // question type and class
  for (int32_t i = 0; i < count; ++i) {
    DnsReadName(answer, pos, name);  // the owner
    if (pos + 10 > length + 1) return TDnsAnswer::Invalid;
    uint16_t type = DnsWord(At(answer, pos), At(answer, pos + 1));
    uint16_t cls = DnsWord(At(answer, pos + 2), At(answer, pos + 3));
    int32_t dataLength = DnsWord(At(answer, pos + 8), At(answer, pos + 9));
    int32_t data = pos + 10;
    if (data + dataLength > length + 1) return TDnsAnswer::Invalid;
    if (cls == 1 && found(type, data, dataLength)) return TDnsAnswer::Found;
    pos = data + dataLength;
  }
  return TDnsAnswer::NoRecord;
}

}  // namespace

TDnsAnswer DnsParseMxAnswer(const std::string& answer, std::string& host) {
  host.clear();
  return WalkAnswers(answer, [&](uint16_t type, int32_t data, int32_t dataLength) {
    if (type != 15 || dataLength < 3) return false;
    // The exchange's name is read from the answer cut after this record.
    DnsReadMxRecord(answer.substr(0, static_cast<size_t>(data + dataLength - 1)), data, host);
    return !host.empty();
  });
}

TDnsAnswer DnsParseAAnswer(const std::string& answer, std::string& address) {
  address.clear();
  return WalkAnswers(answer, [&](uint16_t type, int32_t data, int32_t dataLength) {
    if (type != 1 || dataLength != 4) return false;
    address =
        Format("%d.%d.%d.%d", {At(answer, data), At(answer, data + 1), At(answer, data + 2), At(answer, data + 3)});
    return true;
  });
}

namespace {

// One query to one server; the answer, empty when none came in time.
std::string AskDnsServer(const std::string& server, uint32_t timeout, const std::string& query) {
  TZuroriZodClientSocket socket(server, DnsPort, false, timeout);
  socket.Open();
  std::string answer;
  if (socket.SendText(query) == static_cast<int32_t>(query.size())) socket.ReceiveWait(answer);
  return answer;
}

}  // namespace

void ResolveMailExchanger(const std::string& email, uint32_t timeout, std::string& host) {
  host.clear();
  size_t at = email.find('@');
  std::string domain = at == std::string::npos ? email : email.substr(at + 1);
  uint32_t t = (timeout + 150) / 3;
  // The sockets below would start the networking anyway; started first, it has the system's
  // network library ready for the list of servers (a reporter's helper starts nothing before).
  WinsockStartup();
  auto servers = DnsServerList();
  bool settled = false;  // a server has answered for good
  for (int32_t i = 0; i < servers->Count() && host.empty() && !settled; ++i) {
    for (uint32_t j = 0; j < 3 && host.empty() && !settled; ++j) {
      std::string answer = AskDnsServer(servers->Strings(i), j * 100 + t, DnsBuildMxQuery(domain));
      if (answer.empty()) continue;
      TDnsAnswer result = DnsParseMxAnswer(answer, host);
      if (result == TDnsAnswer::NoSuchName) settled = true;
      // A domain without a mail exchanger takes mail at its own address.
      if (result == TDnsAnswer::NoRecord) {
        std::string a = AskDnsServer(servers->Strings(i), j * 100 + t, DnsBuildQuery(domain, 1));
        if (!a.empty() && DnsParseAAnswer(a, host) == TDnsAnswer::NoSuchName) settled = true;
        if (host.empty()) settled = true;  // the server answered: nothing to deliver to
      }
    }
  }
  if (host.empty()) throw DArarirSocketError(Format("Cannot resolve the \"%s\" MX record.", {domain}));
}
