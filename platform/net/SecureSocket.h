// Transport Layer Security over a connected stream socket, for a protocol that switches to it
// during its session (a mail client after STARTTLS). The TLS library is loaded on first use,
// not with the program. The server must present a certificate that chains to a trusted
// authority (the system's, or the file SetTrustedCertificateFile names) and names the host the
// socket was opened for; TLS 1.2 is the oldest version accepted. While a session lives, the
// socket carries only its records: send and receive through the session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/Sockets.h"

class TTlsSession {
 public:
  // The socket stays the caller's, to be closed after the session.
  explicit TTlsSession(SOCKET socket);
  ~TTlsSession();
  TTlsSession(const TTlsSession&) = delete;
  TTlsSession& operator=(const TTlsSession&) = delete;

  // The handshake as the client of host (a name or a dotted IPv4 address) within timeoutMs;
  // false, with ErrorText, when it fails or the certificate is refused.
  bool Connect(const std::string& host, uint32_t timeoutMs);
  // Sends all length bytes within timeoutMs: length, or SOCKET_ERROR with ErrorText.
  int Send(const void* data, int length, uint32_t timeoutMs);
  // The bytes that can be received now without waiting, after reading what has arrived on the
  // socket; 0 when none (also once the peer has ended the session), SOCKET_ERROR with ErrorText
  // when the session broke.
  int Pending();
  // Up to length of the bytes Pending counts; 0 when there are none.
  int Receive(void* buffer, int length);
  const std::string& ErrorText() const { return FError; }
  // The protocol agreed, such as "TLSv1.3"; empty before the handshake.
  std::string Protocol() const;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
  std::string FError;
};
