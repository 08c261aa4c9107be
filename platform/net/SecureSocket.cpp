/*
 * Runs a client TLS session over a socket the caller supplies, calling OpenSSL through function
 * pointers bound at run time. Connect must succeed first: it sets up certificate checks, makes the
 * socket non-blocking and performs the handshake. Send and the handshake share one pattern, in
 * which the library is tried, the socket is polled for what it asked for, and the call is repeated
 * until a deadline. Incoming data takes another path: Pending decrypts whatever has arrived into a
 * buffer without waiting, and Receive hands it out from there. The destructor ends the session and
 * gives the socket its old flags back, but leaves closing it to others.
 */
#include "platform/net/SecureSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/net/Internet.h"
#include "platform/runtime/Modules.h"

namespace {

// The few entries of the TLS library that a client session needs.
struct TSslLibrary {
  // The headers only supply the types: decltype does not evaluate its operand, so naming a
  // function here creates no link-time reference to it. Calls must go through these pointers.
  decltype(&TLS_client_method) client_method;
  decltype(&SSL_CTX_new) ctx_new;
  decltype(&SSL_CTX_free) ctx_free;
  // SSL_CTX_set_min_proto_version is a macro over SSL_CTX_ctrl, so there is no entry of that name
  // to bind; the server name macro needs SSL_ctrl in the same way.
  decltype(&SSL_CTX_ctrl) ctx_ctrl;
  decltype(&SSL_CTX_set_verify) ctx_set_verify;
  decltype(&SSL_CTX_set_default_verify_paths) ctx_default_paths;
  decltype(&SSL_CTX_load_verify_locations) ctx_load_locations;
  decltype(&SSL_new) ssl_new;
  decltype(&SSL_free) ssl_free;
  decltype(&SSL_set_fd) set_fd;
  decltype(&SSL_ctrl) ctrl;
  decltype(&SSL_set1_host) set1_host;
  decltype(&SSL_get0_param) get0_param;
  decltype(&SSL_connect) connect;
  decltype(&SSL_write) write;
  decltype(&SSL_read) read;
  decltype(&SSL_get_error) get_error;
  decltype(&SSL_shutdown) shutdown;
  decltype(&SSL_get_verify_result) get_verify_result;
  decltype(&SSL_get_version) get_version;
  decltype(&X509_VERIFY_PARAM_set1_ip_asc) param_set1_ip_asc;
  decltype(&X509_verify_cert_error_string) verify_error_string;
  decltype(&ERR_get_error) err_get;
  decltype(&ERR_error_string_n) err_string;
  decltype(&ERR_clear_error) err_clear;
};

// Loaded on the first session and kept to the end of the process.
const TSslLibrary* SslLibrary() {
  // Stays null unless the library and all its entries were found. The attempt is made once, so a
  // failed load is also final: later sessions get null again without another try.
  static const TSslLibrary* library = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    void* so = LoadLibraryForGood("libssl.so.3");
    if (!so) return;
    static TSslLibrary lib;
    const bool all =
        BindLibraryEntry(so, lib.client_method, "TLS_client_method") &&
        BindLibraryEntry(so, lib.ctx_new, "SSL_CTX_new") && BindLibraryEntry(so, lib.ctx_free, "SSL_CTX_free") &&
        BindLibraryEntry(so, lib.ctx_ctrl, "SSL_CTX_ctrl") &&
        BindLibraryEntry(so, lib.ctx_set_verify, "SSL_CTX_set_verify") &&
        BindLibraryEntry(so, lib.ctx_default_paths, "SSL_CTX_set_default_verify_paths") &&
        BindLibraryEntry(so, lib.ctx_load_locations, "SSL_CTX_load_verify_locations") &&
        BindLibraryEntry(so, lib.ssl_new, "SSL_new") && BindLibraryEntry(so, lib.ssl_free, "SSL_free") &&
        BindLibraryEntry(so, lib.set_fd, "SSL_set_fd") && BindLibraryEntry(so, lib.ctrl, "SSL_ctrl") &&
        BindLibraryEntry(so, lib.set1_host, "SSL_set1_host") &&
        BindLibraryEntry(so, lib.get0_param, "SSL_get0_param") && BindLibraryEntry(so, lib.connect, "SSL_connect") &&
        BindLibraryEntry(so, lib.write, "SSL_write") && BindLibraryEntry(so, lib.read, "SSL_read") &&
        BindLibraryEntry(so, lib.get_error, "SSL_get_error") && BindLibraryEntry(so, lib.shutdown, "SSL_shutdown") &&
        BindLibraryEntry(so, lib.get_verify_result, "SSL_get_verify_result") &&
        BindLibraryEntry(so, lib.get_version, "SSL_get_version") &&
        BindLibraryEntry(so, lib.param_set1_ip_asc, "X509_VERIFY_PARAM_set1_ip_asc") &&
        BindLibraryEntry(so, lib.verify_error_string, "X509_verify_cert_error_string") &&
        BindLibraryEntry(so, lib.err_get, "ERR_get_error") &&
        BindLibraryEntry(so, lib.err_string, "ERR_error_string_n") &&
        BindLibraryEntry(so, lib.err_clear, "ERR_clear_error");
    // Published only when complete, so callers need to test the one pointer and not each entry.
    if (all) library = &lib;
  });
  return library;
}

