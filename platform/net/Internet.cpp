/*
 * Provides internet sessions, connections, requests and FTP file operations on top of libcurl. A
 * session is opened first; connections and requests copy their settings from the handle they are
 * opened from and keep no link to it. Each request owns a curl transfer that runs only while a
 * blocking call drives it through Pump, on the caller's thread. Received bytes collect in the
 * handle's buffer until InternetReadFile takes them; bytes to send collect in Body until the
 * request is ended or the FTP file closed. Fail and Succeed record the outcome in an error code
 * kept per thread.
 */
#include "platform/net/Internet.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/net/CurlLibrary.h"

namespace {

// Tested before a block is added, so the unread part can pass the limit by one block.
constexpr size_t kBufferLimit = 64 * 1024;  // pause the transfer when this much is unread
constexpr long kPollMs = 50;                // how often a blocking call hands control back
constexpr long kDefaultReceiveTimeoutMs = 60000;

enum class TKind { Session, Connection, Request, Find };

}  // namespace

// One type serves all four kinds; Kind tells which group of fields is in use. A registered pointer
// stays valid until Destroy, the only place that deletes one.
struct HINTERNET__ {
  TKind Kind = TKind::Session;
  // Settings inherited by the handles opened from this one.
  std::string Agent;
  DWORD AccessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string Proxy;
  long ConnectTimeoutMs = 0;
  long ReceiveTimeoutMs = kDefaultReceiveTimeoutMs;
  // Called by Pump between steps of a transfer, on the thread of the blocking call; it may close
  // the handle.
  INTERNET_STATUS_CALLBACK Callback = nullptr;
  DWORD_PTR Context = 0;
  // A connection.
  DWORD Service = 0;
  std::string Host;
  INTERNET_PORT Port = 0;
  std::string User, Password;
  bool Passive = false;
  std::string FtpDirectory;  // empty: the login folder; "/..." absolute, else relative to it
  // A request.
  CURL* Easy = nullptr;
  // Holds just this handle's transfer, so that it can be run in steps and paused when the buffer
  // is full.
  CURLM* Multi = nullptr;
  // libcurl keeps the pointer and not a copy, so the list must outlive the transfer.
  curl_slist* Headers = nullptr;
  bool Http = false;
  bool FollowRedirects = false;
  bool AnswersChallenge = false;
  bool Challenged = false;
  std::string Buffer;
  // Bytes before this position are used up: of Buffer when reading, of Body when an FTP upload is
  // sent.
  size_t BufferPos = 0;
  bool Paused = false;
  // Set by the blank line after a final response's headers, by the first body bytes, or by the end
  // of the transfer.
  bool HeadersDone = false;
  bool BlockHasLocation = false;
  bool Done = false;
  CURLcode Result = CURLE_OK;
  std::string RawHeaders;
  std::string LastResponse;
  // Set once the transfer is handed to Multi. From then on headers, body and further sends are
  // refused.
  bool Started = false;
  std::string Body;        // what HttpSendRequest or InternetWriteFile give to send
  bool FtpUpload = false;  // an FTP file opened for writing: stored when closed
  std::string ProxyUser, ProxyPassword;
  DWORD SecurityFlags = 0;
  WIN32_FIND_DATAA Found;
  // A handle closed while one of its blocking calls runs is released when that call returns.
  int Busy = 0;
  bool CloseRequested = false;
};

namespace {

// Per thread, so a caller must ask for the error on the thread whose call failed, before its next
// call here overwrites it.
thread_local DWORD tLastError = 0;
std::mutex gTrustLock;
std::string gTrustedCertificates;
thread_local std::string tLastResponse;

BOOL Fail(DWORD error) {
  tLastError = error;
  return FALSE;
}

BOOL Succeed() {
  tLastError = 0;
  return TRUE;
}

// Every curl call below is made inside a session, and a session opens only with the library.
const TCurlLibrary& Lib() { return *CurlLibrary(); }

// Knows which handles are alive, so a stale pointer can be refused by its address alone, without
// reading through it.
struct THandleRegistry {
  std::mutex Lock;
  std::set<HINTERNET> Handles;
};

THandleRegistry& Registry() {
  static THandleRegistry registry;
  return registry;
}

HINTERNET Register(HINTERNET h) {
  std::lock_guard guard(Registry().Lock);
  Registry().Handles.insert(h);
  return h;
}

bool IsValid(HINTERNET h) {
  std::lock_guard guard(Registry().Lock);
  return Registry().Handles.count(h) != 0;
}

// Takes the handle out of the registry first, so that new calls refuse it, then undoes the curl
// objects in the order libcurl needs: the transfer leaves Multi before either is cleaned up, and
// the header list goes after the transfer that points to it. Handles opened from this one hold
// copies and live on.
void Destroy(HINTERNET h) {
  {
    std::lock_guard guard(Registry().Lock);
    Registry().Handles.erase(h);
  }
  if (h->Started) Lib().multi_remove_handle(h->Multi, h->Easy);
  if (h->Easy) Lib().easy_cleanup(h->Easy);
  if (h->Multi) Lib().multi_cleanup(h->Multi);
  Lib().slist_free_all(h->Headers);
  delete h;
}

// A new handle that inherits the settings of its parent.
HINTERNET Child(HINTERNET parent, TKind kind, DWORD_PTR context) {
  // Not yet registered: the caller does that after filling in the rest. Later changes to the
  // parent do not reach the child, and the context is the child's own.
  auto* h = new HINTERNET__;
  h->Kind = kind;
  h->Agent = parent->Agent;
  h->AccessType = parent->AccessType;
  h->Proxy = parent->Proxy;
  h->ConnectTimeoutMs = parent->ConnectTimeoutMs;
  h->ReceiveTimeoutMs = parent->ReceiveTimeoutMs;
  h->Callback = parent->Callback;
  h->Context = context;
  h->Host = parent->Host;
  h->Port = parent->Port;
  h->User = parent->User;
  h->Password = parent->Password;
  h->Passive = parent->Passive;
  h->FtpDirectory = parent->FtpDirectory;
  h->ProxyUser = parent->ProxyUser;
  h->ProxyPassword = parent->ProxyPassword;
  return h;
}

DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_LOGIN_DENIED:
      return ERROR_INTERNET_LOGIN_FAILURE;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    // Refusals by an FTP server; the server's own last line can be read with
    // InternetGetLastResponseInfo.
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
      return ERROR_INTERNET_EXTENDED_ERROR;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.data(), prefix, n) == 0;
}

