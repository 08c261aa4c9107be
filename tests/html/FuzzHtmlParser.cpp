// Parses any bytes as a page (or, by the last byte's choice, as plain text) into the recording
// model, with and without a viewer and an object handler; a finding is any object the parser made
// that was neither added to exactly one place nor freed, used after it was freed, a property stack
// that lost its base set or was left filled, and any state the parser's invariants rule out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "tests/html/FuzzWarmUp.h"
#include "tests/html/RecordingModel.h"
#include "tests/html/StartHtmlUnits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartHtmlUnits();
  if (size == 0) return 0;
  const uint8_t choice = data[size - 1];
  const std::string page(reinterpret_cast<const char*>(data), size);
  TRecordingModel model;
  model.CountOnly = true;
  model.HasViewer = (choice & 4) == 0;
  if (choice & 2)
    model.OnObjectTag = [choice](TObject*, ThvPanel*, TStringList*, TStringList*, bool& want) { want = choice & 8; };
  model.OnScript = [](TObject*, const std::string&, const std::string&, const std::string&) {};
  const TIncludeType include = [](TObject*, const std::string& command, TStringList*, std::string& text) {
    if (command == "inc") text = "<table><tr><td>in<b>cluded</td></table>";
  };
  if (choice & 1)
    ParseTextDocument(page, model.Document());
  else
    ParseHtmlDocument(page, model.Document(), nullptr, nullptr, model.Viewer(), nullptr, include);
  bool failed = PropStack->Count() != 0;
  for (const std::string& problem : model.Problems()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    failed = true;
  }
  if (failed) std::abort();
  return 0;
}