// The library writes to the socket itself: a peer that has gone must not end the program with
// SIGPIPE. The signal is held back for this thread meanwhile and one it caused is taken away.
class TNoSigPipe {
 public:
  TNoSigPipe() {
    sigemptyset(&FPipe);
    sigaddset(&FPipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was already waiting belongs to someone else and must survive; the destructor
    // removes one only if none was pending here.
    FWasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
  }
  ~TNoSigPipe() {
    sigset_t pending;
    sigpending(&pending);
    if (!FWasPending && sigismember(&pending, SIGPIPE) == 1) {
      // A zero time-out makes sigtimedwait take the pending signal without ever blocking. This
      // must come before the old mask is restored, since unblocking would deliver the signal.
      const timespec none{};
      sigtimedwait(&FPipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  TNoSigPipe(const TNoSigPipe&) = delete;
  TNoSigPipe& operator=(const TNoSigPipe&) = delete;

 private:
  sigset_t FPipe, FOld;
  bool FWasPending = false;
};

using TClock = std::chrono::steady_clock;

// Waits until the socket can do what the library asked for; false at the deadline.
bool AwaitSocket(int fd, int sslError, TClock::time_point deadline) {
  // The wait follows the library's wish and not the caller's direction: a TLS write may need to
  // read first, and the reverse.
  pollfd p{fd, static_cast<short>(sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
  for (;;) {
    // Recomputed on each round, so an interrupted poll does not extend the wait. Fractions are cut
    // off: with 0.6 ms left the result is 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left <= 0) return false;
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    // Also true for a hang-up or socket error; the repeated library call then meets the failure
    // and reports it.
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool IsDottedAddress(const std::string& host) {
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

// Lib is set before Context, and Context before Ssl, so a non-null Ssl implies the other two. Fd
// is borrowed, and SavedFlags stays -1 until Connect has read the socket's flags.
struct TTlsSession::TState {
  const TSslLibrary* Lib = nullptr;
  int Fd = -1;
  int SavedFlags = -1;
  SSL_CTX* Context = nullptr;
  SSL* Ssl = nullptr;
  bool Established = false;
  // No more data will be read, after the peer's orderly close or a failed read. Bytes in Received
  // can still be taken.
  bool Ended = false;
  std::vector<char> Received;  // decrypted, not yet taken
};

TTlsSession::TTlsSession(SOCKET socket) : FState(std::make_unique<TState>()) {
  // A socket value that does not fit an int becomes -1, which Connect refuses.
  FState->Fd = socket == INVALID_SOCKET || socket > 0x7FFFFFFF ? -1 : static_cast<int>(socket);
}

TTlsSession::~TTlsSession() {
  TState& s = *FState;
  if (s.Ssl) {
    // A closing notice makes sense only after a finished handshake and while the peer has not
    // ended the session.
    if (s.Established && !s.Ended) {
      TNoSigPipe quiet;
      s.Lib->shutdown(s.Ssl);  // one try: the socket is closed next either way
    }
    s.Lib->ssl_free(s.Ssl);
  }
  if (s.Context) s.Lib->ctx_free(s.Context);
  if (s.Fd >= 0 && s.SavedFlags >= 0) ::fcntl(s.Fd, F_SETFL, s.SavedFlags);
}

// The test also guards the pointers: Lib and Ssl are null before Connect.
std::string TTlsSession::Protocol() const { return FState->Established ? FState->Lib->get_version(FState->Ssl) : ""; }

namespace {

// The library's own reason for the last failure of this thread.
std::string LibraryErrorText(const TSslLibrary& lib, const char* fallback) {
  const unsigned long code = lib.err_get();
  if (code == 0) return fallback;
  char text[256] = {};
  lib.err_string(code, text, sizeof text);
  return text;
}

}  // namespace

bool TTlsSession::Connect(const std::string& host, uint32_t timeoutMs) {
  TState& s = *FState;
  s.Lib = SslLibrary();
  if (!s.Lib) {
    FError = "The TLS library (libssl.so.3) cannot be loaded.";
    return false;
  }
  const TSslLibrary& lib = *s.Lib;
  // One object carries one handshake: Ssl stays set even after a failed one, so a second Connect
  // is refused.
  if (s.Fd < 0 || s.Ssl) {
    FError = "The socket cannot carry a new TLS session.";
    return false;
  }
  // The error queue belongs to the thread and SSL_get_error looks into it, so entries left by
  // earlier work could be taken for a failure of this session.
  lib.err_clear();
  s.Context = lib.ctx_new(lib.client_method());
  if (!s.Context) {
    FError = LibraryErrorText(lib, "The TLS context cannot be made.");
    return false;
  }
  lib.ctx_ctrl(s.Context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  const std::string trusted = TrustedCertificateFile();
  const bool authorities = trusted.empty() ? lib.ctx_default_paths(s.Context) == 1
                                           : lib.ctx_load_locations(s.Context, trusted.c_str(), nullptr) == 1;
  if (!authorities) {
    FError = LibraryErrorText(lib, "The trusted certificates cannot be read.");
    return false;
  }
  // With SSL_VERIFY_PEER a refused certificate makes the handshake itself fail; the null callback
  // leaves the library's verdict unchanged.
  lib.ctx_set_verify(s.Context, SSL_VERIFY_PEER, nullptr);
  s.Ssl = lib.ssl_new(s.Context);
  if (!s.Ssl || lib.set_fd(s.Ssl, s.Fd) != 1) {
    FError = LibraryErrorText(lib, "The TLS session cannot be made.");
    return false;
  }
  // The certificate must name the host: an address as an address, a name as a name (sent too,
  // so that a server of several names shows the right certificate).
  const bool named = IsDottedAddress(host)
                         ? lib.param_set1_ip_asc(lib.get0_param(s.Ssl), host.c_str()) == 1
                         : lib.set1_host(s.Ssl, host.c_str()) == 1 &&
                               lib.ctrl(s.Ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                                        const_cast<char*>(host.c_str())) == 1;
  if (!named) {
    FError = "The host name \"" + host + "\" cannot be checked against a certificate.";
    return false;
  }
  // Non-blocking mode makes the library return with a wish to read or write instead of waiting
  // inside, which is what lets the deadlines work.
  s.SavedFlags = ::fcntl(s.Fd, F_GETFL);
  if (s.SavedFlags < 0 || ::fcntl(s.Fd, F_SETFL, s.SavedFlags | O_NONBLOCK) != 0) {
    FError = "The socket cannot be switched to TLS.";
    return false;
  }
  // One deadline covers the whole handshake: of 5000 ms, a first wait of 3000 leaves 2000 for all
  // later ones.
  const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
  TNoSigPipe quiet;
  for (;;) {
    const int result = lib.connect(s.Ssl);
    if (result == 1) break;
    const int error = lib.get_error(s.Ssl, result);
    if ((error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) && AwaitSocket(s.Fd, error, deadline)) continue;
    const long verify = lib.get_verify_result(s.Ssl);
    // An unmet wish to read or write is tested first, as it means the handshake was still under
    // way; the certificate's verdict comes before the library's more general text.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
      FError = "The TLS handshake timed out.";
    else if (verify != X509_V_OK)
      FError = std::string("The server's certificate is refused: ") + lib.verify_error_string(verify) + ".";
    else
      FError = LibraryErrorText(lib, "The TLS handshake failed.");
    return false;
  }
  s.Established = true;
  return true;
}

// Returns the full length or SOCKET_ERROR, never a part. A length of zero or less returns 0
// without calling the library.
int TTlsSession::Send(const void* data, int length, uint32_t timeoutMs) {
  TState& s = *FState;
  if (!s.Established || s.Ended) {
    FError = "The TLS session is not open.";
    return SOCKET_ERROR;
  }
  if (length <= 0) return 0;
  const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
  TNoSigPipe quiet;
  s.Lib->err_clear();
  for (;;) {
    // Without partial writes, a write either takes everything or is repeated as it was.
    const int result = s.Lib->write(s.Ssl, data, length);
    if (result > 0) return length;
    const int error = s.Lib->get_error(s.Ssl, result);
    if ((error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) && AwaitSocket(s.Fd, error, deadline)) continue;
    FError = error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE
                 ? "Sending over TLS timed out."
                 : LibraryErrorText(*s.Lib, "The TLS connection was broken while sending.");
    return SOCKET_ERROR;
  }
}

// Returns how many decrypted bytes are ready. It reads until the library has no more, because
// polling the socket cannot reveal data the library has already taken from it.
int TTlsSession::Pending() {
  TState& s = *FState;
  if (!s.Established) return 0;
  if (!s.Ended) {
    s.Lib->err_clear();
    char piece[16384];
    for (;;) {
      const int result = s.Lib->read(s.Ssl, piece, sizeof piece);
      if (result > 0) {
        s.Received.insert(s.Received.end(), piece, piece + result);
        continue;
      }
      const int error = s.Lib->get_error(s.Ssl, result);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) break;
      // The peer's orderly close: no error is set, and what arrived before it is still counted
      // below.
      if (error == SSL_ERROR_ZERO_RETURN) {
        s.Ended = true;
        break;
      }
      FError = LibraryErrorText(*s.Lib, "The TLS connection was broken while receiving.");
      s.Ended = true;
      // Data received before the break is delivered first; the failure is returned at once only
      // when there is none.
      if (s.Received.empty()) return SOCKET_ERROR;
      break;
    }
  }
  return static_cast<int>(std::min<size_t>(s.Received.size(), 0x7FFFFFFF));
}

// Reads from the session only when the buffer is empty, and never waits. If 20000 bytes are
// stored, calls with length 8192 return 8192, 8192 and 3616.
int TTlsSession::Receive(void* buffer, int length) {
  TState& s = *FState;
  if (s.Received.empty() && Pending() <= 0) return 0;
  // A negative length counts as 0, since the cast to size_t would otherwise turn it into a huge
  // count.
  const size_t count = std::min(s.Received.size(), static_cast<size_t>(std::max(length, 0)));
  std::copy_n(s.Received.begin(), count, static_cast<char*>(buffer));
  s.Received.erase(s.Received.begin(), s.Received.begin() + static_cast<std::ptrdiff_t>(count));
  return static_cast<int>(count);
}