// The value of the first header line of that name in a response's header block.
bool HeaderValue(const std::string& headers, const std::string& name, std::string& value) {
  size_t pos = 0;
  while (pos < headers.size()) {
    size_t end = headers.find('\n', pos);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name.c_str())) {
      size_t first = line.find_first_not_of(" \t", name.size() + 1);
      size_t last = line.find_last_not_of(" \t\r");
      value = first == std::string::npos || last < first ? "" : line.substr(first, last - first + 1);
      return true;
    }
  }
  return false;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* h = static_cast<HINTERNET>(user);
  // Pausing takes none of this block; libcurl delivers it again once Pump resumes the transfer.
  if (h->Buffer.size() - h->BufferPos >= kBufferLimit) {
    h->Paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  h->Buffer.append(data, size * count);
  h->HeadersDone = true;
  return size * count;
}

// Keeps the headers of the last HTTP response, and the last line an FTP server answered.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* h = static_cast<HINTERNET>(user);
  std::string line(data, size * count);
  // Each FTP reply line overwrites the one before, which leaves the last for CollectDone to
  // publish.
  if (!h->Http) {
    h->LastResponse = line;
    return size * count;
  }
  // A status line opens a new block. After a redirect or an interim response the earlier block is
  // thrown away, so RawHeaders holds the last response alone.
  if (StartsWithNoCase(line, "HTTP/")) {
    h->RawHeaders.clear();
    h->BlockHasLocation = false;
  }
  if (StartsWithNoCase(line, "Location:")) h->BlockHasLocation = true;
  h->RawHeaders += line;
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    Lib().easy_getinfo(h->Easy, CURLINFO_RESPONSE_CODE, &code);
    bool interim = code / 100 == 1;
    // libcurl follows this one itself, so another block is coming: a 302 with a Location does not
    // end the wait, one without it does.
    bool redirected = h->FollowRedirects && code / 100 == 3 && h->BlockHasLocation;
    // With credentials, the first challenge is answered by another request.
    bool challenged = code == 401 && h->AnswersChallenge && !h->Challenged;
    // A second 401 means the credentials were refused, and is then the final answer.
    if (code == 401) h->Challenged = true;
    if (!interim && !redirected && !challenged) h->HeadersDone = true;
  }
  return size * count;
}

