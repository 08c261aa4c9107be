// The reporter's HTTP client and the text tools it works with: URL splitting and joining, form
// encoding, multipart bodies built by hand, readable texts of the internet errors, a tolerant
// scanner that reads form values out of a page, and THTTPConnectionBase, a small stateful HTTP
// client for one host that fills forms and follows redirects by hand as a browser would (only
// 302 and a Refresh header, at most 10, never to another host). Progress goes to a virtual
// method.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Internet.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/PercentEncoding.h"

// The internet calls are part of the platform here: binding them always succeeds.
bool LoadWinInet();
void UnloadWinInet();

// [scheme://][user[:password]@]host[:port][/path]; a ":port" at the very end of the URL (after
// the path) is also read. False when a port is not a number.
bool ParseUrl(const std::string& url, std::string& scheme, std::string& user, uint16_t& port, std::string& path,
              std::string& host, std::string& password);
void JoinUrl(std::string& url, const std::string& user, const std::string& password, uint16_t port);
void SplitPathQuery(const std::string& path, std::string& folder, std::string& document, std::string& query);
std::string UrlEncode(const std::string& text);
std::string StringsValueAt(const TStrings& list, int32_t index);
std::string MultipartBoundary();
// Fields first (name="..."; trailing ";"), then the files that exist; a missing file leaves a
// part with an empty file name.
std::string BuildMultipartBody(const TStrings& files, const TStrings& fields, const std::string& boundary);
std::string ReadFileToString(const std::string& file);
bool FileExistsCheck(const std::string& file);
// Every character below 32 becomes a blank.
void ControlCharsToBlanks(std::string& text);
// The server's last response text, else the text of the error table.
std::string WinInetErrorText(uint32_t code);
// The table's text of an internet error code (empty for codes outside it).
std::string WinInetTableText(uint32_t code);

class THTTPResponse : public TObject {
 public:
  CLASS_INFO(THTTPResponse, TObject)
  virtual void Assign(const THTTPResponse* source);
  virtual void Clear();
  int32_t StatusCode = 0;
  std::string StatusText, RawHeaders, Content, PageName;
  int32_t ErrorCode = 0;
  std::string ErrorText;
  // The body as received, before its control characters became blanks in Content (same length,
  // same positions): the text areas are posted back from it, line breaks and all.
  std::string RawContent;
};

// Records the thread's last internet error in the response when failed; returns failed.
bool SetHttpError(bool failed, THTTPResponse& response);
bool HttpQueryText(HINTERNET request, uint32_t level, std::string& text);

// ---- Form scanning (all searches without regard to case; values keep theirs) ----

// Named entities and numeric ones (to UTF-8) in one pass: "&amp;lt;" becomes "&lt;".
void DecodeNumericEntities(std::string& text);
bool StartsWithAnyMarker(const std::string& text, size_t position, const std::vector<std::string>& markers);
void HtmlElementText(const std::string& html, const std::string& opener, const std::vector<std::string>& markers,
                     size_t& position, std::string& text);
std::string HtmlUnquote(const std::string& text);
bool HtmlInputValue(const std::string& html, const std::string& name, std::string& value);
bool HtmlTextAreaValue(const std::string& html, const std::string& name, std::string& value);
// The named text area of a page as a form would post it: found as HtmlTextAreaValue finds it,
// but its text is the page's own, untrimmed, without the line break right after the tag and
// with its entities decoded.
bool HtmlTextAreaFormValue(const std::string& page, const std::string& name, std::string& value);
void HtmlOptionValueByText(const std::string& selectBody, const std::string& shown, std::string& value);
bool HtmlSelectValueByText(const std::string& html, const std::string& selectName, const std::string& shown,
                           std::string& value);
bool HtmlOptionIsSelected(const std::string& option);
void HtmlSelectedOption(const std::string& selectBody, std::string& value);
bool HtmlSelectValue(const std::string& html, const std::string& selectName, std::string& value);
void HtmlTextAfterMarker(const std::string& html, const std::string& marker, int32_t occurrence, std::string& text);
std::string CountText(int32_t number);

struct TProxyRecord {
  std::string Server;
  uint16_t Port = 0;
  std::string UserName, Password;
};

class THTTPConnectionBase : public TObject {
 public:
  CLASS_INFO(THTTPConnectionBase, TObject)
  THTTPConnectionBase(const std::string& url, const std::string& proxyUrl);
  ~THTTPConnectionBase() override;
  THTTPConnectionBase(const THTTPConnectionBase&) = delete;
  THTTPConnectionBase& operator=(const THTTPConnectionBase&) = delete;

  virtual bool Connect();
  virtual bool Disconnect();
  virtual void Progress(int32_t code, int32_t value) = 0;
  void SetRequest(const std::string& page, uint8_t method);
  void AddField(const std::string& name, const std::string& value);
  bool Execute(THTTPResponse& response, bool reportProgress);

  // Form fields from the last page.
  void AddFields(const TStrings& list);
  void AddInputField(const std::string& name);
  void AddTextAreaField(const std::string& name);
  void AddSelectField(const std::string& name);
  void AddOptionFieldByText(const std::string& name, const std::string& shown);
  bool AddCountedSummary(const std::string& name);
  bool ReplyMatches(const std::string& pageName, const std::string& mustContain, const std::string& mustNotContain);
  void AddSummaryField(const std::string& name, const std::string& version, const std::string& exceptionType,
                       const std::string& bugId);
  void AddSearchField(const std::string& name, const std::string& exceptionType, const std::string& bugId);
  static void JoinNoteText(const std::string& text, const std::string& note, std::string& out);

  HINTERNET InternetHandle = nullptr;
  HINTERNET ConnectHandle = nullptr;
  std::string PathPrefix;
  std::unique_ptr<THTTPResponse> Response;
  std::string Host;
  uint16_t Port = 0;
  std::string RequestPath;
  uint8_t UseHttps = 0;
  std::string UserName, Password;
  uint8_t Verb = 0;  // 0 GET, 1 POST URL-encoded, 2 POST multipart
  std::unique_ptr<TStringList> Files, Fields;
  uint8_t ProxyEnabled = 0;
  TProxyRecord Proxy;
  // Redirects followed per request before it fails.
  static constexpr int32_t kMaxRedirects = 10;
  // The largest page a request reads; a larger one fails the request, so that a server sending
  // without end cannot fill the memory.
  static constexpr size_t kMaxContent = 16 * 1024 * 1024;
};
