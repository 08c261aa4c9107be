// The reporter's own mail transport: a blocking IPv4 client socket that keeps a text log of the
// whole exchange and can switch to TLS during its session, an SMTP command layer over it, and
// the lookup of a domain's mail exchanger by a DNS query of its own over UDP. Every failure
// raises DArarirSocketError whose message ends with the socket log, so that a failed delivery
// shows what was said; AUTH payloads never reach the log, and what a server sends stands in it
// as printable text (bytes that are not text only as a short escaped excerpt). Every wait has a
// deadline: a connect, a send and a whole reply each the client's Timeout, and all of them
// together the ExchangeTimeout, so that a server that answers slowly, or a byte at a time,
// cannot hold the client. A client belongs to the thread that uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/SecureSocket.h"
#include "platform/net/Sockets.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/SysUtils.h"

DECLARE_EXCEPTION(DArarirSocketError, Exception)

class TZuroriZodClientSocket : public TObject {
 public:
  CLASS_INFO(TZuroriZodClientSocket, TObject)
  TZuroriZodClientSocket(const std::string& host, uint16_t port, bool stream, uint32_t timeout);
  ~TZuroriZodClientSocket() override;
  TZuroriZodClientSocket(const TZuroriZodClientSocket&) = delete;
  TZuroriZodClientSocket& operator=(const TZuroriZodClientSocket&) = delete;

  virtual void Open();
  virtual void Close();
  int32_t SendBuffer(const void* data, int32_t length);
  int32_t SendText(const std::string& text);
  // Size -1 answers how many bytes wait.
  int32_t ReceiveAvailable(void* buffer, int32_t size);
  // What arrives until the peer has been silent for SilenceMs (a datagram socket: one datagram),
  // at most kMaxReceiveText bytes and no longer than the time a reply has: a peer that never
  // falls silent cannot hold the client or fill its memory.
  void ReceiveText(std::string& text);
  static constexpr size_t kMaxReceiveText = 64 * 1024;
  // ReceiveText until something came, within the time a reply has.
  void ReceiveWait(std::string& text);
  // ReceiveWait; nothing fails with "Socket timeout.".
  void ReceiveOrFail(std::string& text);
  // The first IPv4 address of the name in network order; a failed lookup fails.
  uint32_t ResolveHost(const std::string& name);
  // Switches the open connection to TLS with the host it was opened for: from here on
  // everything sent and received is encrypted. A failed handshake or a refused certificate
  // closes the connection and fails, and so do bytes that wait before the handshake (the
  // server speaks only after the client's hello).
  virtual void StartTls();
  [[noreturn]] void Fail(const std::string& format, std::initializer_list<TFormatArg> args);

  // How long a connect, a send or a whole reply may take, in ms.
  uint32_t Timeout = 0;
  // How long the whole exchange may take from the start of Open, in ms; 0 sets no limit.
  uint32_t ExchangeTimeout = 0;
  bool Connected = false;
  std::string SocketLog;
  std::function<void(TObject* sender, int32_t code, const std::string& message)> OnSocketError;
  std::function<void(TObject* sender, int32_t position, int32_t total)> OnDataSent;
  bool QuietErrors = false;
  // How long a reply may pause before it counts as complete.
  uint32_t SilenceMs = 1000;

 protected:
  SOCKADDR_IN FAddress;
  std::string FHost;
  uint16_t FPort;
  int32_t FSocketType;
  SOCKET FSocket = INVALID_SOCKET;
  std::unique_ptr<TTlsSession> FTls;

  // The tick by which a reply begun now must have ended: Timeout from now, or the end of the
  // exchange when that comes first.
  uint32_t ReplyDeadline() const;
  // ReceiveText and ReceiveWait with the deadline given.
  void ReceiveBefore(std::string& text, uint32_t deadline);
  void WaitBefore(std::string& text, uint32_t deadline);
  // Fails with "Socket timeout." and, when the whole exchange has run out, says so.
  [[noreturn]] void FailTimedOut(const std::string& what);
  // Closes the connection, keeping its log, and fails with the format and its one detail.
  [[noreturn]] void CloseAndFail(const std::string& format, const std::string& detail);

