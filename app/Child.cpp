/*
 * Computes and shows the interference picture of two wave sources in a window that owns two 24-bit
 * bitmaps. A rendering places the window, which sets the field edges and bitmap sizes, puts a wait
 * notice on the screen, draws the picture and its parameter line into FPicture, repaints, and last
 * copies the window into both bitmaps. A click on a 2D picture starts from the clean FSnapshot,
 * draws its measurements on the window and copies the result back to FPicture, so later paints
 * keep them. SimulationCount chooses the tile of a window that is not full-size.
 */
#include "app/Child.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/Interf.h"
#include "app/PJForm.h"
#include "app/ResStrings.h"
#include "app/Rutiner/RutinerField.h"
#include "app/Rutiner/RutinerRows.h"
#include "app/Rutiner/RutinerSurface.h"
#include "platform/classlib/FormBinding.h"
#include "platform/classlib/WindowCanvas.h"
#include "platform/gdi/Bitmaps.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/User.h"
#include "skin/skPngImageList.h"
#include "skin/skSkinMenus.h"

namespace {

constexpr double kPi = std::numbers::pi;
// TColor holds blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF;

// The hourglass while a picture is computed; afterwards, also when the drawing fails, the
// screen's cursor as it was. A screen cursor left set would override every window's own for the
// rest of the run (the pages' I-beam and link hand); the default one lets each window choose,
// and the simulation under the mouse shows the arrow at once.
class THourglass {
 public:
  THourglass() : FOld(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~THourglass() { Screen->SetCursor(FOld); }
  // A copy would set the cursor back a second time, at the end of its own life.
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

 private:
  TCursor FOld;
};

int32_t RoundInt(double v) { return static_cast<int32_t>(Round(v)); }

// Describes the bitmap's pixels for code that steps from row to row by adding Stride. Three bytes
// a pixel are assumed, so the bitmap must be pf24bit, as FormCreate makes both. A width of 5 takes
// 15 bytes, padded to 16, and gives a Stride of -16.
TPixelRows PictureRows(TBitmap* bitmap) {
  TPixelRows rows;
  rows.Width = bitmap->Width();
  rows.Height = bitmap->Height();
  // An empty bitmap has no row 0 to ask for.
  if (rows.Width <= 0 || rows.Height <= 0) return rows;
  rows.Top = static_cast<uint8_t*>(bitmap->ScanLine(0));
  // DIB rows lie bottom-up: the next row down starts one padded row lower in memory.
  rows.Stride = -static_cast<ptrdiff_t>((rows.Width * 3 + 3) & ~3);
  return rows;
}

void FillBackground(TBitmap* bitmap) {
  TCanvas* c = bitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(BackgroundColor);
  c->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
}

// Clears the style too, so that a bold left on the canvas cannot alter the widths measured or the
// text drawn next.
void SetFont(TCanvas* c, const char* name, int32_t size, TColor color) {
  c->Font()->SetName(name);
  c->Font()->SetSize(size);
  c->Font()->SetColor(color);
  c->Font()->SetStyle({});
}

// The phases of the 2D picture and its click measurements, in radians, and the wave number.
struct Wave2D {
  // A source of phase 0 gets -π/2, so cos(P1 + K * r) equals sin(K * r) and is zero at the source.
  // K is in radians per pixel, and the wavelength must not be zero.
  double P1, P2, K;
  explicit Wave2D(const TChildForm* w)
      : P1(-(w->Phase1() + 90) * kPi / 180), P2(-(w->Phase2() + 90) * kPi / 180), K(2 * kPi / w->Wavelength()) {}
};

}  // namespace

TColor BackgroundColor = 0xF8EEE7;
int32_t SimulationCount = 0;
int32_t FullSizeShown = 0;
uint8_t DeletingAll = 0;

TChildForm::TChildForm(TComponent* owner) : TForm(owner) {}

TChildForm::~TChildForm() = default;

// This cast and the one in Host give null for another kind of owner, and the handlers use the
// results directly: the owner must be both a form and a TSimulationHost.
TCustomForm* TChildForm::MainWindow() const { return dynamic_cast<TCustomForm*>(Owner()); }

TSimulationHost* TChildForm::Host() const { return dynamic_cast<TSimulationHost*>(Owner()); }

// FLayoutPending makes the 2D rendering place the window, and FIs2D must be set before the drawing
// because DrawParameterLine chooses its height by it.
void TChildForm::StartSimulation(bool is2D) {
  FLayoutPending = 1;
  FIs2D = is2D ? 1 : 0;
  if (is2D)
    RenderSimulation2D(this);
  else
    RenderSimulation3D(this);
}

// Until the redraw, the picture shows the old values while a click already measures with the new
// phases.
void TChildForm::SetWaveParameters(double separation, double phase1, double phase2) {
  FSeparation = separation;
  FPhase1 = phase1;
  FPhase2 = phase2;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so clearing the second bit removes the caption
// and leaves the border bit as it was.
void TChildForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // A thin border and no caption bar.
  params.Style &= ~WS_DLGFRAME;
}

// The bitmaps get their format here but no size; PlaceSimulationWindow sizes them. The window
// takes its own copy of the shared parameters, so a later change of those does not by itself reach
// an open 2D picture.
void TChildForm::FormCreate(TObject*) {
  BIND_COMPONENTS(PopupMenu1, FormPrintJob1);
  PopupMenu1->SetImages(Host()->MenuImages());
  FPicture = std::make_unique<TBitmap>();
  FPicture->SetPixelFormat(pf24bit);
  FSnapshot = std::make_unique<TBitmap>();
  FSnapshot->SetPixelFormat(pf24bit);
  Host()->EnableSimulationActions();
  SetColor(BackgroundColor);
  Host()->SetChangeParamsEnabled(true);
  FLayoutPending = 1;
  // The :: is needed, since inside the class Phase1 names the member function.
  FPhase1 = ::Phase1;
  FPhase2 = ::Phase2;
  FWavelength = ::Wavelength;
  FIsDisplacement = Displacement;
  FSeparation = ::Separation;
  DeletingAll = 0;
}

void TChildForm::FormShow(TObject*) {
  // Centred across, and a quarter of its own height above the middle: a height of 400 in a main
  // window of 800 gives 200 - 100 = 100.
  SetTop((MainWindow()->Height() - Height()) / 2 - Height() / 4);
  SetLeft((MainWindow()->ClientWidth() - Width()) / 2);
}

void TChildForm::FormActivate(TObject*) {
  // During Delete All an activated window leaves Change Parameters alone; otherwise the action
  // follows the active window and is enabled for 2D only.
  if (DeletingAll != 1) Host()->SetChangeParamsEnabled(FIs2D == 1);
  if (CanFocus() && !Focused()) SetFocus();
}

void TChildForm::FormPaint(TObject*) {
  // A closed window waits for its release with its bitmaps gone.
  if (!FPicture || FPicture->Empty()) return;
  const TRect r = Rect(0, 0, ClientWidth(), ClientHeight());
  Canvas()->CopyRect(r, FPicture->Canvas(), r);
}

void TChildForm::FormClose(TObject*, TCloseAction& Action) {
  Action = caFree;
  // A window closed a second time before its release must not be counted out twice.
  if (!FPicture) return;
  FPicture.reset();
  FSnapshot.reset();
  // A tile is half the main window's client width, which does not exceed half its whole width, so
  // a wider window is the full-size one.
  if (Width() > MainWindow()->Width() / 2)
    FullSizeShown = 0;
  else
    --SimulationCount;
  // caFree releases the window later, so it still counts among the MDI children here, and 1 means
  // it is the last.
  if (MainWindow()->MDIChildCount() == 1) Host()->DisableSimulationActions();
}

void TChildForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  FormActivate(this);
  if (Button == mbRight || FIs2D == 0 || Y < FFieldTop || Y > FFieldBottom) return;
  if (!FPicture || !FSnapshot || FSnapshot->Empty()) return;
  FClientRect = Rect(0, 0, ClientWidth(), ClientHeight());
  TWindowCanvas screen(Handle());
  // Putting the clean picture back first wipes the previous click's overlay; without it the curves
  // would pile up.
  screen->CopyRect(FClientRect, FSnapshot->Canvas(), FClientRect);
  // Beside the field a click gives the profile of the whole row; inside it, the paths to the
  // point.
  if (X < FFieldLeft || X > FFieldRight)
    DrawSideProfile(screen.Canvas(), Y);
  else if (Y > FFieldTop)
    DrawPaths(screen.Canvas(), X, Y);
  FClientRect = ClientRect();
  // Until now the overlay exists only on the window. In FPicture it survives the next FormPaint,
  // while FSnapshot stays clean for the next click.
  FPicture->Canvas()->CopyRect(FClientRect, screen.Canvas(), FClientRect);
}