void CollectDone(HINTERNET h) {
  int left = 0;
  while (CURLMsg* msg = Lib().multi_info_read(h->Multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    h->Done = true;
    h->HeadersDone = true;
    h->Result = msg->data.result;
    // Published to the thread that drove the transfer, as the handle may be gone when the text is
    // asked for.
    if (!h->Http) tLastResponse = h->LastResponse;
  }
}

// Runs the transfer until ready() holds or it ends; false when the handle was closed meanwhile.
template <typename Ready>
bool Pump(HINTERNET h, Ready ready) {
  while (!ready() && !h->Done) {
    if (h->Paused) {
      // Cleared first, because easy_pause may deliver the held data at once and OnWrite may then
      // pause again.
      h->Paused = false;
      Lib().easy_pause(h->Easy, CURLPAUSE_CONT);
    }
    int running = 0;
    Lib().multi_perform(h->Multi, &running);
    CollectDone(h);
    // Tested again before the poll, or data that has just arrived could wait up to kPollMs.
    if (ready() || h->Done) break;
    Lib().multi_poll(h->Multi, nullptr, 0, kPollMs, nullptr);
    if (h->Callback) h->Callback(h, h->Context, INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
    // The callback may have closed h. As the call counts as busy, InternetCloseHandle only set
    // this flag and h can still be read.
    if (h->CloseRequested) return false;
  }
  return !h->CloseRequested;
}

// Marks a blocking call on h; Leave releases a handle closed meanwhile.
void Enter(HINTERNET h) { ++h->Busy; }
bool Leave(HINTERNET h) {
  // Only the outermost call releases the handle. After false, h is gone and must not be touched.
  if (--h->Busy == 0 && h->CloseRequested) {
    Destroy(h);
    return false;
  }
  return true;
}

std::string Escape(CURL* easy, const std::string& segment) {
  char* escaped = Lib().easy_escape(easy, segment.c_str(), static_cast<int>(segment.size()));
  std::string out = escaped ? escaped : "";
  Lib().free(escaped);
  return out;
}

// The folder after changing from `current` to `directory`.
std::string JoinFtpPath(const std::string& current, const std::string& directory) {
  // With "pub" as the current folder, "docs" gives "pub/docs" and "/srv" replaces it. A ".." is
  // joined on as it stands.
  if (!directory.empty() && directory[0] == '/') return directory;
  if (current.empty()) return directory;
  return current + "/" + directory;
}

// An ftp:// address of a path on the connection's server; each segment is escaped, and an
// absolute path starts with an escaped "/" so that the server is not asked relative to the login.
std::string FtpUrl(CURL* easy, HINTERNET c, const std::string& path, bool directory) {
  std::string url = "ftp://" + c->Host + ":" + std::to_string(c->Port) + "/";
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    url += "%2F";
    pos = 1;
  }
  bool first = true;
  while (pos <= path.size()) {
    // Cuts at each slash and drops empty segments: the path "/srv/a b" becomes "%2Fsrv/a%20b", and
    // "a//b" becomes "a/b".
    size_t end = std::min(path.find('/', pos), path.size());
    std::string segment = path.substr(pos, end - pos);
    if (!segment.empty()) {
      url += (first ? "" : "/") + Escape(easy, segment);
      first = false;
    }
    pos = end + 1;
  }
  // The closing slash makes libcurl treat the last segment as a folder to enter instead of a file;
  // with an empty path the address already ends in one.
  if (directory && !first) url += "/";
  return url;
}

const std::string& NoProxyList() {
  // Read from the environment once, on first use; the lower-case name wins when both are set.
  // Giving libcurl a list overrides its own look at these variables, so their value has to be
  // joined on here.
  static const std::string list = [] {
    std::string hosts = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
      if (const char* value = std::getenv(name); value && *value) return hosts + "," + value;
    return hosts;
  }();
  return list;
}

// Builds and registers a request but starts nothing, so callers can still add options. libcurl
// copies the strings passed as options here, so they need not outlive the call.
HINTERNET NewRequest(HINTERNET parent, const std::string& url, bool http, DWORD flags, DWORD_PTR context) {
  HINTERNET h = Child(parent, TKind::Request, context);
  h->Http = http;
  h->FollowRedirects = http && !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
  h->Easy = Lib().easy_init();
  h->Multi = Lib().multi_init();
  CURL* e = h->Easy;
  Lib().easy_setopt(e, CURLOPT_URL, url.c_str());
  Lib().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Lib().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  Lib().easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
  Lib().easy_setopt(e, CURLOPT_WRITEDATA, h);
  Lib().easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  Lib().easy_setopt(e, CURLOPT_HEADERDATA, h);
  if (!h->Agent.empty()) Lib().easy_setopt(e, CURLOPT_USERAGENT, h->Agent.c_str());
  if (h->AccessType == INTERNET_OPEN_TYPE_PROXY) Lib().easy_setopt(e, CURLOPT_PROXY, h->Proxy.c_str());
  if (!h->ProxyUser.empty()) Lib().easy_setopt(e, CURLOPT_PROXYUSERNAME, h->ProxyUser.c_str());
  if (!h->ProxyPassword.empty()) Lib().easy_setopt(e, CURLOPT_PROXYPASSWORD, h->ProxyPassword.c_str());
  {
    std::lock_guard guard(gTrustLock);
    if (!gTrustedCertificates.empty()) Lib().easy_setopt(e, CURLOPT_CAINFO, gTrustedCertificates.c_str());
  }
  Lib().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Lib().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (h->AccessType == INTERNET_OPEN_TYPE_DIRECT) Lib().easy_setopt(e, CURLOPT_PROXY, "");
  // The environment's proxy never carries requests to this machine itself.
  if (h->AccessType == INTERNET_OPEN_TYPE_PRECONFIG) Lib().easy_setopt(e, CURLOPT_NOPROXY, NoProxyList().c_str());
  if (h->ConnectTimeoutMs > 0) Lib().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, h->ConnectTimeoutMs);
  Lib().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // A transfer slower than 1 byte a second for this long times out. Milliseconds are cut to whole
  // seconds, 1500 to 1, and at least 1 is kept because 0 would switch the check off.
  Lib().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, h->ReceiveTimeoutMs / 1000));
  if (http) {
    Lib().easy_setopt(e, CURLOPT_FOLLOWLOCATION, h->FollowRedirects ? 1L : 0L);
    Lib().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    Lib().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  } else {
    if (!h->User.empty()) Lib().easy_setopt(e, CURLOPT_USERNAME, h->User.c_str());
    if (!h->Password.empty()) Lib().easy_setopt(e, CURLOPT_PASSWORD, h->Password.c_str());
    // Active mode: the server connects back, to the default address of this machine. Either the
    // connection or the flag can ask for passive mode instead.
    if (!h->Passive && !(flags & INTERNET_FLAG_PASSIVE)) Lib().easy_setopt(e, CURLOPT_FTPPORT, "-");
  }
  return Register(h);
}

