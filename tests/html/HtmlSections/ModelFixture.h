// The document model under test: a page parsed by the real parser into a real root whose paint
// panel sits on an offscreen form, laid out and painted on a 32-bit picture. The default font is
// Courier New 12 pt, so that where lines break follows from counting characters. The viewer is
// the recording stand-in of ModelViewer.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/HtmlParser.h"
#include "html/HtmlSections.h"
#include "html/HtmlStyles.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "tests/html/CanvasPicture.h"
#include "tests/html/HtmlSections/ModelViewer.h"

class ModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitializeForms();
    HtmlStylesInitialization();
    HtmlParserInitialization();
    HtmlSharedInitialization();
  }
  static void TearDownTestSuite() { HtmlParserFinalization(); }

  void SetUp() override {
    ModelViewer().Clear();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 600, 400);
    Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetAlign(alClient);
    Form->Show();
    Application->ProcessMessages();
    Cache = std::make_unique<TStringBitmapList>();
    Doc = std::make_unique<TSectionList>(TestView(), Panel);
    Doc->ImageCache = Cache.get();
  }
  void TearDown() override {
    Copy.reset();
    Doc.reset();
    delete Form;
    Cache.reset();
  }

  // Parses the page into the root, made empty first.
  void Load(const std::string& html) {
    Doc->ClearDocument();
    TDocumentDefaults defaults;
    defaults.FontName = "Courier New";
    defaults.PreFontName = "Courier New";
    defaults.FontSize = 12;
    defaults.Background = 0xFFFFFF;
    defaults.HotSpotColor = 0xFF0000;
    Doc->SetDefaults(defaults);
    ParseHtmlDocument(html, Doc.get(), {}, {}, TestView(), {}, {});
  }
  // Lays the root out on a new picture of the width (and height) and returns the document height.
  int32_t Layout(int32_t width, int32_t height = 300) {
    Picture = std::make_unique<TCanvasPicture>(width, height);
    int32_t position = 0;
    DocHeight = Doc->Layout(&Picture->Canvas, 0, width, height, 0, MaxWidth, position);
    return DocHeight;
  }
  void Paint() { Doc->Paint(&Picture->Canvas, Rect(0, 0, Picture->W, Picture->H), 6000, 0, 0, 0, 0); }
  uint32_t Pixel(int x, int y) const { return Picture->Pixel(x, y); }

  // Every section of the document, depth first in document order.
  std::vector<TSectionBase*> All() const {
    std::vector<TSectionBase*> list;
    Walk(Doc.get(), list);
    return list;
  }
  template <typename T>
  std::vector<T*> OfClass() const {
    std::vector<T*> found;
    for (TSectionBase* s : All())
      if (auto* t = dynamic_cast<T*>(s)) found.push_back(t);
    return found;
  }
  template <typename T>
  T* First() const {
    auto found = OfClass<T>();
    return found.empty() ? nullptr : found.front();
  }
  // The text sections whose text begins with the prefix.
  TSection* Text(const std::u16string& prefix) const {
    for (TSection* s : OfClass<TSection>())
      if (s->Text.rfind(prefix, 0) == 0) return s;
    ADD_FAILURE() << "no section starts so";
    return nullptr;
  }

  // Character width and line height of the default font.
  static int32_t CharWidth();
  static int32_t LineHeight();

  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  std::unique_ptr<TStringBitmapList> Cache;
  std::unique_ptr<TSectionList> Doc;
  std::unique_ptr<TSectionList> Copy;
  std::unique_ptr<TCanvasPicture> Picture;
  int32_t DocHeight = 0, MaxWidth = 0;

 private:
  static void Walk(TCellBasic* cell, std::vector<TSectionBase*>& list) {
    for (int32_t i = 0; i < cell->Count(); ++i) {
      TSectionBase* s = cell->Section(i);
      list.push_back(s);
      if (auto* block = dynamic_cast<TBlock*>(s)) Walk(block->ContentCell, list);
      if (auto* table = dynamic_cast<ThtmlTable*>(s))
        for (int32_t r = 0; r < table->Rows->Count(); ++r)
          for (int32_t c = 0; c < table->Row(r)->Count(); ++c)
            if (TCellObj* cellObj = table->Row(r)->Cell(c)) Walk(cellObj->Cell, list);
    }
  }
};