// Draws the row's profile in yellow about a blue base line. Displacement is the sum of two
// cosines, from -2 to 2; intensity is 1 plus the cosine of the phase difference, from 0 to 2. At 7
// pixels a unit the curve stays within 14 pixels of Y.
void TChildForm::DrawSideProfile(TCanvas* canvas, int Y) {
  canvas->Pen()->SetColor(kBlue);
  canvas->MoveTo(FFieldLeft, Y);
  canvas->LineTo(FFieldRight, Y);
  canvas->Pen()->SetColor(kYellow);
  canvas->Pen()->SetWidth(1);
  const Wave2D w(this);
  // The vertical part of the distance is the same along the whole row, so it is squared once.
  const double e = static_cast<double>(Y - FSourceY) * (Y - FSourceY);
  auto r = [&](int x, int sourceX) { return std::sqrt(e + static_cast<double>(x - sourceX) * (x - sourceX)); };
  auto f = [&](int x) {
    const double r1 = r(x, FSource1X), r2 = r(x, FSource2X);
    const double swing = FIsDisplacement == 1 ? std::cos(w.P1 + w.K * r1) + std::cos(w.P2 + w.K * r2)
                                              : std::cos(w.P2 + w.K * (r2 - r1) - w.P1) + 1;
    // Client y grows downwards, so the swing is subtracted to make a crest rise: a swing of 2 is
    // drawn at Y - 14.
    return RoundInt(Y - swing * 7);
  };
  SetHint(LoadStr(FIsDisplacement == 1 ? sDisplacementProfileHint : sIntensityProfileHint));
  canvas->MoveTo(FFieldLeft, f(FFieldLeft));
  for (int x = FFieldLeft + 1; x <= FFieldRight; ++x) canvas->LineTo(x, f(x));
}