 private:
  // The time a wait begun now may take: Timeout, cut to what is left of the exchange (0 when
  // nothing is left).
  uint32_t WaitLimit() const;
  // Gives a blocking connect or send the time a wait may take; fails when none is left.
  void LimitSend();
  // Appends what the server sent to the log: text as it is; from the first byte of a reply
  // that is not text on, a short escaped excerpt.
  void LogReceived(const std::string& piece);
  uint32_t FOpenedAt = 0;
  // Of the reply being logged: bytes that are not text, shown or passed over.
  size_t FRawLogged = 0;
};

// Bytes as printable text: printable ASCII as it is, any other byte (CR and LF too) as \xNN,
// the whole cut after limit bytes with "...".
std::string PrintableExcerpt(const std::string& bytes, size_t limit);

class TZuroriZodClientSMTP : public TZuroriZodClientSocket {
 public:
  CLASS_INFO(TZuroriZodClientSMTP, TZuroriZodClientSocket)
  using TZuroriZodClientSocket::TZuroriZodClientSocket;
  // Connects and expects the 220 greeting.
  void Open() override;
  // Reads a whole reply (a reply of several lines ends with the line whose code is followed by
  // a blank) and tells whether its code is one of codes. A reply that has not ended within the
  // time a reply has fails.
  bool ReplyIs(std::initializer_list<uint16_t> codes);
  // Nothing may stand between the reply to STARTTLS and the handshake: a server that sends
  // more (an attack on the protocol, or a broken server) fails at once.
  void StartTls() override;
  // Sends the command (CR LF appended) and expects one of the codes, else fails. A secret
  // command (an AUTH payload) stands in the log as "***".
  bool SendCommand(const std::string& command, std::initializer_list<uint16_t> codes, bool secret = false);
  // The code of the last reply read (0 before any), and the reply.
  int32_t LastReplyCode = 0;
  std::string LastReply;
  // What came behind the last whole reply, unasked.
  std::string LastReplySurplus;
};

// Whether an EHLO reply lists the STARTTLS extension.
bool SmtpOffersStartTls(const std::string& ehloReply);

// Winsock started once for the unit's sockets (a second start is no start), and that start
// taken back; a cleanup without a start does nothing.
bool WinsockStartup();
bool WinsockCleanup();
// The unit's start-up and shut-down, each in its guarded section: Winsock started and cleaned up.
void InitRepSockets();
void DoneRepSockets();

// ---- Mail exchanger lookup ----

// The DNS servers to ask: the system's (from GetNetworkParams of "IPHLPAPI.DLL", looked up by
// name; none without it), then one public server. Tests replace the whole list
// (an empty list restores the system's) and the port asked.
std::unique_ptr<TStringList> DnsServerList();
std::string DnsServerText(const char* address);
void AddDnsServer(TStringList& list, const std::string& address);
void SetDnsServers(const std::vector<std::string>& servers);
extern uint16_t DnsPort;
// What a new client takes as its SilenceMs (1000).
extern uint32_t ReplySilenceMs;
extern const char* const kFallbackDnsServer;

uint16_t DnsWord(uint8_t hi, uint8_t lo);
std::string DnsEncodeName(const std::string& domain);
std::string DnsBuildQuery(const std::string& domain, uint16_t type);
std::string DnsBuildMxQuery(const std::string& domain);
// Reads the name at pos (1-based) and moves pos behind it (behind the first pointer followed).
// Pointers must point backwards, so that no name loops; a bad name gives "".
void DnsReadName(const std::string& message, int32_t& pos, std::string& name);
int32_t DnsReadMxRecord(const std::string& message, int32_t pos, std::string& host);

enum class TDnsAnswer { Found, NoSuchName, NoRecord, Invalid };
// The first MX host of an answer (type 15, class IN); the header (a response without error,
// one question) and the counts are checked.
TDnsAnswer DnsParseMxAnswer(const std::string& answer, std::string& host);
// The first A record of an answer as a dotted address.
TDnsAnswer DnsParseAAnswer(const std::string& answer, std::string& address);
// The domain's mail exchanger, or the domain's own address when it has no MX record.
void ResolveMailExchanger(const std::string& email, uint32_t timeout, std::string& host);
