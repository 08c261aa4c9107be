#include "app/MakeMovie.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/Interf.h"
#include "app/ResStrings.h"
#include "app/Rutiner/RutinerField.h"
#include "app/Rutiner/RutinerLimits.h"
#include "app/Rutiner/RutinerRows.h"
#include "app/Rutiner/RutinerSurface.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skDialogs.h"
#include "skin/skSkinCtrls.h"
#include "skin/skSkinForm.h"

TLFForm* LFForm = nullptr;

namespace {

constexpr int32_t kMinFrameWidth = 80, kMinFrameHeight = 60;

// Slot 0 of the strip: its rows from the top, W pixels of one byte each.
TPixelRows SlotRows(TBitmap& strip, int32_t w) {
  TPixelRows rows;
  rows.Width = w;
  rows.Height = strip.Height();
  rows.Top = static_cast<uint8_t*>(strip.ScanLine(0));
  // DIB rows lie bottom-up: the next row down starts one padded row lower in memory.
  rows.Stride = -static_cast<ptrdiff_t>((strip.Width() + 3) & ~3);
  return rows;
}

int32_t FrameWidthOf(const TBitmap& strip) { return strip.Width() / kStripSlots; }

int32_t RoundInt(double v) { return static_cast<int32_t>(Round(v)); }

// The main window, whose client area bounds the frames and places the maker.
TCustomForm* MainWindow() { return Application->MainForm(); }

// Drawing on the strip's canvas in palette colours, kept inside slot 0 so that nothing drawn
// there reaches a frame already copied.
class TSlotCanvas {
 public:
  explicit TSlotCanvas(TBitmap& strip) : FCanvas(strip.Canvas()), FClip(FCanvas->Handle()) {
    IntersectClipRect(FCanvas->Handle(), 0, 0, FrameWidthOf(strip), strip.Height());
  }
  TCanvas* operator->() const { return FCanvas; }

 private:
  TCanvas* FCanvas;
  TClipScope FClip;
};

}  // namespace

TAnimationHost* TAnimationHost::Of(const TApplication* application) {
  return application ? dynamic_cast<TAnimationHost*>(application->MainForm()) : nullptr;
}

HPALETTE CreateStripPalette() {
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  PALETTEENTRY* entries = palette->palPalEntry;
  entries[0] = {255, 0, 0, 0};
  for (int i = 1; i < 40; ++i) entries[i] = {0, 0, static_cast<BYTE>(i), 0};
  for (int i = 40; i < 256; ++i) {
    const auto grey = static_cast<BYTE>(i - 40);
    entries[i] = {grey, grey, static_cast<BYTE>(i), 0};
  }
  return CreatePalette(palette);
}

void PrepareFrameStrip(TBitmap& strip, int32_t w, int32_t h) {
  // A strip of the same size is used again: its memory is already in use, where fresh memory
  // costs more than drawing the frames.
  if (strip.PixelFormat() != pf8bit || strip.Width() != kStripSlots * w || strip.Height() != h) {
    strip.Assign(nullptr);
    strip.SetPixelFormat(pf8bit);
    strip.SetSize(kStripSlots * w, h);
  }
  strip.SetPalette(CreateStripPalette());
  // The padding bytes of each row take the background too, which keeps saved files alike.
  const size_t stride = static_cast<size_t>((strip.Width() + 3) & ~3);
  for (int32_t y = 0; y < h; ++y) std::memset(strip.ScanLine(y), kStripBackground, stride);
}

void DrawFrame2D(TBitmap& strip, const TAnimationParameters& p, double phase1, double phase2) {
  const int32_t w = FrameWidthOf(strip), h = strip.Height();
  TWaveSources sources;
  sources.Wavelength = p.Wavelength;
  sources.Phase1 = phase1;
  sources.Phase2 = phase2;
  const int32_t d = RoundInt(p.Wavelength * p.Separation);
  sources.Source1X = (w - d) / 2;
  sources.Source2X = sources.Source1X + d;
  sources.SourceY = p.OneSide ? h - 2 : h / 2;
  DrawWaveField8(SlotRows(strip, w), sources);
  TSlotCanvas canvas(strip);
  canvas->Pen()->SetColor(static_cast<TColor>(PALETTEINDEX(kSourceIndex)));
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(static_cast<TColor>(PALETTEINDEX(kSourceIndex)));
  for (int32_t x : {sources.Source1X, sources.Source2X})
    canvas->Ellipse(x - 2, sources.SourceY - 2, x + 2, sources.SourceY + 2);
}