void TChildForm::DrawPaths(TCanvas* canvas, int X, int Y) {
  SetHint(LoadStr(sPathsHint));
  canvas->Pen()->SetColor(clBlack);
  canvas->MoveTo(FSource1X, FSourceY);
  canvas->LineTo(X, Y);
  canvas->MoveTo(FSource2X, FSourceY);
  canvas->LineTo(X, Y);
  canvas->Pen()->SetColor(kRed);
  const Wave2D w(this);
  double d1 = 0, d2 = 0;
  DrawWaveAlongPath(canvas, FSource1X, w.P1, X, Y, d1);
  DrawWaveAlongPath(canvas, FSource2X, w.P2, X, Y, d2);
  // From pixels to wavelengths: a path of 150 pixels at a wavelength of 20 is 7.5.
  const double s1 = d1 / FWavelength, s2 = d2 / FWavelength;
  // This draws on the window through a canvas of its own, and FormMouseDown's copy into FPicture,
  // which comes later, takes it along.
  DrawMeasurementLine(this, PhaseDifference(s1, s2, FPhase1, FPhase2), s1, s2);
}

// The wave oscillates across the straight path, one step per pixel of path length.
void TChildForm::DrawWaveAlongPath(TCanvas* canvas, int sourceX, double phase, int X, int Y, double& distance) {
  const double dx = X - sourceX, dy = Y - FSourceY;
  // Set before the early return, because DrawPaths uses it for a click on the source too, where it
  // is 0.
  distance = std::sqrt(dx * dx + dy * dy);
  // A click on the source itself has no path to draw a wave along.
  if (distance == 0) return;
  const double amplitude = FullSizeShown == 1 ? 15 : 10;
  const double k = 2 * kPi / FWavelength;
  // (ux, uy) points along the path and (uy, -ux) across it. For a path straight up, (0, -1), the
  // wave swings along (-1, 0), to the sides.
  const double ux = dx / distance, uy = dy / distance;
  canvas->MoveTo(sourceX + RoundInt(uy * amplitude * std::cos(phase)),
                 FSourceY + RoundInt(-ux * amplitude * std::cos(phase)));
  const int32_t steps = RoundInt(distance);
  for (int32_t i = 1; i <= steps; ++i) {
    const double a = amplitude * std::cos(phase + k * i);
    canvas->LineTo(sourceX + RoundInt(i * ux + uy * a), FSourceY + RoundInt(i * uy - ux * a));
  }
}

