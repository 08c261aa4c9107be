// Internet sessions for HTTP, HTTPS and FTP, shaped as the updater and the exception reporter call
// them: a session (agent, proxy, time-outs), FTP connections (login, passive mode, working folder),
// and requests read in blocks. Transfers run over libcurl; a blocking call keeps calling the
// handle's status callback so that the caller's message loop stays live and it can cancel by
// closing the handle from inside the callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/WinTypes.h"

TARVOLIN_DECLARE_HANDLE(HINTERNET)
using DWORD_PTR = uintptr_t;
using INTERNET_PORT = WORD;

// Access types of InternetOpen.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the environment's proxy settings
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Request flags. Caching flags are accepted and have no effect: nothing is cached.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;  // https
// Accepted; nothing here asks the user, keeps cookies or follows a redirect by itself.
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
// Accepted and not obeyed: a secure request always verifies the certificate and the host name.
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
constexpr DWORD SECURITY_FLAG_IGNORE_UNKNOWN_CA = 0x00000100;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002;
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

// Options.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;  // milliseconds
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;  // milliseconds without any byte received
constexpr DWORD INTERNET_OPTION_SECURITY_FLAGS = 31;  // kept and answered; see the flags above
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;  // texts, for the proxy's own login
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;

// HttpQueryInfo.
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_LOCATION = 33;
constexpr DWORD HTTP_QUERY_REFRESH = 46;
constexpr DWORD HTTP_QUERY_TRANSFER_ENCODING = 63;  // "chunked" when the last chunk ends the body
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Status callback codes.
constexpr DWORD INTERNET_STATUS_RECEIVING_RESPONSE = 40;
constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;

// Error codes answered by InternetGetLastError.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                                          DWORD infoLength);

// What FtpFindFirstFile learns of a remote file.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  char cFileName[260] = {};
};

// The error of the calling thread's last failed call of this layer (0 after success).
DWORD InternetGetLastError();
// A short English text for an error code of this layer (empty when unknown).
std::string InternetErrorMessage(DWORD error);
// The server's last response text of this thread's last FTP exchange (for 12003).
BOOL InternetGetLastResponseInfo(DWORD& error, std::string& text);

// True when the machine has a network interface up other than loopback.
BOOL InternetGetConnectedState(DWORD* flags, DWORD reserved);

HINTERNET InternetOpen(const std::string& agent, DWORD accessType, const std::string& proxy,
                       const std::string& proxyBypass, DWORD flags);
// For FTP the login is tried at once; for HTTP the handle only remembers the server.
HINTERNET InternetConnect(HINTERNET session, const std::string& serverName, INTERNET_PORT port,
                          const std::string& userName, const std::string& password, DWORD service, DWORD flags,
                          DWORD_PTR context);
// Opens an http, https or ftp address; returns when the response headers (or the first bytes of
// an FTP file) have arrived. HTTP statuses of 300 and more are not errors here: redirects are
// followed (unless INTERNET_FLAG_NO_AUTO_REDIRECT), other statuses are read with HttpQueryInfo.
// headers: "Name: value" lines separated by CR LF.
HINTERNET InternetOpenUrl(HINTERNET session, const std::string& url, const std::string& headers, DWORD flags,
                          DWORD_PTR context);
// Reads up to toRead bytes; bytesRead 0 with TRUE is the end of the data. A connection lost before
// the announced length arrived fails with ERROR_INTERNET_CONNECTION_ABORTED.
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD& bytesRead);
// Closes any handle. Called from inside a status callback it cancels the blocking call, which
// then fails with ERROR_INTERNET_OPERATION_CANCELLED and releases the handle.
BOOL InternetCloseHandle(HINTERNET handle);
BOOL InternetSetOption(HINTERNET handle, DWORD option, DWORD value);
BOOL InternetSetOption(HINTERNET handle, DWORD option, const std::string& value);
BOOL InternetQueryOption(HINTERNET handle, DWORD option, DWORD& value);
// A certificate file (PEM) trusted for secure requests and secure sockets instead of the
// system's authorities; empty restores them. Tests trust their own server's certificate this way.
void SetTrustedCertificateFile(const std::string& path);
std::string TrustedCertificateFile();
// Handles opened later from this one inherit the callback.
INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);

// Header queries of an HTTP request: a number with HTTP_QUERY_FLAG_NUMBER, else the text.
BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, std::string& text);
BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, DWORD& number);

// Requests on an HTTP connection (InternetConnect with INTERNET_SERVICE_HTTP): open, add headers,
// then send, either at once with a body or written in pieces between HttpSendRequestEx and
// HttpEndRequest. The connection's user name and password answer the server's challenge. After
// sending, the response is read as with InternetOpenUrl; a failed send leaves the handle to close.
HINTERNET HttpOpenRequest(HINTERNET connection, const std::string& verb, const std::string& objectName,
                          const std::string& version, const std::string& referrer, DWORD flags, DWORD_PTR context);
BOOL HttpAddRequestHeaders(HINTERNET request, const std::string& headers);
BOOL HttpSendRequest(HINTERNET request, const std::string& headers, const std::string& body);
BOOL HttpSendRequestEx(HINTERNET request);
BOOL InternetWriteFile(HINTERNET request, const void* buffer, DWORD toWrite, DWORD& written);
BOOL HttpEndRequest(HINTERNET request);

// FTP on a connection handle. Folders are relative to the current one unless they begin with "/".
BOOL FtpSetCurrentDirectory(HINTERNET connection, const std::string& directory);
BOOL FtpGetCurrentDirectory(HINTERNET connection, std::string& directory);
// Finds one file (no wildcards); the result is a handle to close.
HINTERNET FtpFindFirstFile(HINTERNET connection, const std::string& fileName, WIN32_FIND_DATAA& data, DWORD flags,
                           DWORD_PTR context);
// Opens a remote file for reading (GENERIC_READ) in binary mode, or for writing (GENERIC_WRITE):
// the bytes given by InternetWriteFile are stored when the handle closes, and
// InternetCloseHandle then fails with the transfer's error when the server did not take them.
HINTERNET FtpOpenFile(HINTERNET connection, const std::string& fileName, DWORD access, DWORD flags, DWORD_PTR context);
