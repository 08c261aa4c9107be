// The bug trackers' senders: a common frame that files a report through an HTTP client, and one
// sender per tracker that drives its tracker's own pages as a browser would.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"
#include "reporter/RepWebTools/RepHttpClient.h"

// The tracker senders' common frame: Send connects to the tracker at baseUrl (through proxyUrl
// when given), lets the tracker's sender file the report over that connection and disconnects
// however the filing ends. It answers 0 created or updated, 1 closed, 3 login, 4 project,
// 5 search, 6 insert, 7 modify failed.
class THTTPSendReport : public TObject {
 public:
  CLASS_INFO(THTTPSendReport, TObject)
  using TConnectionFactory =
      std::function<std::unique_ptr<THTTPConnectionBase>(const std::string& url, const std::string& proxyUrl)>;
  uint8_t Send(const std::string& version, const std::string& exceptionType, const std::string& exceptionText,
               const std::string& bugId, const std::string& baseUrl, const std::string& proxyUrl,
               const std::string& user, const std::string& password, const std::string& project,
               const std::string& category, const std::string& assignee, const std::string& attached,
               const TStrings& customFields, THTTPResponse& response);
  void SetConnectionClass(TConnectionFactory factory) { ConnectionClass = std::move(factory); }
  TConnectionFactory ConnectionClass;

 protected:
  // What the report files: its texts, the tracker account and the file attached, as Send got them.
  struct TTrackerReport {
    const std::string &Version, &ExceptionType, &ExceptionText, &BugId, &User, &Password, &Project, &Category,
        &Assignee, &Attached;
    const TStrings& CustomFields;
  };
  // The tracker's own pages, driven over the open connection `c`.
  virtual uint8_t File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) = 0;

 private:
  std::unique_ptr<THTTPConnectionBase> NewConnection(const std::string& url, const std::string& proxyUrl);
};

// Mantis: logs in, picks the project, searches for the bug id and reports a new bug or updates
// the one found.
class THTTPMantisSendReport : public THTTPSendReport {
 public:
  CLASS_INFO(THTTPMantisSendReport, THTTPSendReport)

 protected:
  uint8_t File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) override;
};

// Bugzilla: logs in to the product, searches for the bug id and enters a new bug with the file
// attached, or updates the one found.
class THTTPBugzillaSendReport : public THTTPSendReport {
 public:
  CLASS_INFO(THTTPBugzillaSendReport, THTTPSendReport)

 protected:
  uint8_t File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) override;
};

// FogBugz: logs on, searches for the bug id and submits a new case or edits the one found.
class THTTPFogBugzSendReport : public THTTPSendReport {
 public:
  CLASS_INFO(THTTPFogBugzSendReport, THTTPSendReport)

 protected:
  uint8_t File(THTTPConnectionBase& c, const TTrackerReport& r, THTTPResponse& response) override;
};

// The value of a custom field by name ("ZZ_OSType" and the other fixed entries).
std::string CustomFieldValue(const TStrings& fields, const std::string& name);