// Whole wavelengths drop out and the rest becomes degrees. With s2 - s1 = 1.75 and equal phases,
// 0.75 * 360 = 270 folds to 90; with phase1 30 and phase2 90 it is 210, which folds to 150.
int32_t PhaseDifference(double s1, double s2, double phase1, double phase2) {
  // Frac keeps the sign of its argument and % that of the dividend.
  int32_t d = RoundInt(Frac(s2 - s1) * 360 - phase2 + phase1) % 360;
  d = std::abs(d);
  return d > 180 ? 360 - d : d;
}

void TChildForm::RegisterHandlers(THandlerTable& table) {
  BIND_HANDLERS(table, FormCreate, FormShow, FormActivate, FormPaint, FormClose, FormMouseDown);
}

// ---- The drawing steps

void PlaceSimulationWindow(TChildForm* window) {
  int32_t width = window->MainWindow()->ClientWidth();
  int32_t height = window->MainWindow()->ClientHeight() - window->Host()->MenuBarHeight();
  if (FullSize == 1) {
    window->SetBounds(0, 0, width, height);
  } else {
    width /= 2;
    height /= 2;
    // Counts 1 to 4 fill the grid row by row: 3 gives slot 2, column 0 of row 1. A count above 4
    // lands on the last tile, one below 1 on the first.
    const int32_t slot = std::clamp(SimulationCount, 1, 4) - 1;
    window->SetBounds(width * (slot % 2), height * (slot / 2), width, height);
  }
  // Read after SetBounds, since the client size follows from the new bounds. The margins of 20
  // leave room for the measurement line above the field and, in 2D, the parameter line below it.
  const int32_t cw = window->ClientWidth(), ch = window->ClientHeight();
  window->FFieldLeft = 10;
  window->FFieldRight = cw - 10;
  window->FFieldTop = 20;
  window->FFieldBottom = ch - 20;
  window->FPicture->SetSize(cw, ch);
  window->FSnapshot->SetSize(cw, ch);
}

void PrepareSimulationWindow(TCustomForm* mainWindow, int32_t menuBarHeight) {
  // The window's whole size as PlaceSimulationWindow gives it: its client area is no larger.
  int32_t width = mainWindow->ClientWidth(), height = mainWindow->ClientHeight() - menuBarHeight;
  // Must halve as PlaceSimulationWindow does, or the memory reserved would not match the bitmaps
  // made later.
  if (FullSize != 1) {
    width /= 2;
    height /= 2;
  }
  ReserveBitmapMemory(width, height, 24, 2);
  for (TCursor cursor : {crHourGlass, crArrow}) PrepareCursor(Screen->Cursors(cursor));
}

void ShowPleaseWait(TChildForm* window) {
  // Goes to the window and not into FPicture, so the Repaint that ends a rendering wipes it.
  TWindowCanvas c(window->Handle());
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetName("Arial");
  c->Font()->SetStyle({fsBold});
  c->Font()->SetColor(kRed);
  c->Font()->SetSize(18);
  const std::string text = LoadStr(sPleaseWait);
  c->TextOut((window->ClientWidth() - c->TextWidth(text)) / 2, (window->ClientHeight() - c->TextHeight(text)) / 2,
             text);
}

void DrawInterference2D(TChildForm* w) {
  FillBackground(w->FPicture.get());
  // The separation counts wavelengths: 3 at a wavelength of 20 puts the sources 60 pixels apart.
  // In a field from 10 to 410 they then stand at 180 and 240, evenly about the middle.
  const int32_t d = RoundInt(w->FWavelength * w->FSeparation);
  w->FSource1X = w->FFieldLeft + (w->FFieldRight - w->FFieldLeft - d) / 2;
  w->FSource2X = w->FSource1X + d;
  w->FSourceY = OneSide == 1 ? w->FFieldBottom : (w->FFieldTop + w->FFieldBottom) / 2;
  TWaveSources sources;
  sources.Wavelength = w->FWavelength;
  sources.Phase1 = w->FPhase1;
  sources.Phase2 = w->FPhase2;
  sources.Source1X = w->FSource1X;
  sources.Source2X = w->FSource2X;
  sources.SourceY = w->FSourceY;
  DrawWaveField24(PictureRows(w->FPicture.get()), sources, w->FIsDisplacement == 1, w->FFieldLeft, w->FFieldTop,
                  w->FFieldRight, w->FFieldBottom);
  TCanvas* c = w->FPicture->Canvas();
  c->Pen()->SetColor(kRed);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(kRed);
  // The source dots come after the wave field, which would otherwise cover them.
  for (int32_t x : {w->FSource1X, w->FSource2X}) c->Ellipse(x - 3, w->FSourceY - 3, x + 3, w->FSourceY + 3);
}