// Starts a request and waits for its headers. Null (with the error set) on failure.
// Starts a request and waits for its headers. On failure the error is set; released is true when
// the handle was closed meanwhile (from a status callback) and is gone.
bool SendAndWait(HINTERNET h, bool& released) {
  Lib().multi_add_handle(h->Multi, h->Easy);
  h->Started = true;
  // Marks the handle busy before any callback can run, so that closing it there is put off until
  // Leave.
  Enter(h);
  Pump(h, [h] { return h->HeadersDone; });
  released = !Leave(h);
  if (released) return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
  // A transfer that broke off after some data still counts as started: the bytes can be read, and
  // InternetReadFile reports the error after them.
  if (h->Done && h->Result != CURLE_OK && h->Buffer.empty()) return Fail(ErrorOf(h->Result));
  return Succeed();
}

// A request whose handle is made by the call: it is released again when the request fails.
HINTERNET StartRequest(HINTERNET h) {
  bool released = false;
  if (SendAndWait(h, released)) return h;
  if (!released) {
    DWORD error = tLastError;
    Destroy(h);
    Fail(error);
  }
  return nullptr;
}

// Runs a request without body to its end; true when it succeeded.
bool RunControl(HINTERNET connection, const std::string& url, HINTERNET* keep = nullptr) {
  HINTERNET h = NewRequest(connection, url, false, connection->Passive ? INTERNET_FLAG_PASSIVE : 0, 0);
  // The server is only asked, and no file data is transferred: a folder is entered, and for a file
  // its size and time are looked up.
  Lib().easy_setopt(h->Easy, CURLOPT_NOBODY, 1L);
  Lib().easy_setopt(h->Easy, CURLOPT_FILETIME, 1L);
  if (!StartRequest(h)) return false;
  Enter(h);
  // StartRequest may return before the transfer is over; a condition that never holds runs it to
  // the end.
  Pump(h, [] { return false; });
  if (!Leave(h)) return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
  DWORD error = ErrorOf(h->Result);
  // The caller takes over the finished handle and must destroy it; on failure keep is left
  // untouched.
  if (keep && !error) {
    *keep = h;
    return Succeed();
  }
  Destroy(h);
  return error ? Fail(error) : Succeed();
}

HINTERNET CheckHandle(HINTERNET h, TKind kind) {
  // The registry is asked before Kind is read, as an unknown pointer may not be followed. The
  // error is set here, so callers just return.
  if (!h || !IsValid(h)) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (h->Kind != kind) {
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return h;
}

void AddHeaders(HINTERNET h, const std::string& headers) {
  // Accepts lines ended by CR LF or LF and skips blank ones. Calls add up: new lines go behind
  // those already in the list.
  size_t pos = 0;
  while (pos < headers.size()) {
    size_t end = headers.find('\n', pos);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) h->Headers = Lib().slist_append(h->Headers, line.c_str());
    pos = end + 1;
  }
  if (h->Headers) Lib().easy_setopt(h->Easy, CURLOPT_HTTPHEADER, h->Headers);
}

}  // namespace

DWORD InternetGetLastError() { return tLastError; }

std::string InternetErrorMessage(DWORD error) {
  switch (error) {
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_NO_MORE_FILES:
      return "There are no more files.";
    case ERROR_INTERNET_TIMEOUT:
      return "The operation timed out";
    case ERROR_INTERNET_EXTENDED_ERROR:
      return "An extended error was returned from the server.";
    case ERROR_INTERNET_INTERNAL_ERROR:
      return "An internal error occurred.";
    case ERROR_INTERNET_INVALID_URL:
      return "The URL is invalid.";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return "The URL does not use a recognized protocol";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return "The server name or address could not be resolved";
    case ERROR_INTERNET_LOGIN_FAILURE:
      return "The login request was denied";
    case ERROR_INTERNET_OPERATION_CANCELLED:
      return "The operation was canceled";
    case ERROR_INTERNET_INCORRECT_HANDLE_TYPE:
      return "The type of handle supplied is incorrect for this operation";
    case ERROR_INTERNET_CANNOT_CONNECT:
      return "A connection with the server could not be established";
    case ERROR_INTERNET_CONNECTION_ABORTED:
      return "The connection with the server was terminated abnormally";
    case ERROR_INTERNET_CONNECTION_RESET:
      return "The connection with the server was reset";
    case ERROR_INTERNET_INVALID_CA:
      return "The certificate authority is invalid or incorrect";
    case ERROR_HTTP_HEADER_NOT_FOUND:
      return "The requested header was not found";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return "The server returned an invalid or unrecognized response";
    case ERROR_HTTP_REDIRECT_FAILED:
      return "The redirection failed";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
      return "A security error occurred";
    default:
      return {};
  }
}

