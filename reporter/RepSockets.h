// The reporter's own mail transport: a blocking IPv4 client socket that keeps a text log of the
// whole exchange and can switch to TLS during its session, an SMTP command layer over it, and
// the lookup of a domain's mail exchanger by a DNS query of its own over UDP. Every failure
// raises DArarirSocketError whose message ends with the socket log, so that a failed delivery
// shows what was said; AUTH payloads never reach the log. A client belongs to the thread that
// uses it.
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
  // at most kMaxReceiveText bytes: a peer that never falls silent cannot hold the client or fill
  // its memory.
  void ReceiveText(std::string& text);
  static constexpr size_t kMaxReceiveText = 64 * 1024;
  void ReceiveWait(std::string& text);
  void ReceiveOrFail(std::string& text);
  // The first IPv4 address of the name in network order; a failed lookup fails.
  uint32_t ResolveHost(const std::string& name);
  // Switches the open connection to TLS with the host it was opened for: from here on
  // everything sent and received is encrypted. A failed handshake or a refused certificate
  // closes the connection and fails.
  void StartTls();
  // The protocol of the TLS session; empty while the connection is plain.
  std::string TlsProtocol() const { return FTls ? FTls->Protocol() : ""; }
  [[noreturn]] void Fail(const std::string& format, std::initializer_list<TFormatArg> args);

  uint32_t Timeout = 0;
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

 private:
  // Closes the connection, keeping its log, and fails with the format and its one detail.
  [[noreturn]] void CloseAndFail(const std::string& format, const std::string& detail);
};

class TZuroriZodClientSMTP : public TZuroriZodClientSocket {
 public:
  CLASS_INFO(TZuroriZodClientSMTP, TZuroriZodClientSocket)
  using TZuroriZodClientSocket::TZuroriZodClientSocket;
  // Connects and expects the 220 greeting.
  void Open() override;
  // Reads a whole reply (a reply of several lines ends with the line whose code is followed by
  // a blank) and tells whether its code is one of codes.
  bool ReplyIs(std::initializer_list<uint16_t> codes);
  // Sends the command (CR LF appended) and expects one of the codes, else fails. A secret
  // command (an AUTH payload) stands in the log as "***".
  bool SendCommand(const std::string& command, std::initializer_list<uint16_t> codes, bool secret = false);
  // The code of the last reply read (0 before any), and the reply.
  int32_t LastReplyCode = 0;
  std::string LastReply;
};

// Whether an EHLO reply lists the STARTTLS extension.
bool SmtpOffersStartTls(const std::string& ehloReply);

bool WinsockStartup();
bool WinsockCleanup();

// ---- Mail exchanger lookup ----

// The DNS servers to ask: the system's, then one public server. Tests replace the whole list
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
