// The web channel: the report archive uploaded over HTTP, HTTPS or FTP, or filed with a bug
// tracker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/Lists.h"
#include "reporter/RepMain/RepInternalErrors.h"

// The report whose files the channels upload.
struct TReport;

using TUploadProgress = std::function<void(int32_t stage, int32_t total, int32_t done)>;
// The upload's result: 0 success, the HTTP status other than 200, 2147483647 for a status that
// is no number, or the internet error code of the call that failed.
int32_t HttpUploadFiles(const std::string& host, const std::string& path, const std::string& user,
                        const std::string& password, uint16_t port, bool https, const TStrings& files,
                        const TStrings& names, const TStrings& fields, const TUploadProgress& progress,
                        std::string& response);
// Each file goes to folder + "/" + its name with the upload's time before the extension, so
// that no earlier report is overwritten.
int32_t FtpUploadFiles(const std::string& host, const std::string& folder, const std::string& user,
                       const std::string& password, uint16_t port, const TStrings& files, const TStrings& names,
                       const TUploadProgress& progress, std::string& response);
std::string BuildUploadBody(const TStrings& files, const TStrings& names, const TStrings& fields,
                            const std::string& boundary);
// The name a file is stored under on an FTP server at the given time.
std::string FtpStoredName(const std::string& name, double time);
void SetUploadProxy(const std::string& address, uint16_t port);
void SetUploadProxyLogin(const std::string& user, const std::string& password);
void WebSendError(TReport& report, TZuroriZodErrorCode code, const std::string& channel, int32_t result,
                  const std::string& response);
struct TWebParams {
  std::string Host, Path, User, Password;
  uint16_t Port = 0;
  std::string Response;
};
bool SendByHttp(TReport& report, TWebParams& params);
bool SendByFtp(TReport& report, TWebParams& params);

// ---- Bug trackers ----

// The connection of the trackers: its progress drives the progress window.
class THTTPConnection;
uint8_t SendTrackerReport(const std::function<void()>& prepare, uint8_t webMethod, const std::string& version,
                          const std::string& exceptionType, const std::string& exceptionText, const std::string& bugId,
                          const std::string& baseUrl, const std::string& proxyUrl, const std::string& user,
                          const std::string& password, const std::string& project, const std::string& category,
                          const std::string& assignee, const std::string& attached, const TStrings& customFields,
                          class THTTPResponse& response);
// "URL[:port]" with the credentials joined in; no port text keeps the scheme's default.
std::string TrackerUrlText(const std::string& url, const std::string& user, const std::string& password,
                           const std::string& portText);
void TrackerCustomFields(TStrings& list);
void TrackerSendError(TReport& report, uint8_t result, const class THTTPResponse& response);
bool SendToTracker(TReport& report, TWebParams& params);
// The texts of the report that a tracker files, kept per report before its delivery (they
// travel with it to the reporter's helper).
struct TTrackerTexts {
  std::string Version, ExceptionType, ExceptionText, OsType, OsBuild;
};
TTrackerTexts& TrackerTexts();
// Keeps the report's exception texts with the program's version and the system's type and
// build, as the report's header shows them.
void KeepTrackerTexts(const std::string& exceptionType, const std::string& exceptionText);