BOOL InternetGetLastResponseInfo(DWORD& error, std::string& text) {
  // No server error number is kept, so error is 0; the text is the last FTP reply of a transfer
  // that ended on this thread. HTTP requests leave it alone.
  error = 0;
  text = tLastResponse;
  return TRUE;
}

BOOL InternetGetConnectedState(DWORD* flags, DWORD) {
  if (flags) *flags = 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return FALSE;
  bool connected = false;
  // Looks for one interface that is up, running and not the loopback. No traffic is sent, so TRUE
  // does not prove that a server can be reached.
  for (ifaddrs* a = list; a && !connected; a = a->ifa_next)
    connected =
        a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  return connected ? TRUE : FALSE;
}

HINTERNET InternetOpen(const std::string& agent, DWORD accessType, const std::string& proxy, const std::string&,
                       DWORD) {
  // The one check for the library: every other handle descends from a session, so Lib can rely on
  // the pointer after this.
  if (!CurlLibrary()) {
    Fail(ERROR_INTERNET_INTERNAL_ERROR);
    return nullptr;
  }
  if (accessType == INTERNET_OPEN_TYPE_PROXY && proxy.empty()) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* h = new HINTERNET__;
  h->Agent = agent;
  h->AccessType = accessType;
  h->Proxy = proxy;
  Succeed();
  return Register(h);
}

