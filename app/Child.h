// A simulation window: an MDI child of the main window that shows one 2D or 3D interference
// picture, computed into its own 24-bit bitmap, and the click measurements drawn over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"

class TCustomImageList;
class TskSkinPopupMenu;
class TFormPrintJob;

// Application state the simulation windows share with the main window.
extern TColor BackgroundColor;
extern int32_t SimulationCount;  // tiled windows; also the grid slot of the newest
extern int32_t FullSizeShown;    // 1 while a full-size window is open
extern uint8_t DeletingAll;      // 1 from Delete All until the next window is created

// What a simulation window asks of the main window that owns it.
class TSimulationHost {
 public:
  // The icons of the main window's menus, for the window's popup menu.
  virtual TCustomImageList* MenuImages() const = 0;
  virtual int32_t MenuBarHeight() const = 0;
  // Save, Copy, Print, Print Screen, Delete, Delete All and Change Parameters together.
  virtual void EnableSimulationActions() = 0;
  virtual void DisableSimulationActions() = 0;
  virtual void SetChangeParamsEnabled(bool enabled) = 0;

 protected:
  ~TSimulationHost() = default;
};

class TChildForm : public TForm {
 public:
  CLASS_INFO(TChildForm, TForm)
  explicit TChildForm(TComponent* owner);
  ~TChildForm() override;

  TskSkinPopupMenu* PopupMenu1 = nullptr;
  // Prints the window's client area as the screen shows it (Print Active).
  TFormPrintJob* FormPrintJob1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormPaint(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void RegisterHandlers(THandlerTable& table) override;

  // Draws a new window for the first time as a 2D or a 3D simulation: placed, drawn, snapshot.
  void StartSimulation(bool is2D);
  // New separation and phases for a 2D window; the caller redraws it.
  void SetWaveParameters(double separation, double phase1, double phase2);

  // The picture that is painted, saved, copied and printed, with the click overlays; and its
  // clean copy. Both are null once the window has closed.
  TBitmap* Picture() const { return FPicture.get(); }
  TBitmap* Snapshot() const { return FSnapshot.get(); }
  // The wave field's edges and the sources' positions, in client pixels.
  int32_t FieldLeft() const { return FFieldLeft; }
  int32_t FieldRight() const { return FFieldRight; }
  int32_t FieldTop() const { return FFieldTop; }
  int32_t FieldBottom() const { return FFieldBottom; }
  int32_t Source1X() const { return FSource1X; }
  int32_t Source2X() const { return FSource2X; }
  int32_t SourceY() const { return FSourceY; }
  uint8_t Is2D() const { return FIs2D; }
  uint8_t IsDisplacement() const { return FIsDisplacement; }
  double Separation() const { return FSeparation; }
  double Wavelength() const { return FWavelength; }
  double Phase1() const { return FPhase1; }
  double Phase2() const { return FPhase2; }
  // The main window that owns the simulation window.
  TCustomForm* MainWindow() const;
  TSimulationHost* Host() const;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  // The drawing steps of this unit that place the window and the sources.
  friend void PlaceSimulationWindow(TChildForm* window);
  friend void DrawInterference2D(TChildForm* window);
  friend void RenderSimulation2D(TChildForm* window);
  friend void RenderSimulation3D(TChildForm* window);

  void DrawSideProfile(TCanvas* canvas, int Y);
  void DrawPaths(TCanvas* canvas, int X, int Y);
  void DrawWaveAlongPath(TCanvas* canvas, int sourceX, double phase, int X, int Y, double& distance);

  std::unique_ptr<TBitmap> FPicture;
  std::unique_ptr<TBitmap> FSnapshot;
  int32_t FFieldLeft = 0, FFieldRight = 0, FFieldTop = 0, FFieldBottom = 0;
  int32_t FSource1X = 0, FSource2X = 0, FSourceY = 0;
  TRect FClientRect{};
  uint8_t FIs2D = 1;
  uint8_t FIsDisplacement = 0;
  uint8_t FLayoutPending = 1;
  double FSeparation = 0;
  double FWavelength = 0;
  double FPhase1 = 0, FPhase2 = 0;
};

// Makes ready what the first drawing of the main window's next simulation window needs, before
// its dialog waits for the user: memory for its picture and clean copy (fresh memory costs more
// than the drawing) and the hourglass and arrow it shows (the first showing reads the theme).
void PrepareSimulationWindow(TCustomForm* mainWindow, int32_t menuBarHeight);
// The steps of a drawing, shared by the 2D and 3D pictures and by Change Parameters.
void PlaceSimulationWindow(TChildForm* window);
void ShowPleaseWait(TChildForm* window);
void DrawInterference2D(TChildForm* window);
void DrawParameterLine(TChildForm* window);
void SnapshotSimulation(TChildForm* window);
void RenderSimulation2D(TChildForm* window);
void RenderSimulation3D(TChildForm* window);
void DrawInterference3D(TChildForm* window);
// The result line of a click in the field: Δφ in whole degrees, the two paths in wavelengths.
void DrawMeasurementLine(TChildForm* window, int32_t deltaPhi, double s1, double s2);
// One text of that line: where it goes, in which font and size ("Symbol" shows Greek letters).
struct TTextPiece {
  std::string Font;
  int32_t Size = 0;
  int32_t X = 0, Y = 0;
  std::string Text;
};
// The texts of the result line in drawing order, measured on the canvas.
std::vector<TTextPiece> MeasurementLinePieces(TCanvas* canvas, int32_t clientWidth, int32_t deltaPhi, double s1,
                                              double s2);
// The phase difference of a field click, folded into 0 .. 180 degrees.
int32_t PhaseDifference(double s1, double s2, double phase1, double phase2);

void RegisterChildClasses();
