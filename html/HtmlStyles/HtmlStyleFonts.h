// The fonts of a style: the font information of a set and of its link states, the measured font
// the layout draws with, and the installed faces a family list resolves to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/Colors.h"
#include "platform/runtime/NodePool.h"

enum TFontStyleBit : uint8_t { fsBoldBit = 1, fsItalicBit = 2, fsUnderlineBit = 4, fsStrikeOutBit = 8 };

class ThtFontInfo : public TObject {
 public:
  CLASS_INFO(ThtFontInfo, TObject)
  void Assign(const ThtFontInfo& source);
  std::string Name;
  double Size = 0;
  uint8_t Style = 0;
  uint32_t Color = 0;
  uint32_t Background = clNone;
  uint8_t Charset = 0;
  TPropValue LetterSpacing;
};

class TFontInfoArray : public TObject {
 public:
  CLASS_INFO(TFontInfoArray, TObject)
  void Assign(const TFontInfoArray& source);
  ThtFontInfo Fonts[4];  // link, visited, hover, hover over visited
};

struct TEXTMETRIC;

// A font with the metrics the layout needs and its character spacing.
class TMyFont : public TFont {
 public:
  CLASS_INFO(TMyFont, TFont)
  void Assign(TPersistent* source) override;
  // Gives the canvas this font and its character spacing.
  static void AssignToCanvas(const TMyFont& font, TCanvas& canvas);
  // The font's text metrics on the screen. They follow from its description alone (name, height,
  // style, charset, pitch): each description is measured once, and a later font of it looks the
  // metrics up, since a page makes a font for every run of text, mostly of a few descriptions.
  void MeasureOnScreen(TEXTMETRIC& metrics);
  // Measures the font as a run of text draws it: keeps the metrics in the font and takes the
  // character set the screen chose for it.
  void MeasureForRun();
  uint32_t BackgroundColor = clNone;
  int32_t tmHeight = 0;
  int32_t tmDescent = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmCharset = 0;
  int32_t CharExtra = 0;
};

// The font a set hands out for a run of text, a list bullet or a form control: a page makes one
// for every run, so they come from the node pool. A set's own master font, which outlives the
// documents, stays on the heap.
class TRunFont : public TMyFont, public TPooledStorage {
 public:
  CLASS_INFO(TRunFont, TMyFont)
};

// A set's fonts, shared by the sets alike: the master font GetFont copies, and the font the runs
// of text in the set share (measured for a run). Neither is changed once made: a run that changes
// its font takes a copy first.
struct TSetFonts {
  TMyFont Master;
  std::shared_ptr<TMyFont> Run;
  int32_t EmSize = 0;  // of the master font, which a set sharing these takes
};

// Takes the next family off the front of a comma-separated list.
std::string NextFontFamily(std::string& list);
std::string FirstInstalledFont(const std::string& families);
// The pixel height of a font of the given points on the screen: a style always yields a font, so
// a size no screen could show (font-size: 1e30px) is held to 2048 pixels either way, and one
// that is no number at all gives the default height 0.
int32_t FontPixelHeight(double points);