HINTERNET InternetConnect(HINTERNET session, const std::string& serverName, INTERNET_PORT port,
                          const std::string& userName, const std::string& password, DWORD service, DWORD flags,
                          DWORD_PTR context) {
  if (!CheckHandle(session, TKind::Session)) return nullptr;
  if (serverName.empty() || (service != INTERNET_SERVICE_FTP && service != INTERNET_SERVICE_HTTP)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HINTERNET c = Child(session, TKind::Connection, context);
  c->Host = serverName;
  // Port 0 is the service's default; for HTTP it is decided by each request (443 when secure).
  c->Port = port ? port : service == INTERNET_SERVICE_FTP ? INTERNET_DEFAULT_FTP_PORT : 0;
  c->User = userName;
  c->Password = password;
  c->Passive = (flags & INTERNET_FLAG_PASSIVE) != 0;
  c->Service = service;
  Register(c);
  // An FTP connection logs in at once, so that a wrong password or host shows here. The login is a
  // transfer of its own; the connection handle keeps only the data to repeat it for each
  // operation. For HTTP nothing is sent yet.
  if (service == INTERNET_SERVICE_FTP) {
    CURL* easy = Lib().easy_init();
    std::string url = FtpUrl(easy, c, "", true);
    Lib().easy_cleanup(easy);
    if (!RunControl(c, url)) {
      DWORD error = tLastError;
      Destroy(c);
      Fail(error);
      return nullptr;
    }
  }
  Succeed();
  return c;
}

HINTERNET InternetOpenUrl(HINTERNET session, const std::string& url, const std::string& headers, DWORD flags,
                          DWORD_PTR context) {
  if (!CheckHandle(session, TKind::Session)) return nullptr;
  bool http = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
  if (!http && !StartsWithNoCase(url, "ftp://")) {
    Fail(url.find("://") == std::string::npos ? ERROR_INTERNET_INVALID_URL : ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  HINTERNET h = NewRequest(session, url, http, flags, context);
  if (http) AddHeaders(h, headers);
  return StartRequest(h);
}

BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD& bytesRead) {
  bytesRead = 0;
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if (!h->Started) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);  // nothing sent yet
  // The transfer runs only when the buffer is used up, and only until some bytes arrive. A call
  // can thus return fewer bytes than asked for; when some were asked for, success with 0 bytes
  // means the end.
  if (h->BufferPos == h->Buffer.size()) {
    h->Buffer.clear();
    h->BufferPos = 0;
    Enter(h);
    Pump(h, [h] { return !h->Buffer.empty(); });
    // Leave comes first: when it returns false the handle is gone and CloseRequested cannot be
    // read.
    if (!Leave(h) || h->CloseRequested) return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
  }
  size_t n = std::min<size_t>(toRead, h->Buffer.size() - h->BufferPos);
  // Reported only when no bytes are left, so all data received before the error is handed out
  // first.
  if (n == 0 && h->Done && h->Result != CURLE_OK) return Fail(ErrorOf(h->Result));
  std::memcpy(buffer, h->Buffer.data() + h->BufferPos, n);
  h->BufferPos += n;
  bytesRead = static_cast<DWORD>(n);
  return Succeed();
}

namespace {

size_t OnUploadRead(char* buffer, size_t size, size_t count, void* user) {
  auto* h = static_cast<HINTERNET>(user);
  // At the end of Body n is 0, which tells libcurl that the upload is complete.
  size_t n = std::min(size * count, h->Body.size() - h->BufferPos);
  std::memcpy(buffer, h->Body.data() + h->BufferPos, n);
  h->BufferPos += n;
  return n;
}

// Stores the bytes written to an FTP file opened for writing; the transfer's outcome.
bool StoreFtpUpload(HINTERNET h) {
  h->BufferPos = 0;
  Lib().easy_setopt(h->Easy, CURLOPT_UPLOAD, 1L);
  Lib().easy_setopt(h->Easy, CURLOPT_READFUNCTION, OnUploadRead);
  Lib().easy_setopt(h->Easy, CURLOPT_READDATA, h);
  Lib().easy_setopt(h->Easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(h->Body.size()));
  Lib().multi_add_handle(h->Multi, h->Easy);
  h->Started = true;
  Enter(h);
  Pump(h, [] { return false; });
  Leave(h);
  if (h->Result != CURLE_OK) return Fail(ErrorOf(h->Result));
  // Every byte must have gone: a transfer the server cut short is a failure.
  curl_off_t sent = 0;
  Lib().easy_getinfo(h->Easy, CURLINFO_SIZE_UPLOAD_T, &sent);
  if (sent != static_cast<curl_off_t>(h->Body.size())) return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
  return Succeed();
}

}  // namespace

BOOL InternetCloseHandle(HINTERNET handle) {
  if (!handle || !IsValid(handle)) return Fail(ERROR_INVALID_HANDLE);
  // An FTP file opened for writing is sent only now, so the result of closing tells whether it was
  // stored. A file nothing was written to is stored empty.
  if (handle->FtpUpload && !handle->Started && handle->Busy == 0) {
    bool stored = StoreFtpUpload(handle);
    DWORD error = tLastError;
    Destroy(handle);
    return stored ? Succeed() : Fail(error);
  }
  if (handle->Busy > 0)
    handle->CloseRequested = true;
  else
    Destroy(handle);
  return Succeed();
}

BOOL InternetSetOption(HINTERNET handle, DWORD option, DWORD value) {
  if (!handle || !IsValid(handle)) return Fail(ERROR_INVALID_HANDLE);
  // NewRequest hands the timeouts to libcurl, so a change counts for handles opened afterwards.
  if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
    handle->ConnectTimeoutMs = static_cast<long>(value);
  else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT)
    handle->ReceiveTimeoutMs = static_cast<long>(value);
  else if (option == INTERNET_OPTION_SECURITY_FLAGS)
    handle->SecurityFlags = value;  // kept for the asker; verification stays on
  else
    return Fail(ERROR_INVALID_PARAMETER);
  return Succeed();
}

BOOL InternetSetOption(HINTERNET handle, DWORD option, const std::string& value) {
  if (!handle || !IsValid(handle)) return Fail(ERROR_INVALID_HANDLE);
  if (option == INTERNET_OPTION_PROXY_USERNAME)
    handle->ProxyUser = value;
  else if (option == INTERNET_OPTION_PROXY_PASSWORD)
    handle->ProxyPassword = value;
  else
    return Fail(ERROR_INVALID_PARAMETER);
  // A request that is open but not sent yet already has its curl options, so they are brought up
  // to date here.
  if (handle->Easy && !handle->Started) {
    Lib().easy_setopt(handle->Easy, CURLOPT_PROXYUSERNAME, handle->ProxyUser.c_str());
    Lib().easy_setopt(handle->Easy, CURLOPT_PROXYPASSWORD, handle->ProxyPassword.c_str());
  }
  return Succeed();
}

BOOL InternetQueryOption(HINTERNET handle, DWORD option, DWORD& value) {
  value = 0;
  if (!handle || !IsValid(handle)) return Fail(ERROR_INVALID_HANDLE);
  if (option == INTERNET_OPTION_SECURITY_FLAGS)
    value = handle->SecurityFlags;
  else if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
    value = static_cast<DWORD>(handle->ConnectTimeoutMs);
  else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT)
    value = static_cast<DWORD>(handle->ReceiveTimeoutMs);
  else
    return Fail(ERROR_INVALID_PARAMETER);
  return Succeed();
}

void SetTrustedCertificateFile(const std::string& path) {
  std::lock_guard guard(gTrustLock);
  gTrustedCertificates = path;
}

std::string TrustedCertificateFile() {
  std::lock_guard guard(gTrustLock);
  return gTrustedCertificates;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback) {
  if (!handle || !IsValid(handle)) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  INTERNET_STATUS_CALLBACK previous = handle->Callback;
  handle->Callback = callback;
  Succeed();
  return previous;
}

BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, std::string& text) {
  text.clear();
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if (!h->Http) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  long code = 0;
  Lib().easy_getinfo(h->Easy, CURLINFO_RESPONSE_CODE, &code);
  // The flag only says how the caller wants the answer; the other overload turns the text into a
  // number.
  switch (infoLevel & ~HTTP_QUERY_FLAG_NUMBER) {
    case HTTP_QUERY_STATUS_CODE:
      text = std::to_string(code);
      break;
    case HTTP_QUERY_STATUS_TEXT: {
      size_t eol = h->RawHeaders.find_first_of("\r\n");
      std::string first = h->RawHeaders.substr(0, eol);
      // Takes what follows the second space: "HTTP/1.1 404 Not Found" has spaces at 8 and 12,
      // which leaves "Not Found".
      size_t space = first.find(' ');
      space = space == std::string::npos ? std::string::npos : first.find(' ', space + 1);
      text = space == std::string::npos ? "" : first.substr(space + 1);
      break;
    }
    case HTTP_QUERY_CONTENT_LENGTH: {
      curl_off_t length = -1;
      Lib().easy_getinfo(h->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      // libcurl gives -1 when the server named no length, as with a chunked body.
      if (length < 0) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
      text = std::to_string(length);
      break;
    }
    case HTTP_QUERY_RAW_HEADERS_CRLF:
      text = h->RawHeaders;
      break;
    case HTTP_QUERY_TRANSFER_ENCODING:
      if (!HeaderValue(h->RawHeaders, "Transfer-Encoding", text)) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
      break;
    case HTTP_QUERY_LOCATION:
      if (!HeaderValue(h->RawHeaders, "Location", text)) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
      break;
    case HTTP_QUERY_REFRESH:
      if (!HeaderValue(h->RawHeaders, "Refresh", text)) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
      break;
    default:
      return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  }
  return Succeed();
}

BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, DWORD& number) {
  number = 0;
  std::string text;
  if (!HttpQueryInfo(request, infoLevel, text)) return FALSE;
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 10);
  // The whole text must be a number: a Refresh of "5" gives 5, "5; url=next" is refused.
  if (text.empty() || *end != '\0') return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  number = static_cast<DWORD>(value);
  return Succeed();
}