void DrawFrame3D(TBitmap& strip, const TAnimationParameters& p, double phase1, double phase2) {
  const int32_t w = FrameWidthOf(strip), h = strip.Height();
  DrawSurface8(SlotRows(strip, w), AnimationSurface(w, h, p.Wavelength, p.Separation, phase1, phase2), h, kFrontIndex);
}

void CopyFrameToSlot(TBitmap& strip, int32_t slot) {
  const int32_t w = FrameWidthOf(strip);
  for (int32_t y = 0; y < strip.Height(); ++y) {
    auto* row = static_cast<uint8_t*>(strip.ScanLine(y));
    std::memcpy(row + static_cast<size_t>(slot) * w, row, static_cast<size_t>(w));
  }
}

bool MakeAnimationFrames(TBitmap& strip, const TAnimationParameters& p, const std::function<bool(int32_t)>& frameDone) {
  for (int32_t f = 1; f <= kAnimationFrames; ++f) {
    // Slot 0 is not cleared: a 3D frame leaves the points it does not reach as they were.
    const double shift = kPhaseStep * (f - 1);
    if (p.Is2D)
      DrawFrame2D(strip, p, p.Phase1 + shift, p.Phase2 + shift);
    else
      DrawFrame3D(strip, p, p.Phase1 + shift, p.Phase2 + shift);
    CopyFrameToSlot(strip, f);
    if (frameDone && !frameDone(f)) return false;
  }
  return true;
}

// ---- The maker window

void TLFForm::FormCreate(TObject*) {
  BIND_COMPONENTS(Image1, Bevel1, StaticText1, StaticText2, StaticText3, EditW, EditH, StartBtn, LagreFilmDialog);
  EditW->SetText(IntToStr(MaxAnimationWidth(MainWindow()->ClientWidth())));
  EditH->SetText(IntToStr(MaxAnimationHeight(MainWindow()->ClientHeight())));
  ApplyAnimationMakerTexts(*this);
  ArrangeControls();
}

void TLFForm::ArrangeControls() {
  constexpr int32_t kEdge = 20, kGap = 8;
  const int32_t w = RoundInt(StrToFloat(EditW->Text()));
  // The row below the picture: the width label and edit at the left, Start in the middle, the
  // height label and edit at the right. A narrow frame widens the window to that row, so that
  // Start never lies under an edit or a label, where no click would reach it.
  const int32_t row = EditW->Left() + EditW->Width() + kGap + StartBtn->Width() + kGap + StaticText2->Width() + kGap +
                      EditH->Width() + kEdge;
  const int32_t v = std::max(w > 199 ? w + 40 : 240, row);
  StaticText3->SetLeft((v - StaticText3->Width()) / 2);
  StaticText3->Show();
  Image1->SetBounds((v - w) / 2, Image1->Top(), w, Image1->Height());
  Bevel1->SetBounds(Image1->Left() - 2, Bevel1->Top(), w + 4, Bevel1->Height());
  EditH->SetLeft(v - EditH->Width() - kEdge);
  StaticText2->SetLeft(EditH->Left() - StaticText2->Width() - kGap);

  const int32_t h = RoundInt(StrToFloat(EditH->Text()));
  Image1->SetHeight(h);
  Bevel1->SetBounds(Bevel1->Left(), Image1->Top() - 2, Bevel1->Width(), h + 4);
  const int32_t labelTop = Image1->Top() + h + 14;
  StaticText1->SetTop(labelTop);
  StaticText2->SetTop(labelTop);
  StaticText3->SetTop(Image1->Top() + h / 3);
  // The edits and the button centred on the labels' line.
  const auto level = [&](TControl* c) { c->SetTop(labelTop - (c->Height() - StaticText1->Height()) / 2); };
  level(EditW);
  level(EditH);
  level(StartBtn);
  StartBtn->SetLeft((v - StartBtn->Width()) / 2);

  // The skin's frame, put on when the window is made, is not the plain frame a window yet to be
  // made is measured by: sized at its creation before its window existed, the maker would show a
  // smaller client than it laid out and grow by the difference at Start.
  HandleNeeded();
  SetClientWidth(v);
  SetClientHeight(h + 80);
  SetTop((MainWindow()->ClientHeight() - (h + 80)) / 2 + 10);
  SetLeft((MainWindow()->ClientWidth() - v) / 2);
}

