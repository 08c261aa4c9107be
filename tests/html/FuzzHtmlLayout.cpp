// Parses any bytes as a page into the document model, lays it out, paints it, asks it about points
// and positions, and (by the last byte's choice) prints a copy of it page by page; a finding is
// any crash, hang, leak or sanitizer report on the way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlParser.h"
#include "html/HtmlSections.h"
#include "platform/classlib/ExtCtrls.h"
#include "tests/html/CanvasPicture.h"
#include "tests/html/FuzzWarmUp.h"
#include "tests/html/HtmlOffscreen.h"
#include "tests/html/HtmlSections/ModelViewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made on the first input and kept for the later ones, as is the image cache; the document
  // itself is new each time.
  static TPanel* panel = [] {
    StartHtmlOffscreen();
    return ControlOnShownForm<TPanel>(300, 200, false);
  }();
  static TStringBitmapList cache;
  if (size == 0) return 0;
  // The last byte sets the options but also stays part of the page. 41, for example, has bit 0 set
  // and bits 1 and 2 clear: plain text, width 400, selection from 41 % 7 = 6 to 41 % 31 = 10, and
  // a printed copy.
  const uint8_t choice = data[size - 1];
  const std::string page(reinterpret_cast<const char*>(data), size);
  ModelViewer().Clear();
  auto document = std::make_unique<TSectionList>(TestView(), panel);
  document->ImageCache = &cache;
  TDocumentDefaults defaults;
  defaults.FontName = "Times New Roman";
  defaults.PreFontName = "Courier New";
  document->SetDefaults(defaults);
  document->OnFormSubmit = [](TObject*, const std::string&, const std::string&, const std::string&, const std::string&,
                              TStringList*) {};
  if (choice & 1)
    ParseTextDocument(page, document.get());
  else
    ParseHtmlDocument(page, document.get(), nullptr, nullptr, TestView(), nullptr, nullptr);
  TCanvasPicture picture(200, 150);
  int32_t max = 0, position = 0;
  const int32_t height = document->Layout(&picture.Canvas, 0, (choice & 2) ? 120 : 400, 150, 0, max, position);
  // The two remainders are independent, so the start may lie after the end: 34 gives 6 and 3.
  document->SelectionStart = choice % 7;
  document->SelectionEnd = choice % 31;
  for (int32_t y : {0, height / 2}) {
    document->SetScrollY(y);
    document->Paint(&picture.Canvas, Rect(0, 0, 200, 150), 6000, 0, 0, 0, 0);
    for (int32_t x : {5, 50, 150}) {
      TUrlTarget* target = nullptr;
      TFormControlObj* control = nullptr;
      std::string title;
      document->LinkAt(&picture.Canvas, x, y + 20, target, control, title);
      // The target found belongs to the caller and is freed for each point; deleting null does
      // nothing.
      delete target;
      int32_t caretX = 0, caretY = 0, caretHeight = 0;
      bool inText = false;
      document->PositionAt(&picture.Canvas, x, y + 20, caretX, caretY, caretHeight, inText);
    }
  }
  // One unit more than the selection, so the buffer is not empty even when nothing is selected.
  std::u16string buffer(static_cast<size_t>(document->SelectionLength()) + 1, u'\0');
  document->CopySelectedText(buffer.data(), static_cast<int32_t>(buffer.size()));
  document->FindTextForward(0, u"a", false);
  document->FindTextBackward(position, u"e", false);
  if (choice & 4) return 0;
  // The copy is taken from a document already laid out and painted, then laid out again at width
  // 200 for printing. Being declared later, it is destroyed before the original.
  TSectionList copy(*document);
  copy.Printing = true;
  position = 0;
  const int32_t copyHeight = copy.Layout(&picture.Canvas, 0, 200, 150, 0, max, position);
  // Each page starts where the one before ended. The loop stops after three pages, or sooner when
  // PageBottom does not move past the top, since the same page would then be painted again.
  for (int32_t top = 0, pages = 0; top < copyHeight && pages < 3; ++pages) {
    copy.ScrollY = top;
    copy.Paint(&picture.Canvas, Rect(0, 0, 200, 150), 6000, 0, 0, 0, 0);
    if (copy.PageBottom <= top) break;
    top = copy.PageBottom;
  }
  return 0;
}