void DrawParameterLine(TChildForm* w) {
  TCanvas* c = w->Picture()->Canvas();
  c->Brush()->SetStyle(bsClear);
  const std::string p1 = LoadStr(sPhase1Label) + IntToStr(static_cast<int64_t>(Round(w->Phase1())));
  const std::string p2 = LoadStr(sPhase2Label) + IntToStr(static_cast<int64_t>(Round(w->Phase2())));
  const std::string s = LoadStr(sSeparationLabel) + FloatToStrF(w->Separation(), ffFixed, 7, 2);
  SetFont(c, "System", 10, clBlack);
  const int32_t w1 = c->TextWidth(p1), w2 = c->TextWidth(p2), wo = c->TextWidth("o"), ws = c->TextWidth(s);
  SetFont(c, "Symbol", 10, clBlack);
  const int32_t wl = c->TextWidth("l");
  // All widths are measured first so that the line can be centred. 43 is the sum of its gaps: 20
  // before the separation, 3 before the λ and 20 before the second phase.
  const int32_t x0 = (w->ClientWidth() - (w1 + w2 + 2 * wo + ws + wl + 43)) / 2;
  const int32_t y = w->Is2D() == 1 ? w->FieldBottom() + 3 : w->FieldBottom() - 3;
  SetFont(c, "System", 10, clBlack);
  c->TextOut(x0, y, p1);
  c->Font()->SetSize(6);
  // A small raised o serves as the degree sign.
  c->TextOut(x0 + w1, y - 4, "o");
  c->Font()->SetSize(10);
  c->TextOut(x0 + w1 + wo + 20, y, s);
  SetFont(c, "Symbol", 10, clBlack);
  c->TextOut(x0 + w1 + wo + ws + 23, y, "l");
  SetFont(c, "System", 10, clBlack);
  const int32_t x2 = x0 + w1 + wo + ws + wl + 43;
  c->TextOut(x2, y, p2);
  c->Font()->SetSize(6);
  c->TextOut(x2 + w2, y - 4, "o");
  c->Font()->SetSize(10);
}

void SnapshotSimulation(TChildForm* w) {
  const TRect r = Rect(0, 0, w->ClientWidth(), w->ClientHeight());
  // Reads the window back, so it must already show the finished picture; both renderings call
  // Repaint first. The two bitmaps are then equal until a click changes FPicture.
  TWindowCanvas screen(w->Handle());
  w->Snapshot()->Canvas()->CopyRect(r, screen.Canvas(), r);
  w->Picture()->Canvas()->CopyRect(r, screen.Canvas(), r);
}

void RenderSimulation2D(TChildForm* w) {
  {
    THourglass wait;
    // Only the first drawing places the window; a redraw with new parameters leaves it where the
    // user has it.
    if (w->FLayoutPending == 1) PlaceSimulationWindow(w);
    ShowPleaseWait(w);
    DrawInterference2D(w);
    DrawParameterLine(w);
  }
  w->SetHint(LoadStr(sClickHint));
  w->SetShowHint(true);
  w->Host()->SetChangeParamsEnabled(true);
  w->FLayoutPending = 0;
  w->Repaint();
  SnapshotSimulation(w);
}

void DrawInterference3D(TChildForm* w) {
  FillBackground(w->Picture());
  const int32_t cw = w->ClientWidth(), ch = w->ClientHeight();
  const uint8_t front[3] = {170, 140, 140};  // 0xAA8C8C as blue, green, red
  DrawSurface24(PictureRows(w->Picture()), SimulationSurface(cw, ch, w->Separation(), w->Phase1(), w->Phase2()), ch - 5,
                front);
}

void RenderSimulation3D(TChildForm* w) {
  {
    THourglass wait;
    Application->ProcessMessages();
    // Unlike the 2D rendering, this places the window on every call, and it takes the phases
    // afresh from the shared values.
    PlaceSimulationWindow(w);
    ShowPleaseWait(w);
    w->FPhase1 = Phase1;
    w->FPhase2 = Phase2;
    DrawInterference3D(w);
    DrawParameterLine(w);
  }
  // FormMouseDown measures nothing on a 3D picture, so the click hint is taken away.
  w->SetHint("");
  w->SetShowHint(false);
  w->Host()->SetChangeParamsEnabled(false);
  w->FLayoutPending = 0;
  w->Repaint();
  SnapshotSimulation(w);
}

