// HTTP replies come from the network: a loopback server answers any bytes as the whole reply
// (status line, headers, body), and the web code reads it as it reads a bug tracker's pages:
// status code and text, headers, the body, redirections on the same server.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "reporter/RepWebTools.h"
#include "tests/reporter/fuzz/FuzzHttpServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzHttpServer server;
  server.Answer(std::string(reinterpret_cast<const char*>(data), size));
  TFuzzConnection connection("http://127.0.0.1:" + std::to_string(server.Port()) + "/tracker/", "");
  try {
    if (!connection.Connect()) return 0;
    for (uint8_t verb : {0, 1}) {
      connection.SetRequest("default.asp?pg=pgList", verb);
      connection.AddField("sSearchFor", "fault");
      THTTPResponse response;
      connection.Execute(response, true);
    }
    connection.Disconnect();
  } catch (const Exception&) {
  }
  return 0;
}
