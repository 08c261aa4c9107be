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

// The tracker senders' common frame: Send files the report and answers 0 created or updated,
// 1 closed, 3 login, 4 project, 5 search, 6 insert, 7 modify failed.
class THTTPSendReport : public TObject {
 public:
  CLASS_INFO(THTTPSendReport, TObject)
  using TConnectionFactory =
      std::function<std::unique_ptr<THTTPConnectionBase>(const std::string& url, const std::string& proxyUrl)>;
  virtual uint8_t Send(const std::string& version, const std::string& exceptionType, const std::string& exceptionText,
                       const std::string& bugId, const std::string& baseUrl, const std::string& proxyUrl,
                       const std::string& user, const std::string& password, const std::string& project,
                       const std::string& category, const std::string& assignee, const std::string& attached,
                       const TStrings& customFields, THTTPResponse& response) = 0;
  void SetConnectionClass(TConnectionFactory factory) { ConnectionClass = std::move(factory); }
  TConnectionFactory ConnectionClass;

 protected:
  std::unique_ptr<THTTPConnectionBase> NewConnection(const std::string& url, const std::string& proxyUrl);
};

#define TRACKER_SENDER(Name)                                                                                     \
  class Name : public THTTPSendReport {                                                                          \
   public:                                                                                                       \
    CLASS_INFO(Name, THTTPSendReport)                                                                            \
    uint8_t Send(const std::string& version, const std::string& exceptionType, const std::string& exceptionText, \
                 const std::string& bugId, const std::string& baseUrl, const std::string& proxyUrl,              \
                 const std::string& user, const std::string& password, const std::string& project,               \
                 const std::string& category, const std::string& assignee, const std::string& attached,          \
                 const TStrings& customFields, THTTPResponse& response) override;                                \
  };
TRACKER_SENDER(THTTPMantisSendReport)
TRACKER_SENDER(THTTPBugzillaSendReport)
TRACKER_SENDER(THTTPFogBugzSendReport)
#undef TRACKER_SENDER

// The value of a custom field by name ("ZZ_OSType" and the other fixed entries).
std::string CustomFieldValue(const TStrings& fields, const std::string& name);