HINTERNET HttpOpenRequest(HINTERNET connection, const std::string& verb, const std::string& objectName,
                          const std::string&, const std::string& referrer, DWORD flags, DWORD_PTR context) {
  HINTERNET c = CheckHandle(connection, TKind::Connection);
  if (!c) return nullptr;
  if (c->Service != INTERNET_SERVICE_HTTP) {
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  std::string scheme = (flags & INTERNET_FLAG_SECURE) ? "https://" : "http://";
  std::string object = objectName.empty() || objectName[0] != '/' ? "/" + objectName : objectName;
  INTERNET_PORT port = c->Port                          ? c->Port
                       : (flags & INTERNET_FLAG_SECURE) ? INTERNET_DEFAULT_HTTPS_PORT
                                                        : INTERNET_DEFAULT_HTTP_PORT;
  std::string url = scheme + c->Host + ":" + std::to_string(port) + object;
  HINTERNET h = NewRequest(c, url, true, flags, context);
  std::string method = verb.empty() ? "GET" : verb;
  // The POST option makes libcurl itself send a body; for other verbs only the word in the request
  // line is replaced.
  if (method == "POST")
    Lib().easy_setopt(h->Easy, CURLOPT_POST, 1L);
  else if (method != "GET")
    Lib().easy_setopt(h->Easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (!referrer.empty()) Lib().easy_setopt(h->Easy, CURLOPT_REFERER, referrer.c_str());
  if (!c->User.empty()) {
    Lib().easy_setopt(h->Easy, CURLOPT_USERNAME, c->User.c_str());
    Lib().easy_setopt(h->Easy, CURLOPT_PASSWORD, c->Password.c_str());
    // With any method allowed, libcurl first asks without credentials and picks the scheme from
    // the 401. AnswersChallenge tells OnHeader not to take that first 401 for the result.
    Lib().easy_setopt(h->Easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    h->AnswersChallenge = true;
  }
  Succeed();
  return h;
}

BOOL HttpAddRequestHeaders(HINTERNET request, const std::string& headers) {
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if (!h->Http || h->Started) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  AddHeaders(h, headers);
  return Succeed();
}

BOOL HttpSendRequest(HINTERNET request, const std::string& headers, const std::string& body) {
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if (!h->Http || h->Started) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  AddHeaders(h, headers);
  h->Body += body;
  return HttpEndRequest(request);
}

// Sends nothing: it checks that the request can still take a body. InternetWriteFile then gathers
// the body and HttpEndRequest sends it in one go.
BOOL HttpSendRequestEx(HINTERNET request) {
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if (!h->Http || h->Started) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  return Succeed();
}

BOOL InternetWriteFile(HINTERNET request, const void* buffer, DWORD toWrite, DWORD& written) {
  written = 0;
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if ((!h->Http && !h->FtpUpload) || h->Started) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  h->Body.append(static_cast<const char*>(buffer), toWrite);
  written = toWrite;
  return Succeed();
}

BOOL HttpEndRequest(HINTERNET request) {
  HINTERNET h = CheckHandle(request, TKind::Request);
  if (!h) return FALSE;
  if (!h->Http || h->Started) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!h->Body.empty()) {
    // The size is given because the body may hold zero bytes. libcurl reads the data in place, so
    // Body must not change until the transfer ends; InternetWriteFile refuses a started request
    // for that reason.
    Lib().easy_setopt(h->Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(h->Body.size()));
    Lib().easy_setopt(h->Easy, CURLOPT_POSTFIELDS, h->Body.data());
  }
  bool released = false;
  // A failed request stays open for the caller to close, unless a callback closed it meanwhile.
  return SendAndWait(h, released) ? TRUE : FALSE;
}

BOOL FtpSetCurrentDirectory(HINTERNET connection, const std::string& directory) {
  HINTERNET c = CheckHandle(connection, TKind::Connection);
  if (!c) return FALSE;
  std::string path = JoinFtpPath(c->FtpDirectory, directory);
  CURL* easy = Lib().easy_init();
  std::string url = FtpUrl(easy, c, path, true);
  Lib().easy_cleanup(easy);
  if (!RunControl(c, url)) return FALSE;
  // Kept only once the server has let the folder be entered, so a failed change leaves the old
  // one.
  c->FtpDirectory = path;
  return Succeed();
}

BOOL FtpGetCurrentDirectory(HINTERNET connection, std::string& directory) {
  HINTERNET c = CheckHandle(connection, TKind::Connection);
  if (!c) return FALSE;
  directory = c->FtpDirectory;
  return Succeed();
}

HINTERNET FtpFindFirstFile(HINTERNET connection, const std::string& fileName, WIN32_FIND_DATAA& data, DWORD,
                           DWORD_PTR context) {
  // Zeroed first: on failure the caller gets no stale data, and a name cut by strncpy still ends
  // in a zero byte.
  data = WIN32_FIND_DATAA{};
  HINTERNET c = CheckHandle(connection, TKind::Connection);
  if (!c) return nullptr;
  CURL* easy = Lib().easy_init();
  // The name is looked up as it stands, as one file; wildcards are not expanded.
  std::string url = FtpUrl(easy, c, JoinFtpPath(c->FtpDirectory, fileName), false);
  Lib().easy_cleanup(easy);
  HINTERNET probe = nullptr;
  if (!RunControl(c, url, &probe)) {
    if (tLastError == ERROR_INTERNET_EXTENDED_ERROR) Fail(ERROR_NO_MORE_FILES);
    return nullptr;
  }
  curl_off_t length = -1;
  Lib().easy_getinfo(probe->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  Destroy(probe);
  if (length < 0) {
    Fail(ERROR_NO_MORE_FILES);
    return nullptr;
  }
  // Splits the size into two 32-bit halves: 5368709120 is 0x140000000, so low is 0x40000000 and
  // high is 1.
  data.nFileSizeLow = static_cast<DWORD>(length & 0xFFFFFFFF);
  data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(length) >> 32);
  size_t slash = fileName.find_last_of('/');
  std::string bare = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::strncpy(data.cFileName, bare.c_str(), sizeof data.cFileName - 1);
  HINTERNET find = Child(c, TKind::Find, context);
  find->Found = data;
  Succeed();
  return Register(find);
}

HINTERNET FtpOpenFile(HINTERNET connection, const std::string& fileName, DWORD access, DWORD flags, DWORD_PTR context) {
  HINTERNET c = CheckHandle(connection, TKind::Connection);
  if (!c) return nullptr;
  if (access == GENERIC_WRITE) {
    CURL* easy = Lib().easy_init();
    std::string url = FtpUrl(easy, c, JoinFtpPath(c->FtpDirectory, fileName), false);
    Lib().easy_cleanup(easy);
    // Nothing reaches the server yet: the bytes collect in Body, and InternetCloseHandle stores
    // them.
    HINTERNET h = NewRequest(c, url, false, flags | (c->Passive ? INTERNET_FLAG_PASSIVE : 0), context);
    h->FtpUpload = true;
    Succeed();
    return h;
  }
  if (access != GENERIC_READ) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CURL* easy = Lib().easy_init();
  std::string url = FtpUrl(easy, c, JoinFtpPath(c->FtpDirectory, fileName), false);
  Lib().easy_cleanup(easy);
  HINTERNET h = NewRequest(c, url, false, flags | (c->Passive ? INTERNET_FLAG_PASSIVE : 0), context);
  // Returns once the first data is here or the transfer is over; on failure the handle is already
  // released.
  return StartRequest(h);
}
