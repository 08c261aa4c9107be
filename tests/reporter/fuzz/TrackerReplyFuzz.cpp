// A bug tracker's pages come from its server: a loopback server answers the requests of each
// tracker sender in turn with the replies of the input (split at "--next reply--\r\n"), and the
// sender checks the pages, reads their form fields and the bug number, as against a real tracker.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "reporter/RepWebTools.h"
#include "tests/reporter/fuzz/FuzzHttpServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzHttpServer server;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/tracker/";
  TStringList fields;
  for (const char* field : {"ZZ_OSType=Linux", "ZZ_ReproduceText=Click twice", "ZZ_Platform=x86_64", "Build=7",
                            "FogBugzTrialID=", "Extra=1"})
    fields.Add(field);
  std::unique_ptr<THTTPSendReport> senders[] = {std::make_unique<THTTPMantisSendReport>(),
                                                std::make_unique<THTTPBugzillaSendReport>(),
                                                std::make_unique<THTTPFogBugzSendReport>()};
  for (auto& sender : senders) {
    server.Answer(input, "--next reply--\r\n");
    sender->SetConnectionClass([](const std::string& address, const std::string& proxy) {
      return std::make_unique<TFuzzConnection>(address, proxy);
    });
    THTTPResponse response;
    try {
      sender->Send("2.3.4.5", "EAccessViolation", "Access violation at 0x1234", "BUG-7f3a", url, "", "teacher",
                   "secret", "Tarvolin", "Crashes", "", "", fields, response);
    } catch (const Exception&) {
    }
  }
  return 0;
}
