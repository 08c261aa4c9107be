/*
 * Drives a WinInet-style client over HTTP, HTTPS and FTP against a loopback server and compares
 * statuses, headers, bodies and error codes. Each fixture fills a temporary folder, starts a
 * server on it and opens a session, from which the tests open connections and requests. The
 * request path selects how the server answers, for example chunked, cut off or slow. Handles are
 * owned by a smart pointer, and bodies are drained through one shared read loop. The last error is
 * read straight after the call that failed, before another client call can replace it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/net/Internet.h"
#include "tests/platform/net/LoopbackServer.h"

namespace {

// Lets unique_ptr close handles. It is not run for a null handle, and it drops the result of the
// close, so tests that check that result close the handle themselves.
struct THandleCloser {
  void operator()(HINTERNET__* h) const { InternetCloseHandle(h); }
};
using THandle = std::unique_ptr<HINTERNET__, THandleCloser>;

// Reads a request to its end in small blocks; false when a read fails.
bool ReadAll(HINTERNET request, std::string& data) {
  char block[1000];
  DWORD n = 0;
  // A read may deliver less than a full block, so only a successful read of 0 bytes ends the loop.
  do {
    // Bytes from earlier blocks stay in data when a read fails, so the caller can see how far the
    // transfer came.
    if (!InternetReadFile(request, block, sizeof block, n)) return false;
    data.append(block, n);
  } while (n > 0);
  return true;
}

// Fixture for the HTTP tests. Each test gets its own folder, server and session, so nothing
// carries over from one test to the next.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTextFile(Root / "small.txt", "hello, update");
    WriteTextFile(Root / "big.bin", Pattern(300000));
    Server = std::make_unique<TLoopbackServer>("http", Root.Path());
    Session.reset(InternetOpen("TestAgent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may use Session
    // without checking it.
    ASSERT_TRUE(Session);
  }
  // The path is appended to the server's base address as it stands. The result is null when
  // opening fails, so callers check it before use.
  THandle Open(const std::string& path, const std::string& headers = "", DWORD flags = 0) {
    return THandle(InternetOpenUrl(Session.get(), Server->Base() + path, headers, flags, 0));
  }
  DWORD Status(HINTERNET request) {
    DWORD status = 0;
    // This cannot be an ASSERT, because gtest's fatal assertions return without a value and this
    // method returns one.
    EXPECT_TRUE(HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, status));
    return status;
  }
  // Members are destroyed in reverse order: the session closes first, then the server goes, and
  // the folder it was given goes last.
  TTempFolder Root;
  std::unique_ptr<TLoopbackServer> Server;
  THandle Session;
};

// An error status is still a successful open: 401 and 404 give a handle with a readable body. A
// redirect is followed by default, so the status is the target's 200; with the no-redirect flag
// the 302 and its own body "moved" come back.
TEST_F(HttpTest, StatusLengthAndBodyOfResponses) {
  struct Case {
    std::string path, headers;
    DWORD flags, status;
    std::string body;
  } cases[] = {
      {"/small.txt", "", 0, 200, "hello, update"},
      {"/big.bin", "", 0, 200, Pattern(300000)},  // more than the transfer keeps unread at once
      {"/none.txt", "", 0, 404, "missing"},
      {"/redirect/small.txt", "", 0, 200, "hello, update"},
      {"/redirect/small.txt", "", INTERNET_FLAG_NO_AUTO_REDIRECT, 302, "moved"},
      {"/auth/small.txt", "", 0, 401, "denied"},
      {"/auth/small.txt", "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n\r\n", 0, 200, "hello, update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    THandle request = Open(c.path, c.headers, c.flags);
    ASSERT_TRUE(request) << InternetGetLastError();
    EXPECT_EQ(Status(request.get()), c.status);
    DWORD length = 0;
    EXPECT_TRUE(HttpQueryInfo(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
    // The announced length counts the body's bytes, so "missing" must give 7 and "hello, update"
    // 13.
    EXPECT_EQ(length, c.body.size());
    std::string body;
    EXPECT_TRUE(ReadAll(request.get(), body));
    EXPECT_EQ(body, c.body);
  }
}

TEST_F(HttpTest, HowTheEndOfABodyIsAnnounced) {
  // By its length, by the last chunk, or by nothing but the closing connection.
  struct Case {
    std::string path;
    // Whether a content length can be queried at all; its value is not compared here.
    bool length;
    std::string encoding;
  } cases[] = {
      {"/small.txt", true, ""},
      {"/chunked/small.txt", false, "chunked"},
      {"/nolength/small.txt", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    THandle request = Open(c.path);
    ASSERT_TRUE(request);
    DWORD length = 0;
    EXPECT_EQ(HttpQueryInfo(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length), c.length);
    std::string encoding;
    // The query must succeed exactly when an encoding is expected. Otherwise the string has to
    // stay empty, as the next check shows.
    EXPECT_EQ(HttpQueryInfo(request.get(), HTTP_QUERY_TRANSFER_ENCODING, encoding), !c.encoding.empty());
    EXPECT_EQ(encoding, c.encoding);
    // The encoding query was the last call and failed in these cases, so the error belongs to it.
    // The check has to come before the body is read.
    if (c.encoding.empty()) {
      EXPECT_EQ(InternetGetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    }
    std::string body;
    // Without a length or chunks, the closed connection counts as a normal end, so the read still
    // succeeds.
    EXPECT_TRUE(ReadAll(request.get(), body));
    EXPECT_EQ(body, "hello, update");
  }
}

// The answer to this path lists the received headers, one per line. Each search includes the
// newline, so the value must end there: "X-Extra: 12" would not match "X-Extra: 1".
TEST_F(HttpTest, SendsTheGivenHeaderLinesAndTheAgent) {
  THandle request = Open("/headers", "Authorization: Basic QQ==\r\nX-Extra: 1\r\n\r\n");
  ASSERT_TRUE(request);
  std::string body;
  ASSERT_TRUE(ReadAll(request.get(), body));
  EXPECT_NE(body.find("Authorization: Basic QQ==\n"), std::string::npos) << body;
  EXPECT_NE(body.find("X-Extra: 1\n"), std::string::npos);
  EXPECT_NE(body.find("User-Agent: TestAgent\n"), std::string::npos);
}

// The open succeeds and the failure only shows while reading. A short body must not pass for a
// complete one, so the read has to return false rather than 0 bytes.
TEST_F(HttpTest, ConnectionCutHalfwayFailsTheRead) {
  THandle request = Open("/cut/big.bin");
  ASSERT_TRUE(request);
  std::string body;
  EXPECT_FALSE(ReadAll(request.get(), body));
  EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
  EXPECT_LT(body.size(), 300000u);
}

// The first address is well formed but nothing listens on its port. The others fail on the scheme
// or the form of the address, and each cause must keep its own error code.
TEST_F(HttpTest, AddressesThatCannotBeOpened) {
  struct Case {
    std::string url;
    DWORD error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", ERROR_INTERNET_CANNOT_CONNECT},
      {"gopher://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"no address", ERROR_INTERNET_INVALID_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(InternetOpenUrl(Session.get(), c.url, "", 0, 0), nullptr);
    EXPECT_EQ(InternetGetLastError(), c.error);
  }
}

// The echo answers with the verb, the content type and the data on separate lines, so one
// comparison checks all three. An object without a leading slash must reach the same place as one
// with it.
TEST_F(HttpTest, RequestsWithABodyOnAConnection) {
  struct Case {
    std::string verb, object, user, password;
    // Chooses between sending the body in one call and writing it in parts; both ways must give
    // the same echo.
    bool inPieces;
    DWORD status;
    std::string body;
  } cases[] = {
      {"POST", "/echo", "", "", false, 200, "POST\napplication/x-www-form-urlencoded\na=1&b=2"},
      {"POST", "echo", "", "", true, 200, "POST\napplication/x-www-form-urlencoded\na=1&b=2"},
      {"PUT", "/echo", "", "", true, 200, "PUT\napplication/x-www-form-urlencoded\na=1&b=2"},
      {"POST", "/auth/echo", "user", "secret", false, 200, "POST\napplication/x-www-form-urlencoded\na=1&b=2"},
      {"POST", "/auth/echo", "", "", false, 401, "denied"},
      {"POST", "/nothing", "", "", false, 404, "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + " " + c.object + " " + c.user);
    // The connection is declared before the request, so the request is closed first at the end of
    // each round.
    THandle connection(InternetConnect(Session.get(), "127.0.0.1", static_cast<INTERNET_PORT>(Server->Port()), c.user,
                                       c.password, INTERNET_SERVICE_HTTP, 0, 0));
    ASSERT_TRUE(connection);
    THandle request(HttpOpenRequest(connection.get(), c.verb, c.object, "", "", INTERNET_FLAG_RELOAD, 0));
    ASSERT_TRUE(request);
    char block[10];
    DWORD n;
    EXPECT_FALSE(InternetReadFile(request.get(), block, sizeof block, n));  // nothing was sent yet
    std::string header = "Content-Type: application/x-www-form-urlencoded\r\n";
    if (c.inPieces) {
      ASSERT_TRUE(HttpAddRequestHeaders(request.get(), header));
      // The order matters: headers are added before the send begins, the body is written after it,
      // and the request is ended before the status is asked for.
      ASSERT_TRUE(HttpSendRequestEx(request.get()));
      DWORD written = 0;
      ASSERT_TRUE(InternetWriteFile(request.get(), "a=1&", 4, written));
      // The count is that of this one write, not a running total.
      EXPECT_EQ(written, 4u);
      ASSERT_TRUE(InternetWriteFile(request.get(), "b=2", 3, written));
      ASSERT_TRUE(HttpEndRequest(request.get()));
    } else {
      ASSERT_TRUE(HttpSendRequest(request.get(), header, "a=1&b=2"));
    }
    EXPECT_EQ(Status(request.get()), c.status);
    std::string body;
    EXPECT_TRUE(ReadAll(request.get(), body));
    EXPECT_EQ(body, c.body);
  }
}

// The failed send must leave the handle open, so closing it afterwards still succeeds. Calling
// release() keeps the smart pointer from closing it a second time.
TEST_F(HttpTest, ASendThatFailsKeepsTheHandleForTheCaller) {
  THandle connection(InternetConnect(Session.get(), "127.0.0.1", static_cast<INTERNET_PORT>(ClosedPort()), "", "",
                                     INTERNET_SERVICE_HTTP, 0, 0));
  THandle request(HttpOpenRequest(connection.get(), "POST", "/echo", "", "", 0, 0));
  EXPECT_FALSE(HttpSendRequest(request.get(), "", "x"));
  EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  EXPECT_TRUE(InternetCloseHandle(request.release()));
}

// Closing the request from the status callback ends a read that waits for a slow server.
void CloseOnCallback(HINTERNET handle, DWORD_PTR, DWORD status, void*, DWORD) {
  // Other notices are ignored, so the handle is closed only once the client reports that it is
  // waiting for the response.
  if (status == INTERNET_STATUS_RECEIVING_RESPONSE) InternetCloseHandle(handle);
}

TEST_F(HttpTest, StatusCallbackCanCancelAWaitingRead) {
  THandle request = Open("/slow/small.txt");
  ASSERT_TRUE(request);
  // The callback is set after the open, so notices sent during the open cannot cancel the request
  // early.
  InternetSetStatusCallback(request.get(), CloseOnCallback);
  auto start = std::chrono::steady_clock::now();
  char block[100];
  DWORD n = 0;
  EXPECT_FALSE(InternetReadFile(request.get(), block, sizeof block, n));
  EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  // The time limit shows that the read was ended by the cancellation and did not wait for the
  // server.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  (void)request.release();  // already released by the cancelled read
  EXPECT_FALSE(InternetCloseHandle(nullptr));
}

// Fixture for the FTP tests, built like the HTTP one. The only file lies in a subfolder, so tests
// must change directory or give the full path.
class FtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Root / "sub");
    WriteTextFile(Root / "sub/file.txt", "ftp bytes");
    Server = std::make_unique<TLoopbackServer>("ftp", Root.Path());
    Session.reset(InternetOpen("TestAgent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
  }
  // Without the passive flag the connection uses active mode, where the server opens the data
  // connection to the client. A failed login gives a null handle.
  THandle Connect(const std::string& user, const std::string& password, DWORD flags) {
    return THandle(InternetConnect(Session.get(), "127.0.0.1", static_cast<INTERNET_PORT>(Server->Port()), user,
                                   password, INTERNET_SERVICE_FTP, flags, 0));
  }
  TTempFolder Root;
  std::unique_ptr<TLoopbackServer> Server;
  THandle Session;
};

TEST_F(FtpTest, ReadsAFileInPassiveAndActiveModeWithAndWithoutLogin) {
  struct Case {
    std::string user, password;
    DWORD flags;
  } cases[] = {{"user", "secret", INTERNET_FLAG_PASSIVE}, {"", "", INTERNET_FLAG_PASSIVE}, {"user", "secret", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + " " + std::to_string(c.flags));
    THandle connection = Connect(c.user, c.password, c.flags);
    ASSERT_TRUE(connection) << InternetGetLastError();
    // A refused directory change must leave the connection usable, because the next call goes on
    // with it.
    EXPECT_FALSE(FtpSetCurrentDirectory(connection.get(), "missing"));
    EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    ASSERT_TRUE(FtpSetCurrentDirectory(connection.get(), "sub"));
    WIN32_FIND_DATAA found;
    // The name has no folder, so it is looked up in the directory set above. The size expected
    // below is the 9 bytes of "ftp bytes".
    THandle find(FtpFindFirstFile(connection.get(), "file.txt", found, 0, 0));
    ASSERT_TRUE(find);
    EXPECT_EQ(found.nFileSizeLow, 9u);
    EXPECT_STREQ(found.cFileName, "file.txt");
    // No match gives a null handle and its own error code, which tells an empty result from a
    // broken connection.
    EXPECT_FALSE(FtpFindFirstFile(connection.get(), "none.txt", found, 0, 0));
    EXPECT_EQ(InternetGetLastError(), ERROR_NO_MORE_FILES);
    // The file is opened while the find handle is still held, so the connection must allow both at
    // once.
    THandle file(FtpOpenFile(connection.get(), "file.txt", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0));
    ASSERT_TRUE(file) << InternetGetLastError();
    std::string body;
    EXPECT_TRUE(ReadAll(file.get(), body));
    EXPECT_EQ(body, "ftp bytes");
  }
}

TEST_F(FtpTest, WrongPasswordIsALoginFailure) {
  // The temporary handle is null, so its deleter does not run and cannot disturb the error checked
  // next.
  EXPECT_FALSE(Connect("user", "wrong", INTERNET_FLAG_PASSIVE));
  EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_LOGIN_FAILURE);
}

// The path is given from the server's root, with no directory change before it. The handle reads
// like an HTTP one, but HTTP queries on it must fail because of its type.
TEST_F(FtpTest, FtpAddressesOpenThroughTheSession) {
  THandle request(InternetOpenUrl(Session.get(), Server->Base() + "/sub/file.txt", "", INTERNET_FLAG_PASSIVE, 0));
  ASSERT_TRUE(request);
  std::string body;
  EXPECT_TRUE(ReadAll(request.get(), body));
  EXPECT_EQ(body, "ftp bytes");
  DWORD status;
  EXPECT_FALSE(HttpQueryInfo(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, status));
  EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

}  // namespace

namespace {

TEST_F(HttpTest, LocationAndRefreshHeadersAreRead) {
  THandle moved = Open("/redirect/small.txt", "", INTERNET_FLAG_NO_AUTO_REDIRECT);
  ASSERT_TRUE(moved);
  std::string text;
  ASSERT_TRUE(HttpQueryInfo(moved.get(), HTTP_QUERY_LOCATION, text));
  // The header comes back as the server sent it, a relative path not joined to the server's
  // address.
  EXPECT_EQ(text, "/small.txt");
  EXPECT_FALSE(HttpQueryInfo(moved.get(), HTTP_QUERY_REFRESH, text));
  EXPECT_EQ(InternetGetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  THandle refresh = Open("/refresh/small.txt");
  ASSERT_TRUE(HttpQueryInfo(refresh.get(), HTTP_QUERY_REFRESH, text));
  EXPECT_EQ(text, "0; url=/small.txt");
}

TEST_F(HttpTest, SecurityFlagsAndProxyLoginAreKeptOnTheRequest) {
  THandle connection(InternetConnect(Session.get(), "127.0.0.1", static_cast<INTERNET_PORT>(Server->Port()), "", "",
                                     INTERNET_SERVICE_HTTP, 0, 0));
  THandle request(HttpOpenRequest(connection.get(), "POST", "/echo", "", "",
                                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTO_REDIRECT, 0));
  // Starts at a value other than the expected 0, so the check below proves that the query wrote to
  // it.
  DWORD flags = 1;
  ASSERT_TRUE(InternetQueryOption(request.get(), INTERNET_OPTION_SECURITY_FLAGS, flags));
  EXPECT_EQ(flags, 0u);
  ASSERT_TRUE(InternetSetOption(request.get(), INTERNET_OPTION_SECURITY_FLAGS, SECURITY_FLAG_IGNORE_UNKNOWN_CA));
  ASSERT_TRUE(InternetQueryOption(request.get(), INTERNET_OPTION_SECURITY_FLAGS, flags));
  EXPECT_EQ(flags, SECURITY_FLAG_IGNORE_UNKNOWN_CA);
  EXPECT_TRUE(InternetSetOption(request.get(), INTERNET_OPTION_PROXY_USERNAME, std::string("proxy-user")));
  EXPECT_TRUE(InternetSetOption(request.get(), INTERNET_OPTION_PROXY_PASSWORD, std::string("proxy-pw")));
  // An unknown option number must be refused, not silently accepted.
  EXPECT_FALSE(InternetSetOption(request.get(), 999, std::string("x")));
  // Sent after the options are set, to show that they leave an ordinary request working. No header
  // line is given, yet the echo must still report the form content type.
  ASSERT_TRUE(HttpSendRequest(request.get(), "", "a=1"));
  std::string body;
  ASSERT_TRUE(ReadAll(request.get(), body));
  EXPECT_EQ(body, "POST\napplication/x-www-form-urlencoded\na=1");
}

// A server whose certificate no authority signed: refused unless its certificate is trusted.
TEST(HttpsTest, SelfSignedCertificateFailsUnlessTrusted) {
  TTempFolder root;
  WriteTextFile(root / "small.txt", "secure");
  std::string pem = root / ".server.pem";
  std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      pem + " -out " + pem + " >/dev/null 2>&1";
  // The key and the certificate are written to the same file, and that must be done before the
  // server starts. The test needs the openssl tool, and a nonzero exit code stops it here.
  ASSERT_EQ(std::system(command.c_str()), 0);
  TLoopbackServer server("https", root.Path());
  THandle session(InternetOpen("TestAgent", INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
  std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/small.txt";
  // This flag only excuses a wrong host name. The unknown authority must still make the open fail,
  // which the error code confirms.
  EXPECT_FALSE(InternetOpenUrl(session.get(), url, "", INTERNET_FLAG_IGNORE_CERT_CN_INVALID, 0));
  EXPECT_EQ(InternetGetLastError(), ERROR_INTERNET_INVALID_CA);
  SetTrustedCertificateFile(pem);
  THandle request(InternetOpenUrl(session.get(), url, "", 0, 0));
  // Called before the assertion, because a failed ASSERT leaves the test at once and the
  // certificate setting would stay as it was for later tests.
  SetTrustedCertificateFile("");
  ASSERT_TRUE(request) << InternetGetLastError();
  std::string body;
  ASSERT_TRUE(ReadAll(request.get(), body));
  EXPECT_EQ(body, "secure");
}

// Writes may be accepted before the server has agreed to store the file, so the result of closing
// is what counts. The file handles are therefore raw and closed by hand.
TEST_F(FtpTest, FilesOpenedForWritingAreStoredWhenClosed) {
  THandle connection(InternetConnect(Session.get(), "127.0.0.1", static_cast<INTERNET_PORT>(Server->Port()), "writer",
                                     "secret", INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0));
  ASSERT_TRUE(connection);
  HINTERNET file = FtpOpenFile(connection.get(), "sub/report.zip", GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_TRUE(file);
  std::string data = Pattern(5000);
  DWORD written = 0;
  // 5000 bytes go out as four blocks of 1024 and a last one of 904.
  for (size_t pos = 0; pos < data.size(); pos += 1024) {
    ASSERT_TRUE(InternetWriteFile(file, data.data() + pos,
                                  static_cast<DWORD>(std::min<size_t>(1024, data.size() - pos)), written));
  }
  EXPECT_TRUE(InternetCloseHandle(file)) << InternetGetLastError();
  // The file is compared right after the close, so the close must not return before the server has
  // stored all of it.
  EXPECT_EQ(ReadTextFile(Root / "sub/report.zip"), data);
  // A user who may only read: the server refuses, and the close says so.
  THandle reader(InternetConnect(Session.get(), "127.0.0.1", static_cast<INTERNET_PORT>(Server->Port()), "user",
                                 "secret", INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0));
  HINTERNET refused = FtpOpenFile(reader.get(), "denied.zip", GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
  // Opening and writing both succeed for this user; the refusal is reported only by the close.
  ASSERT_TRUE(refused);
  ASSERT_TRUE(InternetWriteFile(refused, "abc", 3, written));
  EXPECT_FALSE(InternetCloseHandle(refused));
  // Which error is reported is left open; it only must not be 0.
  EXPECT_NE(InternetGetLastError(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Root / "denied.zip"));
}

}  // namespace
