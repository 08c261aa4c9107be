// A page in the viewer: loaded from a file, laid out at 300 and 1000 pixels, painted off-screen,
// scrolled and hit-tested at a few points; a finding is any crash, hang, leak or sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "html/HtmlViewUnit.h"
#include "platform/classlib/Forms.h"
#include "tests/html/FuzzWarmUp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string file = "/tmp/fuzz_html_view_" + std::to_string(getpid()) + ".htm";
  static THtmlPageView* view = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitializeForms();
    HtmlStylesInitialization();
    HtmlParserInitialization();
    HtmlSharedInitialization();
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 300, 200);
    auto* v = new THtmlPageView(form);
    v->SetParent(form);
    v->SetAlign(alClient);
    form->Show();
    return v;
  }();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  view->LoadFromFile(file);
  TForm* form = static_cast<TForm*>(view->Owner());
  for (int32_t width : {300, 1000}) {
    form->SetBounds(0, 0, width, 200);
    Application->ProcessMessages();
    view->PaintPanel()->Repaint();
    for (int32_t y : {0, view->DocHeight() / 2}) {
      view->ScrollToY(y);
      view->PaintPanel()->Update();
      for (int32_t x : {5, 50, 250}) {
        view->LinkAtPoint(x, 20);
        view->SelectWordAt(x, 40);
      }
    }
  }
  view->DocumentText();
  return 0;
}
