// A simulation window: an MDI child of the main window that shows one 2D or 3D interference
// picture, computed into its own 24-bit bitmap, and the click measurements drawn over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Forms.h"

class TskSkinPopupMenu;
class TFormPrintJob;

class TChildForm : public TForm {
 public:
  CLASS_INFO(TChildForm, TForm)
  explicit TChildForm(TComponent* owner);
  ~TChildForm() override;

  TskSkinPopupMenu* PopupMenu1 = nullptr;
  // Prints the window's client area as the screen shows it (Print Active).
  TFormPrintJob* FormPrintJob1 = nullptr;

  // The picture that is painted, saved, copied and printed, with the click overlays; and its
  // clean copy. Both are null once the window has closed.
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

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormPaint(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void RegisterHandlers(THandlerTable& table) override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  void DrawSideProfile(TCanvas* canvas, int Y);
  void DrawPaths(TCanvas* canvas, int X, int Y);
  void DrawWaveAlongPath(TCanvas* canvas, int sourceX, double phase, int X, int Y, double& distance);
};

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