std::vector<TTextPiece> MeasurementLinePieces(TCanvas* c, int32_t clientWidth, int32_t deltaPhi, double s1, double s2) {
  // The subscripts of s are drawn at 8 points beside the letter at 10, which a smaller size
  // would leave unreadable, and lowered by a quarter of the letter's ascent.
  constexpr int32_t kSubscriptSize = 8;
  const std::string t1 = " = " + FloatToStrF(s1, ffFixed, 7, 2), t2 = " = " + FloatToStrF(s2, ffFixed, 7, 2);
  const std::string t3 = "s = " + FloatToStrF(s2 - s1, ffFixed, 7, 2), digits = IntToStr(deltaPhi);
  // Measuring leaves its font set on the canvas, so DrawMeasurementLine sets the font again for
  // each piece.
  auto width = [c](const char* font, int32_t size, const std::string& text) {
    SetFont(c, font, size, kRed);
    return c->TextWidth(text);
  };
  auto ascent = [c](int32_t size) {
    SetFont(c, "System", size, kRed);
    TEXTMETRIC tm{};
    GetTextMetrics(c->Handle(), &tm);
    return static_cast<int32_t>(tm.tmAscent);
  };
  const int32_t letterAscent = ascent(10);
  // Text is placed by its top, so the baselines are worked out from the ascents. With ascents of
  // 13 and 10, the subscript's top is 1 + 13 + 3 - 10 = 7, its baseline 3 pixels below the
  // letter's.
  const int32_t subscriptY = 1 + letterAscent + letterAscent / 4 - ascent(kSubscriptSize);
  const int32_t ws = width("System", 10, "s"), w1 = width("System", kSubscriptSize, "1"),
                w2 = width("System", kSubscriptSize, "2"), wo = width("System", 6, "o");
  const int32_t wT1 = width("System", 10, t1), wT2 = width("System", 10, t2), wT3 = width("System", 10, t3);
  // In the Symbol font D, f and l show as Δ, φ and λ.
  const int32_t wDf = width("Symbol", 10, "Df = "), wd = width("Symbol", 10, digits);
  const int32_t wl = width("Symbol", 10, "l"), wD = width("Symbol", 10, "D");
  // 68 is the sum of the gaps added below: 2 before and 20 after each of the three λ, and 2 before
  // the degree sign. A change there must be made here too.
  int32_t x = (clientWidth - (2 * ws + w1 + w2 + wo + wT1 + wT2 + wT3 + wDf + wd + 3 * wl + wD + 68)) / 2;
  std::vector<TTextPiece> pieces;
  auto put = [&pieces](const char* font, int32_t size, int32_t px, int32_t py, const std::string& text) {
    pieces.push_back({font, size, px, py, text});
  };
  // s with its subscript, " = " and the length, then λ.
  auto path = [&](const char* subscript, int32_t subscriptWidth, const std::string& text, int32_t textWidth) {
    put("System", 10, x, 1, "s");
    put("System", kSubscriptSize, x + ws, subscriptY, subscript);
    x += ws + subscriptWidth;
    put("System", 10, x, 1, text);
    x += textWidth + 2;
    put("Symbol", 10, x, 1, "l");
    x += wl + 20;
  };
  path("1", w1, t1, wT1);
  path("2", w2, t2, wT2);
  put("Symbol", 10, x, 1, "D");
  x += wD;
  put("System", 10, x, 1, t3);
  x += wT3 + 2;
  put("Symbol", 10, x, 1, "l");
  x += wl + 20;
  put("Symbol", 10, x, 1, "Df = ");
  x += wDf;
  put("System", 10, x, 1, digits);
  x += wd + 2;
  put("System", 6, x, -2, "o");
  return pieces;
}

void DrawMeasurementLine(TChildForm* window, int32_t deltaPhi, double s1, double s2) {
  TWindowCanvas c(window->Handle());
  c->Brush()->SetStyle(bsClear);
  for (const TTextPiece& p : MeasurementLinePieces(c.Canvas(), window->ClientWidth(), deltaPhi, s1, s2)) {
    SetFont(c.Canvas(), p.Font.c_str(), p.Size, kRed);
    c->TextOut(p.X, p.Y, p.Text);
  }
}

void RegisterChildClasses() { RegisterClasses<TChildForm>(); }
