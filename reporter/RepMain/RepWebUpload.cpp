// The web channel's uploads: the report archive as one multipart POST over HTTP or HTTPS, or
// as files stored over FTP. Every write and the final status are checked.
#include "reporter/RepMain/RepWebUpload.h"

#include <cmath>
#include <mutex>

#include "platform/net/Internet.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"
#include "reporter/RepBase64.h"
#include "reporter/RepMain/RepAttachments.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepSendProgress.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepUtilities.h"
#include "reporter/RepWebTools/RepHttpClient.h"
#include "reporter/RepWebTools/RepWebTrackers.h"

namespace {

// Guards the three proxy strings below. The setters write them, OpenUploadSession reads the
// address and HttpUploadFiles reads the login.
std::mutex gProxyLock;
std::string gProxyText, gProxyUser, gProxyPassword;

constexpr const char* kCrLf = "\r\n";
// The result of an HTTP upload whose status line holds no readable number. It is not 0, so it
// still counts as a failure.
constexpr int32_t kNoNumber = 2147483647;

HINTERNET OpenUploadSession() {
  std::lock_guard guard(gProxyLock);
  // A proxy set by SetUploadProxy wins, with local hosts reached directly; without one the session
  // takes the system's own proxy settings.
  if (!gProxyText.empty()) return InternetOpen("ZuroriZod", INTERNET_OPEN_TYPE_PROXY, gProxyText, "<local>", 0);
  return InternetOpen("ZuroriZod", INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
}

// Called right after a failed call. When that call left no error code, the internal error stands
// in, because a 0 would read as success to the callers.
int32_t LastError() {
  DWORD error = InternetGetLastError();
  return error ? static_cast<int32_t>(error) : static_cast<int32_t>(ERROR_INTERNET_INTERNAL_ERROR);
}

// Closes what an upload opened and gives a failure its text.
void EndUpload(std::initializer_list<HINTERNET> handles, int32_t result, std::string& response) {
  // Handles close in the order given, so callers list the inner ones first: request, connection,
  // session. Null entries are those the upload never got to open.
  for (HINTERNET h : handles)
    if (h) InternetCloseHandle(h);
  // A text the server already supplied is kept. Otherwise WinInetErrorText is asked first, and
  // InternetErrorMessage only if that gives nothing.
  if (result != 0 && response.empty()) response = WinInetErrorText(static_cast<uint32_t>(result));
  if (result != 0 && response.empty()) response = InternetErrorMessage(static_cast<DWORD>(result));
  UnloadWinInet();
}

}  // namespace

void SetUploadProxy(const std::string& address, uint16_t port) {
  std::lock_guard guard(gProxyLock);
  // An empty address drops the proxy whatever the port; "proxy" with 8080 gives "proxy:8080".
  gProxyText = address.empty() ? "" : address + ":" + std::to_string(port);
}

void SetUploadProxyLogin(const std::string& user, const std::string& password) {
  std::lock_guard guard(gProxyLock);
  gProxyUser = user;
  gProxyPassword = password;
}

std::string BuildUploadBody(const TStrings& files, const TStrings& names, const TStrings& fields,
                            const std::string& boundary) {
  std::string body;
  for (int32_t i = 0; i < fields.Count(); ++i) {
    std::string entry = fields.Strings(i);
    // The name is what stands before the first '='. An entry without one is taken whole as the
    // name, since find then gives npos.
    std::string name = entry.substr(0, entry.find('='));
    body += "--" + boundary + kCrLf + "Content-Disposition: form-data; name=\"" + name + "\";" + kCrLf + kCrLf +
            fields.Values(name) + kCrLf;
  }
  for (int32_t n = 0; n < files.Count(); ++n) {
    if (!FileExistsCheck(files.Strings(n))) continue;  // a gap in the numbering
    // The names run parallel to the files by index, which is why a skipped file still uses up its
    // number: with the second of three missing, the parts are el_upload_file_0 and
    // el_upload_file_2. A file beyond the end of the names is shown under its own file name.
    std::string shown = n < names.Count() ? names.Strings(n) : ExtractFileName(files.Strings(n));
    body += "--" + boundary + kCrLf + "Content-Disposition: form-data; name=\"el_upload_file_" + std::to_string(n) +
            "\"; filename=\"" + shown + "\";" + kCrLf + "Content-Type: application/octet-stream" + kCrLf + kCrLf +
            ReadFileToString(files.Strings(n)) + kCrLf;
  }
  // The boundary with two more hyphens ends the multipart body; it is written even when there are
  // no fields and no files.
  return body + "--" + boundary + "--" + kCrLf;
}

// Gives 0 for status 200, the HTTP status itself for another answer, a WinINet error code when a
// call fails, -1 when the library does not load and kNoNumber for an unreadable status. On failure
// the response holds a text for the user.
int32_t HttpUploadFiles(const std::string& host, const std::string& path, const std::string& user,
                        const std::string& password, uint16_t port, bool https, const TStrings& files,
                        const TStrings& names, const TStrings& fields, const TUploadProgress& progress,
                        std::string& response) {
  response.clear();
  // This return comes before the guard below exists, so UnloadWinInet runs only after a load that
  // succeeded.
  if (!LoadWinInet()) return -1;
  std::string boundary = MultipartBoundary();
  std::string body = BuildUploadBody(files, names, fields, boundary);
  // The size of the whole body, part headers and boundaries included, so the sent bytes reported
  // in stage 2 end exactly at the total.
  int32_t total = static_cast<int32_t>(body.size());
  if (progress) progress(0, total, 0);
  int32_t result = 0;
  HINTERNET internet = nullptr, connection = nullptr, request = nullptr;
  // Runs on every way out from here. It refers to result by reference, so each failing return must
  // assign result first; "return result = LastError()" does that and also reads the error before
  // closing the handles can change it.
  TScopeExit done([&] { EndUpload({request, connection, internet}, result, response); });
  internet = OpenUploadSession();
  if (!internet) return result = LastError();
  // Port 0 asks for the service's default port.
  connection = InternetConnect(internet, host, port, "", "", INTERNET_SERVICE_HTTP, 0, 0);
  if (!connection) return result = LastError();
  if (progress) progress(1, total, 0);
  // Redirects are not followed: a 302 comes back as the status and so becomes the result of the
  // upload.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP |
                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_NO_UI;
  if (https)
    flags |= INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;
  request = HttpOpenRequest(connection, "POST", path, "", "", flags, 0);
  if (!request) return result = LastError();
  if (https) {
    DWORD security = 0;
    InternetQueryOption(request, INTERNET_OPTION_SECURITY_FLAGS, security);
    InternetSetOption(request, INTERNET_OPTION_SECURITY_FLAGS, security | SECURITY_FLAG_IGNORE_UNKNOWN_CA);
  }
  if (!HttpAddRequestHeaders(request, "Content-Type: multipart/form-data; boundary=" + boundary))
    return result = LastError();
  // The login goes out with the first request instead of waiting for the server to ask. A user or
  // a password alone is enough to send it.
  if ((!user.empty() || !password.empty()) &&
      !HttpAddRequestHeaders(request, "Authorization: Basic " + Base64EncodeString(user + ":" + password)))
    return result = LastError();
  {
    // The proxy login belongs to this request and has to be set before it is sent. The lock keeps
    // user and password a matching pair while SetUploadProxyLogin may run elsewhere.
    std::lock_guard guard(gProxyLock);
    if ((!gProxyUser.empty() || !gProxyPassword.empty()) &&
        (!InternetSetOption(request, INTERNET_OPTION_PROXY_USERNAME, gProxyUser) ||
         !InternetSetOption(request, INTERNET_OPTION_PROXY_PASSWORD, gProxyPassword)))
      return result = LastError();
  }
  // This sends only the headers. The body follows through InternetWriteFile, HttpEndRequest
  // completes the exchange, and only after that can the status be asked for.
  if (!HttpSendRequestEx(request)) return result = LastError();
  // The body goes in pieces of 1024 bytes so that progress can be shown: 2500 bytes are written as
  // 1024, 1024 and 452. A piece that is only partly written counts as a failure.
  for (size_t offset = 0; offset < body.size(); offset += 1024) {
    DWORD piece = static_cast<DWORD>(std::min<size_t>(1024, body.size() - offset)), written = 0;
    if (!InternetWriteFile(request, body.data() + offset, piece, written) || written != piece)
      return result = LastError();
    if (progress) progress(2, total, static_cast<int32_t>(std::min(body.size(), offset + piece)));
  }
  if (!HttpEndRequest(request)) return result = LastError();
  std::string status;
  if (!HttpQueryText(request, HTTP_QUERY_STATUS_CODE, status)) return result = LastError();
  int32_t code = 0;
  // "200" gives 0 and "404" gives 404. Other codes of the 2xx range, such as 204, are failures
  // here too.
  result = TryStrToInt(status, code) ? (code == 200 ? 0 : code) : kNoNumber;
  // The server's own words become the response. If they are empty, the guard looks up a text by
  // number.
  if (result != 0) HttpQueryText(request, HTTP_QUERY_STATUS_TEXT, response);
  return result;
}

// The stamp of date, time and milliseconds goes before the last dot, so "a.tar.gz" becomes
// "a.tar_<stamp>.gz"; a name without a dot gets it at the end. This keeps a later upload from
// overwriting an earlier one of the same name.
std::string FtpStoredName(const std::string& name, double time) {
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  return stem + "_" + FormatDateTime("yyyymmdd\"-\"hhnnss\"-\"zzz", time) + ext;
}

int32_t FtpUploadFiles(const std::string& host, const std::string& folder, const std::string& user,
                       const std::string& password, uint16_t port, const TStrings& files, const TStrings& names,
                       const TUploadProgress& progress, std::string& response) {
  response.clear();
  // Nothing to send is a success, and it is settled before the library is loaded.
  if (files.Count() == 0) return 0;
  if (!LoadWinInet()) return -1;
  int32_t total = 0;
  // Missing files are left out of the total because the upload loop skips them as well.
  for (int32_t i = 0; i < files.Count(); ++i)
    if (FileExistsCheck(files.Strings(i))) total += static_cast<int32_t>(ReadFileToString(files.Strings(i)).size());
  if (progress) progress(0, total, 0);
  int32_t result = 0;
  HINTERNET internet = nullptr, connection = nullptr;
  TScopeExit done([&] { EndUpload({connection, internet}, result, response); });
  internet = OpenUploadSession();
  if (!internet) return result = LastError();
  connection = InternetConnect(internet, host, port, user, password, INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
  if (!connection) return result = LastError();
  if (progress) progress(1, total, 0);
  // "logs" becomes "logs/" and "logs/" stays. An empty folder stays empty, so the files go to the
  // folder the login starts in.
  std::string prefix = !folder.empty() && folder.back() != '/' ? folder + "/" : folder;
  // Taken once, so all files of one report carry the same stamp and can be told to belong
  // together.
  double now = Now();
  for (int32_t i = 0; i < files.Count(); ++i) {
    if (!FileExistsCheck(files.Strings(i))) continue;
    // Any folder part is cut from the name, whether it came from the names or from the files, so
    // it cannot alter the target folder.
    std::string shown = ExtractFileName(i < names.Count() ? names.Strings(i) : files.Strings(i));
    HINTERNET file =
        FtpOpenFile(connection, prefix + FtpStoredName(shown, now), GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
    if (!file) return result = LastError();
    std::string data = ReadFileToString(files.Strings(i));
    bool ok = true;
    for (size_t offset = 0; offset < data.size() && ok; offset += 1024) {
      DWORD piece = static_cast<DWORD>(std::min<size_t>(1024, data.size() - offset)), written = 0;
      ok = InternetWriteFile(file, data.data() + offset, piece, written) && written == piece;
      if (ok && progress) progress(2, total, static_cast<int32_t>(offset + piece));
    }
    if (!ok) {
      // The error is read before the file closes, since closing may replace it. The file's handle
      // is not among those the guard closes, so it has to be closed here.
      result = LastError();
      InternetCloseHandle(file);
      return result;
    }
    // The file is stored when it closes: that is where the server's refusal shows.
    if (!InternetCloseHandle(file)) return result = LastError();
  }
  return result;
}

// Turns an upload's result into the report's outcome: 0 sets ActionAllowed, anything else becomes
// the last reporter error. A 404 over HTTP, for example, reads "HTTP error code: 404 (Not Found)";
// -1 names the library that did not load instead of the response.
void WebSendError(TReport& report, TZuroriZodErrorCode code, const std::string& channel, int32_t result,
                  const std::string& response) {
  if (result == 0) {
    report.ActionAllowed = 1;
    return;
  }
  std::string detail = result == -1        ? Format(" - Cannot find the \"%s\" library.", {"wininet.dll"})
                       : !response.empty() ? " (" + response + ")"
                                           : "";
  SetLastReporterError(code, Format("%s error code: %d%s", {channel, result, detail}));
}

namespace {

// Copies the proxy options into the shared strings. Both senders call it before the upload, as the
// upload functions read only those strings.
void UseProxyOfOptions() {
  const TZuroriZodModuleOptions& o = ReportOptions();
  SetUploadProxy(o.ProxyAddress, o.ProxyServerPort);
  SetUploadProxyLogin(o.ProxyUser, o.ProxyUserPassword);
}

}  // namespace

bool SendByHttp(TReport& report, TWebParams& params) {
  // Comes first, because whatever the handlers put into CustomWebFieldsList must be there before
  // the upload builds its body from it.
  RunInRaisingThread([&report] { DispatchCustomWebFieldsRequest(report); });
  UseProxyOfOptions();
  bool https = ReportOptions().WebMethod == 2;
  TStrings& files = *report.AttachedFilesList;
  TStringList names;
  // One name for every file, missing ones included, so that the indexes of both lists agree.
  for (int32_t i = 0; i < files.Count(); ++i) names.Add(AttachmentName(files.Strings(i)));
  int32_t code = 0;
  // Without attachments no request is made, the code stays 0 and the sending counts as done,
  // custom fields or not. The response is cleared here because HttpUploadFiles, which would do it,
  // is then not called.
  params.Response.clear();
  if (files.Count() > 0)
    code = HttpUploadFiles(params.Host, params.Path, params.User, params.Password, params.Port, https, files, names,
                           *report.CustomWebFieldsList, HttpSendProgress, params.Response);
  CloseSendProgress();
  WebSendError(report, https ? eeWebHTTPSError : eeWebHTTPError, https ? "HTTPS" : "HTTP", code, params.Response);
  return code == 0;
}

bool SendByFtp(TReport& report, TWebParams& params) {
  UseProxyOfOptions();
  TStrings& files = *report.AttachedFilesList;
  TStringList names;
  for (int32_t i = 0; i < files.Count(); ++i) names.Add(AttachmentName(files.Strings(i)));
  // Needs no check for an empty list, since FtpUploadFiles answers that with 0 itself. The path
  // serves as the target folder.
  int32_t code = FtpUploadFiles(params.Host, params.Path, params.User, params.Password, params.Port, files, names,
                                HttpSendProgress, params.Response);
  CloseSendProgress();
  WebSendError(report, eeWebFTPError, "FTP", code, params.Response);
  return code == 0;
}

// ---- Bug trackers ----

TTrackerTexts& TrackerTexts() {
  // Made on the first call and shared from then on: KeepTrackerTexts fills it, and
  // TrackerCustomFields and SendToTracker read it.
  static TTrackerTexts texts;
  return texts;
}

// Has to run before SendToTracker; until then the version, exception and system texts sent to the
// tracker are empty.
void KeepTrackerTexts(const std::string& exceptionType, const std::string& exceptionText) {
  TTrackerTexts& texts = TrackerTexts();
  texts.Version = MainModuleVersionText();
  texts.ExceptionType = exceptionType;
  texts.ExceptionText = exceptionText;
  texts.OsType = OsTypeText();
  texts.OsBuild = OsBuildText();
}

// The connection the tracker senders use, which passes each step of the exchange on to the send
// dialog as a status text and a bar position.
class THTTPConnection : public THTTPConnectionBase {
 public:
  CLASS_INFO(THTTPConnection, THTTPConnectionBase)
  using THTTPConnectionBase::THTTPConnectionBase;
  void Progress(int32_t code, int32_t value) override {
    // The numbers of the status texts, indexed by the step code. They do not ascend, so a new step
    // needs its own entry here and a wider range check below.
    static const int32_t texts[] = {114, 115, 113, 118, 119, 120, 116, 117, 121, 122};
    if (code < 0 || code > 9) return;
    SetSendStatusText(SendText(texts[code]));
    // Code 0 starts the bar anew at 5, and codes 1 to 5 add 5 each, which makes 30 when each comes
    // once. Code 6 spreads its percentage over 35 to 100: a value of 50 gives 67.5, rounded to 68.
    // The later codes fill the bar.
    if (code == 0) {
      SetSendProgress(0);
      SetSendProgress(5);
    } else if (code <= 5) {
      AddSendProgress(5);
    } else if (code == 6) {
      SetSendProgress(static_cast<int32_t>(std::lround(value / 100.0 * 65 + 35)));
    } else {
      SetSendProgress(100);
    }
  }
};

std::string TrackerUrlText(const std::string& url, const std::string& user, const std::string& password,
                           const std::string& portText) {
  std::string text = url;
  // JoinUrl works on the copy in place. An empty or unreadable port text becomes 0.
  JoinUrl(text, user, password, static_cast<uint16_t>(StrToIntDef(portText, 0)));
  return text;
}

void TrackerCustomFields(TStrings& list) {
  const TZuroriZodModuleOptions& o = ReportOptions();
  list.Add("FogBugzTrialID=" + o.TrackerTrialAccount);
  list.Add("ZZ_OSType=" + TrackerTexts().OsType);
  list.Add("ZZ_OSBuild=" + TrackerTexts().OsBuild);
  list.Add("ZZ_ReproduceText=" + o.ReproduceNotes);
}

uint8_t SendTrackerReport(const std::function<void()>&, uint8_t webMethod, const std::string& version,
                          const std::string& exceptionType, const std::string& exceptionText, const std::string& bugId,
                          const std::string& baseUrl, const std::string& proxyUrl, const std::string& user,
                          const std::string& password, const std::string& project, const std::string& category,
                          const std::string& assignee, const std::string& attached, const TStrings& customFields,
                          THTTPResponse& response) {
  std::unique_ptr<THTTPSendReport> sender;
  // 4 selects Bugzilla and 5 FogBugz; every other value falls to Mantis.
  if (webMethod == 4)
    sender = std::make_unique<THTTPBugzillaSendReport>();
  else if (webMethod == 5)
    sender = std::make_unique<THTTPFogBugzSendReport>();
  else
    sender = std::make_unique<THTTPMantisSendReport>();
  // The sender gets a factory instead of a connection, so it can open connections itself and each
  // of them still reports its progress through THTTPConnection.
  sender->SetConnectionClass([](const std::string& url, const std::string& proxyUrl) {
    return std::unique_ptr<THTTPConnectionBase>(std::make_unique<THTTPConnection>(url, proxyUrl));
  });
  return sender->Send(version, exceptionType, exceptionText, bugId, baseUrl, proxyUrl, user, password, project,
                      category, assignee, attached, customFields, response);
}

// Results 0 and 1 both count as delivered. From 2 to 7 the result picks the message, so 2 expands
// text 147; from 8 on the message is empty and only the response's code and text remain.
void TrackerSendError(TReport& report, uint8_t result, const THTTPResponse& response) {
  if (result < 2) {
    report.ActionAllowed = 1;
    return;
  }
  static const int32_t texts[] = {0, 146, 147, 148, 150, 149, 151, 152};
  std::string text = result < 8 ? ReportOptions().GetExpandedText(texts[result]) : "";
  SetLastReporterError(eeWebTrakerError, Format("%s\r\n\r\nError Code: %d\r\nError Message: \"%s\"",
                                                {text, response.ErrorCode, response.ErrorText}));
}

bool SendToTracker(TReport& r, TWebParams&) {
  const TZuroriZodModuleOptions& o = ReportOptions();
  // A tracker gets just the first attachment; with none, the empty name is passed on.
  std::string attached = r.AttachedFilesList->Count() > 0 ? r.AttachedFilesList->Strings(0) : "";
  THTTPResponse response;
  std::string base = TrackerUrlText(o.WebAddress, o.WebUser, o.WebUserPassword,
                                    o.WebServerPort ? std::to_string(o.WebServerPort) : "");
  std::string proxy =
      TrackerUrlText(o.ProxyAddress, o.ProxyUser, o.ProxyUserPassword, std::to_string(o.ProxyServerPort));
  RunInRaisingThread([&r] { DispatchCustomWebFieldsRequest(r); });
  TStringList fields;
  // The fields are gathered in a list of their own, so the tracker's additions do not end up in
  // the report's list, where a second sending would add them again.
  fields.AddStrings(*r.CustomWebFieldsList);
  TrackerCustomFields(fields);
  const TTrackerTexts& texts = TrackerTexts();
  uint8_t result = SendTrackerReport(nullptr, o.WebMethod, texts.Version, texts.ExceptionType, texts.ExceptionText,
                                     r.ExceptionId, base, proxy, o.TrackerUser, o.TrackerUserPassword,
                                     ExpandVariables(o.TrackerProjectName), ExpandVariables(o.TrackerCategoryName),
                                     ExpandVariables(o.TrackerAssignee), attached, fields, response);
  // Noted before CloseSendProgress, so that it tells whether a dialog was up during the sending.
  bool dialogShown = ReporterDialogs().SendDialogWindow != nullptr;
  CloseSendProgress();
  // Result 1 is shown as its own message only if the user was watching a dialog. The flag is set
  // after the box, and the result still counts as a success below.
  if (result == 1 && dialogShown) {
    DeliveryMessageBox(o.GetExpandedText(146), o.GetExpandedText(0),
                       MB_OK | MB_TASKMODAL | MB_TOPMOST | MB_ICONINFORMATION);
    BugClosedShown = 1;
  }
  TrackerSendError(r, result, response);
  return result < 2;
}