void TLFForm::FormShow(TObject*) {
  Image1->Picture()->Assign(nullptr);
  Image1->Repaint();
  StaticText3->Hide();
  if (TAnimationHost* host = TAnimationHost::Of(Application)) LagreFilmDialog->SetInitialDir(host->AnimationFolder());
  if (StartBtn->CanFocus()) StartBtn->SetFocus();
}

bool TLFForm::ValidateWidth() {
  const int32_t max = MaxAnimationWidth(MainWindow()->ClientWidth());
  double value = 0;
  return ValidateEdit(EditW, LoadStr(sWidthRange) + IntToStr(max), value, max, kMinFrameWidth);
}

bool TLFForm::ValidateHeight() {
  const int32_t max = MaxAnimationHeight(MainWindow()->ClientHeight());
  double value = 0;
  return ValidateEdit(EditH, LoadStr(sHeightRange) + IntToStr(max), value, max, kMinFrameHeight);
}

void TLFForm::EditW1Exit(TObject*) { ValidateWidth(); }

void TLFForm::EditH1Exit(TObject*) { ValidateHeight(); }

TBitmap* TLFForm::Strip() { return Image1->Picture()->Bitmap(); }

void TLFForm::CreateFrameStrip(int32_t w, int32_t h) {
  PrepareFrameStrip(*Strip(), w, h);
  Image1->Invalidate();
}

void TLFForm::StartBtnClick(TObject*) {
  // The sizes are checked again here: Enter presses Start without leaving the edit.
  if (!ValidateWidth() || !ValidateHeight()) return;
  StartBtn->SetEnabled(false);
  try {
    MakeAndSave();
  } catch (...) {
    StartBtn->SetEnabled(true);
    throw;
  }
  StartBtn->SetEnabled(true);
  Application->ProcessMessages();
  Close();
}

void TLFForm::MakeAndSave() {
  ArrangeControls();
  Settings.FrameWidth = Image1->Width();
  Settings.FrameHeight = Image1->Height();
  CreateFrameStrip(Settings.FrameWidth, Settings.FrameHeight);
  // A maker closed while the frames are made stops making them and offers nothing to save.
  const bool made = MakeAnimationFrames(*Strip(), Settings, [this](int32_t) {
    Image1->Repaint();
    Application->ProcessMessages();
    return ModalResult() == mrNone;
  });
  StaticText3->Hide();
  if (made && LagreFilmDialog->Execute()) Strip()->SaveToFile(LagreFilmDialog->FileName());
}

void TLFForm::RegisterHandlers(THandlerTable& table) {
  BIND_HANDLERS(table, FormCreate, FormShow, EditW1Exit, EditH1Exit, StartBtnClick);
}

void ApplyAnimationMakerTexts(TLFForm& form) {
  form.SetCaption(LoadStr(sCreateAnimation));
  form.StaticText1->SetCaption(LoadStr(sWidth));
  form.StaticText2->SetCaption(LoadStr(sHeight));
  form.StaticText3->SetCaption(LoadStr(sMakerPleaseWait));
  form.StartBtn->SetCaption(LoadStr(sStart));
  form.LagreFilmDialog->SetTitle(LoadStr(sSaveAnimation));
  form.LagreFilmDialog->SetFilter(LoadStr(sAnimationFilter));
}

void RegisterMakeMovieClasses() {
  RegisterSkinFormClasses();
  RegisterClasses<TLFForm>();
}
