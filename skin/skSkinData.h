// Skin data: the INI text of a skin and its value readers, the description classes that controls
// and forms look up by name, the compressed package that carries a skin inside the program, the
// skin list, and the skin source TskSkinData that loads a package and tells every form about it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/Colors.h"
#include "platform/runtime/Compression.h"
#include "platform/runtime/Events.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/WinTypes.h"

// ---------------------------------------------------------------------------------------------
// Window messages of the skin engine.

constexpr UINT SKM_SKINCHANGING = 0x4C9;
constexpr UINT SKM_SKINLOADED = 0x4CA;
constexpr UINT SKM_SKINCHANGED = 0x4CB;
constexpr UINT SKM_MENUCLOSED = 0x4CC;
constexpr UINT SKM_MENUCOMMANDDONE = 0x4CD;
constexpr UINT SKM_MAXIMIZECHILD = 0x4CE;
constexpr UINT SKM_CHILDMAXIMIZED = 0x4CF;
constexpr UINT SKM_CHILDRESTORED = 0x4D0;
constexpr UINT SKM_RESOURCESTRINGSCHANGED = 0x4FA;
constexpr UINT SKM_PARENTBGCHANGED = 0x504;
constexpr UINT SKM_SKINNABLEFORMCHANGED = 0x50E;
constexpr UINT SKM_SHOWGLOWFRAME = 0x590;
constexpr UINT SKM_HIDEGLOWFRAME = 0x591;
constexpr UINT SKM_RESTOREFROMTRAY = 0x592;
constexpr UINT SKM_LAYEREDBORDERSCHANGED = 0x593;
constexpr UINT SKM_TRAYCALLBACK = 0x800;
constexpr UINT SKM_QUERYSKINFRAME = 0xB1B2;
constexpr UINT SKM_SUSPENDSMARTEFFECTS = 0xB1B3;
constexpr UINT SKM_RESUMESMARTEFFECTS = 0xB1B4;
constexpr UINT SKM_REPAINTHEADERSECTION = 0xB1C8;
constexpr UINT SKM_ISSKINNED = 0xB1C9;
constexpr UINT SKM_PAINTCLIENT = 0xBC4A;
constexpr UINT SKM_PAINTFRAME = 0xBC4B;

// ---------------------------------------------------------------------------------------------
// Value kinds of the skin text.

enum TskSkinStretchType : uint8_t { stFull, stHorz, stVert };
enum TskSkinMorphKind : uint8_t {
  mkDefault,
  mkGradient,
  mkLeftGradient,
  mkRightGradient,
  mkLeftSlide,
  mkRightSlide,
  mkPush
};
enum TskSkinInactiveEffect : uint8_t { ieBrightness, ieDarkness, ieGrayScale, ieNoise, ieSplitBlur, ieInvert };
enum TskSkinButtonCommand : uint8_t {
  cmClose,
  cmMaximize,
  cmMinimize,
  cmSysMenu,
  cmDefault,
  cmRollUp,
  cmMinimizeToTray
};

// Raises EConvertError when a part holds no digit or the number does not fit 32 bits.
TRect ParseRectText(const std::string& text);
TPoint ParsePointText(const std::string& text);

TRect ReadSkinRect(TCustomIniFile& ini, const std::string& section, const std::string& key);
TPoint ReadSkinPoint(TCustomIniFile& ini, const std::string& section, const std::string& key);
bool ReadSkinBool(TCustomIniFile& ini, const std::string& section, const std::string& key);
TFontStyles ReadSkinFontStyle(TCustomIniFile& ini, const std::string& section, const std::string& key);
TAlignment ReadSkinAlignment(TCustomIniFile& ini, const std::string& section, const std::string& key);
TskSkinStretchType ReadSkinStretchType(TCustomIniFile& ini, const std::string& section, const std::string& key);
TskSkinMorphKind ReadSkinMorphKind(TCustomIniFile& ini, const std::string& section, const std::string& key);
TskSkinInactiveEffect ReadSkinInactiveEffect(TCustomIniFile& ini, const std::string& section, const std::string& key);
TskSkinButtonCommand ReadSkinButtonCommand(TCustomIniFile& ini, const std::string& section, const std::string& key);
void ReadSkinStrings(TCustomIniFile& ini, const std::string& section, const std::string& name, TStrings& list);

void WriteSkinRect(TCustomIniFile& ini, const std::string& section, const std::string& key, const TRect& rect);
void WriteSkinPoint(TCustomIniFile& ini, const std::string& section, const std::string& key, const TPoint& point);
void WriteSkinBool(TCustomIniFile& ini, const std::string& section, const std::string& key, bool flag);
void WriteSkinFontStyle(TCustomIniFile& ini, const std::string& section, const std::string& key, TFontStyles style);
void WriteSkinAlignment(TCustomIniFile& ini, const std::string& section, const std::string& key, TAlignment alignment);
void WriteSkinStretchType(TCustomIniFile& ini, const std::string& section, const std::string& key,
                          TskSkinStretchType type);
void WriteSkinMorphKind(TCustomIniFile& ini, const std::string& section, const std::string& key, TskSkinMorphKind kind);
void WriteSkinButtonCommand(TCustomIniFile& ini, const std::string& section, const std::string& key,
                            TskSkinButtonCommand command);

// The sections every skin text must have, each with at least one key.
bool IsSkinIniFile(TCustomIniFile& ini);

// Splits a list entry "name:type" at its first colon; without a colon both are empty.
void SplitSkinEntry(const std::string& entry, std::string& name, std::string& type);

// ---------------------------------------------------------------------------------------------
// One walk over a description's keys serves both reading and writing, so the two can never
// disagree about a key or its default.

class TskSkinFields {
 public:
  virtual ~TskSkinFields() = default;
  virtual void Integer(const char* key, int32_t& value, int32_t def) = 0;
  void Color(const char* key, TColor& value, TColor def) { Integer(key, value, def); }
  virtual void Boolean(const char* key, bool& value) = 0;
  virtual void String(const char* key, std::string& value, const char* def) = 0;
  virtual void Rect(const char* key, TRect& value) = 0;
  virtual void Point(const char* key, TPoint& value) = 0;
  virtual void FontStyle(const char* key, TFontStyles& value) = 0;
  virtual void Alignment(const char* key, TAlignment& value) = 0;
  virtual void StretchType(const char* key, TskSkinStretchType& value) = 0;
  virtual void MorphKind(const char* key, TskSkinMorphKind& value) = 0;
  virtual void Command(const char* key, TskSkinButtonCommand& value) = 0;
  virtual void InactiveEffect(const char* key, TskSkinInactiveEffect& value) = 0;
};

// Reads every field from one section.
void ReadSkinFields(TCustomIniFile& ini, const std::string& section, const std::function<void(TskSkinFields&)>& walk);
// Erases the section and writes every field into it.
void WriteSkinFields(TCustomIniFile& ini, const std::string& section, const std::function<void(TskSkinFields&)>& walk);

// A readable, writable description: control descriptions and skin objects.
class TskSkinDescription : public TObject {
 public:
  CLASS_INFO(TskSkinDescription, TObject)
  explicit TskSkinDescription(std::string idName) : IDName(std::move(idName)) {}
  std::string IDName;
  virtual void ReadFromIni(TCustomIniFile& ini);
  virtual void WriteToIni(TCustomIniFile& ini);

 protected:
  // Walks the class's keys, the parent's first.
  virtual void Fields(TskSkinFields&) {}
};

// ---- field groups ----------------------------------------------------------------------------
// Groups of fields that many descriptions carry alike. A description takes a group as a base, so
// that the fields keep their plain names, and walks the group's keys where its skin text has them.

// The text font: "fontname", "fontstyle", "fontheight", "fontcolor".
struct TskSkinFontGroup {
  std::string FontName = "Arial";
  TFontStyles FontStyle;
  int32_t FontHeight = 14;
  TColor FontColor = 0;
  void Fields(TskSkinFields& f);
};

// The four points that cut a framed look into corner, edge and centre pieces.
struct TskSkinFramePoints {
  TPoint LeftTopPoint{}, RightTopPoint{}, LeftBottomPoint{}, RightBottomPoint{};
  void Fields(TskSkinFields& f);
};

// Which edges of a framed look stretch instead of tiling, and how its middle fills. Fields walks
// the edges first; EdgeFields and FillFields serve texts that have them the other way round.
struct TskSkinStretchGroup {
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
  bool StretchEffect = false;
  TskSkinStretchType StretchType = stFull;
  void Fields(TskSkinFields& f);
  void EdgeFields(TskSkinFields& f);
  void FillFields(TskSkinFields& f);
};

// The looks of the up and down buttons: normal, under the mouse and pressed.
struct TskSkinUpDownButtons {
  TRect UpButtonRect{}, ActiveUpButtonRect{}, DownUpButtonRect{};
  TRect DownButtonRect{}, ActiveDownButtonRect{}, DownDownButtonRect{};
  void Fields(TskSkinFields& f);
};

// The item looks of list and combo boxes, their offsets and the text's place in an item.
struct TskSkinItemGroup {
  TRect ItemRect{}, ActiveItemRect{}, FocusItemRect{};
  int32_t ItemLeftOffset = 0, ItemRightOffset = 0;
  TRect ItemTextRect{};
  void Fields(TskSkinFields& f);
};

// The frames of an animated look: where they lie, how many, the time between two, and whether
// they also play while the window is inactive.
struct TskSkinAnimationGroup {
  TRect AnimateSkinRect{};
  int32_t FrameCount = 0, AnimateInterval = 25;
  bool InactiveAnimation = false;
  void Fields(TskSkinFields& f);
};

// ---- control descriptions --------------------------------------------------------------------

class TskDataSkinControl : public TskSkinDescription {
 public:
  CLASS_INFO(TskDataSkinControl, TskSkinDescription)
  using TskSkinDescription::TskSkinDescription;
  int32_t PictureIndex = -1;
  int32_t MaskPictureIndex = -1;
  TRect SkinRect{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinBevel : public TskDataSkinControl {
 public:
  CLASS_INFO(TskDataSkinBevel, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TColor LightColor = 0, DarkColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinStdLabelControl : public TskDataSkinControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinStdLabelControl, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TColor ActiveFontColor = 0xFF0000;

 protected:
  void Fields(TskSkinFields& f) override;
};

// The font and background of a control's inner area: tree views, list views and rich edits
// carry these five fields alike, and their own classes tell them apart.
class TskDataSkinInnerArea : public TskDataSkinControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinInnerArea, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TColor BgColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinTreeView : public TskDataSkinInnerArea {
 public:
  CLASS_INFO(TskDataSkinTreeView, TskDataSkinInnerArea)
  using TskDataSkinInnerArea::TskDataSkinInnerArea;
};

class TskDataSkinListView : public TskDataSkinInnerArea {
 public:
  CLASS_INFO(TskDataSkinListView, TskDataSkinInnerArea)
  using TskDataSkinInnerArea::TskDataSkinInnerArea;
};

class TskDataSkinRichEdit : public TskDataSkinInnerArea {
 public:
  CLASS_INFO(TskDataSkinRichEdit, TskDataSkinInnerArea)
  using TskDataSkinInnerArea::TskDataSkinInnerArea;
};

class TskDataSkinSlider : public TskDataSkinControl {
 public:
  CLASS_INFO(TskDataSkinSlider, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TRect HRulerRect{}, HThumbRect{}, VRulerRect{}, VThumbRect{};
  int32_t EdgeSize = 0;
  TColor BgColor = 0, PointsColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMainMenuBar : public TskDataSkinControl {
 public:
  CLASS_INFO(TskDataSkinMainMenuBar, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TRect ItemsRect{};
  std::string MenuBarItemName, CloseButtonName, MaxButtonName, MinButtonName, SysMenuButtonName;
  TColor TrackMarkColor = 0, TrackMarkActiveColor = 0;
  bool StretchEffect = false, ItemTransparent = false;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinTabControl : public TskDataSkinControl,
                              public TskSkinFramePoints,
                              public TskSkinFontGroup,
                              public TskSkinStretchGroup {
 public:
  CLASS_INFO(TskDataSkinTabControl, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TRect TabRect{}, ActiveTabRect{}, FocusTabRect{}, MouseInTabRect{}, ClientRect{}, TabsBgRect{};
  int32_t TabLeftOffset = 0, TabRightOffset = 0;
  TColor ActiveFontColor = 0, FocusFontColor = 0, MouseInFontColor = 0;
  std::string UpDown;
  int32_t BgPictureIndex = -1;
  bool TabStretchEffect = false, ShowFocus = false;
  int32_t FocusOffsetX = 0, FocusOffsetY = 0;
  TRect CloseButtonRect{}, CloseButtonActiveRect{}, CloseButtonDownRect{};
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinGridControl : public TskDataSkinControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinGridControl, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TRect FixedCellRect{}, SelectCellRect{}, FocusCellRect{};
  int32_t FixedCellLeftOffset = 0, FixedCellRightOffset = 0;
  TRect FixedCellTextRect{};
  int32_t CellLeftOffset = 0, CellRightOffset = 0;
  TRect CellTextRect{};
  TColor LinesColor = 0, BgColor = 0;
  TColor SelectFontColor = 0, FocusFontColor = 0;
  std::string FixedFontName = "Arial";
  TFontStyles FixedFontStyle;
  int32_t FixedFontHeight = 14;
  TColor FixedFontColor = 0;
  bool FixedCellStretchEffect = false, CellStretchEffect = false, ShowFocus = false;
  int32_t BgPictureIndex = -1;

 protected:
  void Fields(TskSkinFields& f) override;
};

// The eight-point frame that lets a look be cut into corner, edge and centre pieces.
class TskDataSkinCustomControl : public TskDataSkinControl, public TskSkinFramePoints, public TskSkinStretchGroup {
 public:
  CLASS_INFO(TskDataSkinCustomControl, TskDataSkinControl)
  using TskDataSkinControl::TskDataSkinControl;
  TRect ClientRect{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinButtonControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinButtonControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TColor ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 0;
  TRect ActiveSkinRect{}, DownSkinRect{}, DisabledSkinRect{}, FocusedSkinRect{};
  bool Morphing = false;
  TskSkinMorphKind MorphKind = mkDefault;
  TRect AnimateSkinRect{};
  int32_t FrameCount = 0, AnimateInterval = 25;
  bool ShowFocus = false;
  TRect MenuMarkerFlatRect{}, MenuMarkerRect{}, MenuMarkerActiveRect{}, MenuMarkerDownRect{};
  TColor MenuMarkerTransparentColor = 0;
  int32_t GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
  int32_t GlowLayerOffsetLeft = 0, GlowLayerOffsetRight = 0, GlowLayerOffsetTop = 0, GlowLayerOffsetBottom = 0;
  int32_t GlowLayerShowOffsetX = 0, GlowLayerShowOffsetY = 0, GlowLayerAlphaBlendValue = 255;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMenuButtonControl : public TskDataSkinButtonControl {
 public:
  CLASS_INFO(TskDataSkinMenuButtonControl, TskDataSkinButtonControl)
  using TskDataSkinButtonControl::TskDataSkinButtonControl;
  TRect TrackButtonRect{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinPanelControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinPanelControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect CaptionRect{};
  TAlignment Alignment = taCenter;
  int32_t BgPictureIndex = -1;
  TRect CheckImageRect{}, UncheckImageRect{}, MarkFrameRect{}, FrameRect{};
  int32_t FrameLeftOffset = 0, FrameRightOffset = 0;
  TRect FrameTextRect{}, GripperRect{};
  bool GripperTransparent = false;
  TColor GripperTransparentColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinExPanelControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinExPanelControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect RollHSkinRect{}, RollVSkinRect{};
  int32_t RollLeftOffset = 0, RollRightOffset = 0, RollTopOffset = 0, RollBottomOffset = 0;
  TRect RollVCaptionRect{}, RollHCaptionRect{};
  TRect CloseButtonRect{}, CloseButtonActiveRect{}, CloseButtonDownRect{};
  TRect HRollButtonRect{}, HRollButtonActiveRect{}, HRollButtonDownRect{};
  TRect HRestoreButtonRect{}, HRestoreButtonActiveRect{}, HRestoreButtonDownRect{};
  TRect VRollButtonRect{}, VRollButtonActiveRect{}, VRollButtonDownRect{};
  TRect VRestoreButtonRect{}, VRestoreButtonActiveRect{}, VRestoreButtonDownRect{};
  TRect CaptionRect{};
  bool ButtonsTransparent = false;
  TColor ButtonsTransparentColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinCheckRadioControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinCheckRadioControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TColor ActiveFontColor = 0, UnenabledFontColor = 0;
  TRect ActiveSkinRect{}, CheckImageArea{}, TextArea{};
  TRect CheckImageRect{}, UncheckImageRect{}, ActiveCheckImageRect{}, ActiveUncheckImageRect{};
  TRect UnenabledCheckImageRect{}, UnenabledUncheckImageRect{}, GrayedCheckImageRect{}, ActiveGrayedCheckImageRect{};
  bool Morphing = false;
  TskSkinMorphKind MorphKind = mkDefault;
  TColor FrameFontColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinLabelControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinLabelControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinGaugeControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinGaugeControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect ProgressArea{}, ProgressRect{};
  bool Vertical = false;
  int32_t BeginOffset = 0, EndOffset = 0;
  bool ProgressTransparent = false;
  TColor ProgressTransparentColor = 0;
  bool ProgressStretch = false;
  TRect AnimationSkinRect{};
  int32_t AnimationCountFrames = 0, AnimationTimerInterval = 0;
  TRect ProgressAnimationSkinRect{};
  int32_t ProgressAnimationCountFrames = 0, ProgressAnimationTimerInterval = 0;
  int32_t AnimationBeginOffset = 0, AnimationEndOffset = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinSplitterControl : public TskDataSkinCustomControl {
 public:
  CLASS_INFO(TskDataSkinSplitterControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect GripperRect{};
  bool GripperTransparent = false;
  TColor GripperTransparentColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinTrackBarControl : public TskDataSkinCustomControl {
 public:
  CLASS_INFO(TskDataSkinTrackBarControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect ActiveSkinRect{}, TrackArea{}, ButtonRect{}, ActiveButtonRect{};
  bool Vertical = false, ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

// Up-down buttons have no frame: the frame fields are always zero.
class TskDataSkinUpDownControl : public TskDataSkinCustomControl, public TskSkinUpDownButtons {
 public:
  CLASS_INFO(TskDataSkinUpDownControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  void ReadFromIni(TCustomIniFile& ini) override;
  void WriteToIni(TCustomIniFile& ini) override;

 protected:
  void Fields(TskSkinFields& f) override;

 private:
  void ClearFrame();
};

class TskDataSkinControlBar : public TskDataSkinCustomControl {
 public:
  CLASS_INFO(TskDataSkinControlBar, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect ItemRect{};
  int32_t BgPictureIndex = -1;
  TRect HGripRect{}, VGripRect{};
  int32_t GripOffset1 = 0, GripOffset2 = 0;
  bool ItemStretchEffect = false;
  int32_t ItemOffset1 = 3, ItemOffset2 = 3;
  bool ItemTransparent = false;
  TColor ItemTransparentColor = 0;
  bool GripTransparent = false;
  TColor GripTransparentColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinEditControl : public TskDataSkinCustomControl, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinEditControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect ActiveSkinRect{};
  TColor DisabledFontColor = 0, ActiveFontColor = 0;
  TRect ButtonRect{}, ActiveButtonRect{}, DownButtonRect{}, UnenabledButtonRect{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMemoControl : public TskDataSkinEditControl {
 public:
  CLASS_INFO(TskDataSkinMemoControl, TskDataSkinEditControl)
  using TskDataSkinEditControl::TskDataSkinEditControl;
  TColor BgColor = 0, ActiveBgColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinSpinEditControl : public TskDataSkinCustomControl,
                                   public TskSkinFontGroup,
                                   public TskSkinUpDownButtons {
 public:
  CLASS_INFO(TskDataSkinSpinEditControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect ActiveSkinRect{};
  TColor ActiveFontColor = 0, DisabledFontColor = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinListBox : public TskDataSkinCustomControl,
                           public TskSkinItemGroup,
                           public TskSkinFontGroup,
                           public TskSkinUpDownButtons {
 public:
  CLASS_INFO(TskDataSkinListBox, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TColor ActiveFontColor = 0, FocusFontColor = 0;
  TRect CaptionRect{};
  std::string CaptionFontName = "Arial";
  TFontStyles CaptionFontStyle;
  int32_t CaptionFontHeight = 14;
  TColor CaptionFontColor = 0;
  TRect CheckButtonRect{}, ActiveCheckButtonRect{}, DownCheckButtonRect{};
  std::string HScrollBarName = "hscrollbar", VScrollBarName = "vscrollbar", BothHScrollBarName = "bothhscrollbar";
  bool ShowFocus = false;
  TRect DisabledButtonsRect{}, ButtonsArea{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinCheckListBox : public TskDataSkinListBox {
 public:
  CLASS_INFO(TskDataSkinCheckListBox, TskDataSkinListBox)
  using TskDataSkinListBox::TskDataSkinListBox;
  TRect UncheckImageRect{}, CheckImageRect{}, ItemCheckRect{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinComboBox : public TskDataSkinCustomControl, public TskSkinItemGroup, public TskSkinFontGroup {
 public:
  CLASS_INFO(TskDataSkinComboBox, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TColor FocusFontColor = 0, ActiveFontColor = 0;
  TRect ButtonRect{}, ActiveButtonRect{}, DownButtonRect{}, UnenabledButtonRect{};
  bool ItemStretchEffect = false, FocusItemStretchEffect = false;
  TRect ActiveSkinRect{};
  std::string ListBoxName;
  bool ShowFocus = false;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinScrollBarControl : public TskDataSkinCustomControl, public TskSkinUpDownButtons {
 public:
  CLASS_INFO(TskDataSkinScrollBarControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  TRect TrackArea{};
  TRect ThumbRect{}, ActiveThumbRect{}, DownThumbRect{};
  int32_t ThumbOffset1 = 0, ThumbOffset2 = 0;
  TRect GlyphRect{}, ActiveGlyphRect{}, DownGlyphRect{};
  bool GlyphTransparent = false;
  TColor GlyphTransparentColor = 0;
  bool ThumbTransparent = false;
  TColor ThumbTransparentColor = 0;
  bool ThumbStretchEffect = false;
  int32_t ThumbMinSize = 0, ThumbMinPageSize = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinScrollBoxControl : public TskDataSkinCustomControl {
 public:
  CLASS_INFO(TskDataSkinScrollBoxControl, TskDataSkinCustomControl)
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  int32_t BgPictureIndex = -1;

 protected:
  void Fields(TskSkinFields& f) override;
};

// The class of a "SKINCONTROLS" type keyword, or nothing for a word that is none.
std::unique_ptr<TskDataSkinControl> CreateSkinControl(const std::string& keyword, const std::string& idName);

// ---- skin objects ----------------------------------------------------------------------------

class TskDataSkinObject : public TskSkinDescription {
 public:
  CLASS_INFO(TskDataSkinObject, TskSkinDescription)
  using TskSkinDescription::TskSkinDescription;
  std::string Hint;
  bool SkinRectInAPicture = false;
  TRect SkinRect{}, ActiveSkinRect{};
  int32_t ActivePictureIndex = -1, ActiveMaskPictureIndex = -1;
  TRect InactiveSkinRect{};
  bool Morphing = false;
  TskSkinMorphKind MorphKind = mkDefault;
  int32_t GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
  int32_t GlowLayerOffsetX = 0, GlowLayerOffsetY = 0, GlowLayerAlphaBlendValue = 255;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinButton : public TskDataSkinObject {
 public:
  CLASS_INFO(TskDataSkinButton, TskDataSkinObject)
  using TskDataSkinObject::TskDataSkinObject;
  TRect DownRect{}, DisableSkinRect{};

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinStdButton : public TskDataSkinButton {
 public:
  CLASS_INFO(TskDataSkinStdButton, TskDataSkinButton)
  using TskDataSkinButton::TskDataSkinButton;
  TskSkinButtonCommand Command = cmDefault;
  std::string RestoreHint;
  TRect RestoreRect{}, RestoreActiveRect{}, RestoreDownRect{}, RestoreInactiveRect{};
  void ReadFromIni(TCustomIniFile& ini) override;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMainMenuBarButton : public TskDataSkinStdButton {
 public:
  CLASS_INFO(TskDataSkinMainMenuBarButton, TskDataSkinStdButton)
  using TskDataSkinStdButton::TskDataSkinStdButton;
};

class TskDataSkinAnimate : public TskDataSkinObject {
 public:
  CLASS_INFO(TskDataSkinAnimate, TskDataSkinObject)
  using TskDataSkinObject::TskDataSkinObject;
  int32_t CountFrames = 1;
  bool Cycle = false, ButtonStyle = false;
  int32_t TimerInterval = 50;
  TskSkinButtonCommand Command = cmDefault;
  TRect DownSkinRect{};
  std::string RestoreHint;
  TRect RestoreRect{}, RestoreActiveRect{}, RestoreDownRect{}, RestoreInactiveRect{};
  void ReadFromIni(TCustomIniFile& ini) override;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinCaption : public TskDataSkinObject, public TskSkinAnimationGroup {
 public:
  CLASS_INFO(TskDataSkinCaption, TskDataSkinObject)
  using TskDataSkinObject::TskDataSkinObject;
  std::string FontName = "Arial";
  int32_t FontHeight = 14;
  TFontStyles FontStyle;
  TColor FontColor = 0, ActiveFontColor = 0, ShadowColor = 0, ActiveShadowColor = 0;
  bool Shadow = false;
  TAlignment Alignment = taCenter;
  TRect TextRect{}, FrameRect{}, ActiveFrameRect{};
  int32_t FrameLeftOffset = 0, FrameRightOffset = 0;
  TRect FrameTextRect{};
  bool Light = false;
  TColor LightColor = 0, ActiveLightColor = 0;
  bool StretchEffect = false;
  bool FullFrame = false;
  bool GlowEffect = false, VistaGlowEffect = false, VistaGlowInactiveEffect = false, GlowInactiveEffect = false;
  int32_t GlowSize = 3;
  TColor GlowColor = 0, GlowActiveColor = 0;
  int32_t GlowOffset = 0;
  bool ReflectionEffect = false;
  TColor ReflectionColor = 0, ReflectionActiveColor = 0;
  int32_t ReflectionOffset = 0;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMenuItem : public TskDataSkinObject, public TskSkinAnimationGroup {
 public:
  CLASS_INFO(TskDataSkinMenuItem, TskDataSkinObject)
  using TskDataSkinObject::TskDataSkinObject;
  TRect DividerRect{};
  int32_t DividerLeftOffset = 0, DividerRightOffset = 0, ItemLeftOffset = 0, ItemRightOffset = 0;
  std::string FontName = "Arial";
  int32_t FontHeight = 14;
  TFontStyles FontStyle;
  TColor UnenabledFontColor = 0, FontColor = 0, ActiveFontColor = 0;
  TRect TextRect{}, ImageRect{};
  bool UseImageColor = false;
  TColor ImageColor = 0, ActiveImageColor = 0;
  bool StretchEffect = false, DividerStretchEffect = false, InactiveStretchEffect = false;
  bool InactiveTransparent = false;
  TRect CheckImageRect{}, ActiveCheckImageRect{}, RadioImageRect{}, ActiveRadioImageRect{};
  TRect ArrowImageRect{}, ActiveArrowImageRect{};
  void ReadFromIni(TCustomIniFile& ini) override;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMainMenuItem : public TskDataSkinObject, public TskSkinAnimationGroup {
 public:
  CLASS_INFO(TskDataSkinMainMenuItem, TskDataSkinObject)
  using TskDataSkinObject::TskDataSkinObject;
  TRect DownRect{};
  std::string FontName = "Arial";
  int32_t FontHeight = 14;
  TFontStyles FontStyle;
  TColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, UnenabledFontColor = 0;
  TRect TextRect{};
  int32_t ItemLeftOffset = 0, ItemRightOffset = 0;
  bool StretchEffect = false;

 protected:
  void Fields(TskSkinFields& f) override;
};

class TskDataSkinMainMenuBarItem : public TskDataSkinMainMenuItem {
 public:
  CLASS_INFO(TskDataSkinMainMenuBarItem, TskDataSkinMainMenuItem)
  using TskDataSkinMainMenuItem::TskDataSkinMainMenuItem;
};

// Marks a rectangle only.
class TskDataUserObject : public TskDataSkinObject {
 public:
  CLASS_INFO(TskDataUserObject, TskDataSkinObject)
  using TskDataSkinObject::TskDataSkinObject;
  void ReadFromIni(TCustomIniFile& ini) override;
  void WriteToIni(TCustomIniFile& ini) override;
};

// The class of a "SKINOBJECTS" type keyword, or nothing for a word that is none.
std::unique_ptr<TskDataSkinObject> CreateSkinObject(const std::string& keyword, const std::string& idName);

// ---- skin-wide records -----------------------------------------------------------------------

class TskSkinColors : public TObject {
 public:
  CLASS_INFO(TskSkinColors, TObject)
  TColor BtnFace = 0, BtnText = 0, Window = 0, WindowText = 0, Highlight = 0, HighlightText = 0, BtnHighlight = 0,
         BtnShadow = 0;
  void SetDefaults();
  void ReadFromIni(TCustomIniFile& ini);
};

class TskDataSkinPopupWindow : public TObject, public TskSkinFramePoints, public TskSkinStretchGroup {
 public:
  CLASS_INFO(TskDataSkinPopupWindow, TObject)
  int32_t WindowPictureIndex = -1, MaskPictureIndex = -1;
  TRect ItemsRect{};
  TColor ScrollMarkerColor = 0, ScrollMarkerActiveColor = 0;
  void ReadFromIni(TCustomIniFile& ini);
};

class TskDataSkinLayerFrame : public TObject, public TskSkinFramePoints {
 public:
  CLASS_INFO(TskDataSkinLayerFrame, TObject)
  int32_t PictureIndex = -1, MaskPictureIndex = -1, InactivePictureIndex = -1, InactiveMaskPictureIndex = -1;
  TRect ClientRect{};
  int32_t LayerAlphaBlendValue = 255, LayerInactiveAlphaBlendValue = 255;
  TRect BorderRect{};
  bool HitTestEnable = false;
  void ReadFromIni(TCustomIniFile& ini);
};

class TskDataSkinHintWindow : public TObject,
                              public TskSkinFramePoints,
                              public TskSkinFontGroup,
                              public TskSkinStretchGroup {
 public:
  CLASS_INFO(TskDataSkinHintWindow, TObject)
  int32_t WindowPictureIndex = -1, MaskPictureIndex = -1;
  TRect ClientRect{};
  TskDataSkinHintWindow() { FontHeight = 12; }
  void ReadFromIni(TCustomIniFile& ini);
};

// ---------------------------------------------------------------------------------------------
// Stored skin packages and the skin list.

// The package header's version; a larger one is refused.
constexpr int32_t SkinPackageVersion = 3;
// What the pictures of one package may take in memory all together (the program's own skins
// take under 1 MB), and how long its text may be; a package past either is refused.
constexpr int64_t SkinPackageMemoryLimit = int64_t{128} << 20;
constexpr int64_t SkinTextLimit = int64_t{4} << 20;

class TskCompressedStoredSkin : public TComponent {
 public:
  CLASS_INFO(TskCompressedStoredSkin, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskCompressedStoredSkin(TComponent* owner);

  std::string Description;
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);
  const std::string& CompressedFileName() const { return FCompressedFileName; }
  void SetCompressedFileName(const std::string& value);

  TMemoryStream& CompressedStream() { return FCompressedStream; }
  bool IsEmpty() { return FCompressedStream.Size() == 0; }
  void LoadFromCompressedStream(TStream& stream);
  void SaveToCompressedStream(TStream& stream);
  void LoadFromCompressedFile(const std::string& fileName);
  // Builds the package from a skin's INI file and the pictures beside it; a file that is no skin
  // text leaves the stored skin as it was and answers false.
  bool LoadFromSkinFile(const std::string& fileName);

 protected:
  void DefineProperties(TFiler* filer) override;

 private:
  bool IsDesignTimeChange() const;
  std::string FFileName, FCompressedFileName;
  TMemoryStream FCompressedStream;
};

class TskCompressedSkinList;

class TskSkinListItem : public TCollectionItem {
 public:
  CLASS_INFO(TskSkinListItem, TCollectionItem)
  PUBLISHED_PROPERTIES()
  explicit TskSkinListItem(TCollection* collection);

  std::string Description;
  std::string Name;
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);
  const std::string& CompressedFileName() const { return FCompressedFileName; }
  void SetCompressedFileName(const std::string& value);
  TskCompressedStoredSkin& StoredSkin() { return FStoredSkin; }
  std::string GetDisplayName() const override { return Name; }

 protected:
  void DefineProperties(TFiler* filer) override;

 private:
  bool IsDesignTimeChange() const;
  TskCompressedStoredSkin FStoredSkin{nullptr};
  std::string FFileName, FCompressedFileName;
};

class TskSkinListItems : public TCollection {
 public:
  CLASS_INFO(TskSkinListItems, TCollection)
  explicit TskSkinListItems(TskCompressedSkinList* skinList);
  TskSkinListItem* GetItem(int32_t index) const { return static_cast<TskSkinListItem*>(Items(index)); }
  TskCompressedSkinList* SkinList() const { return FSkinList; }

 protected:
  TPersistent* GetOwner() const override;

 private:
  TskCompressedSkinList* FSkinList;
};

class TskCompressedSkinList : public TComponent {
 public:
  CLASS_INFO(TskCompressedSkinList, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskCompressedSkinList(TComponent* owner);
  TskSkinListItems& Skins() { return FSkins; }
  void SetSkins(TskSkinListItems& value) { FSkins.Assign(&value); }

 private:
  TskSkinListItems FSkins{this};
};

// ---------------------------------------------------------------------------------------------
// The skin source.

// The user-interface texts of the skinned windows and controls as "KEY=Text" lines, filled with
// the built-in English texts, so that an application can translate them.
class TskResourceStrData : public TComponent {
 public:
  CLASS_INFO(TskResourceStrData, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskResourceStrData(TComponent* owner);
  TStrings& ResStrings() { return FResStrings; }
  void SetResStrings(const TStrings& value) { FResStrings.Assign(value); }
  int32_t CharSet = DEFAULT_CHARSET;
  // The text after the first "=" of the first line with the key (letter case ignored); empty
  // when no line has it.
  std::string GetResStr(const std::string& key) const;
  void SetDefaultStrings();

 private:
  TStringList FResStrings;
};

class TskSkinData;

// How the skin source reaches the application's forms. The unit's start-up installs the
// platform's: the screen's forms and SendMessage; tests may stand anything in.
struct TskFormsAccess {
  // The platform's list of forms, in its order.
  std::function<std::vector<TComponent*>()> Forms;
  // Sends a message synchronously to the form's window, creating the window when it has none.
  std::function<void(TComponent* form, UINT msg, WPARAM wParam, LPARAM lParam)> Send;
};
TskFormsAccess& SkinFormsAccess();
// The screen's forms in its order; each gets the message through its window, made when missing.
TskFormsAccess PlatformFormsAccess();

class TskSkinData : public TComponent, public TskSkinFramePoints, public TskSkinStretchGroup {
 public:
  CLASS_INFO(TskSkinData, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSkinData(TComponent* owner);
  ~TskSkinData() override;

  bool SkinnableForm() const { return FSkinnableForm; }
  void SetSkinnableForm(bool value);
  bool AnimationForAllWindows = false;
  bool EnableSkinEffects = true;
  bool ShowButtonGlowFrames = true;
  bool ShowCaptionButtonGlowFrames = true;
  bool ShowLayeredBorders() const { return FShowLayeredBorders; }
  void SetShowLayeredBorders(bool value);
  TskCompressedStoredSkin* CompressedStoredSkin() const { return FCompressedStoredSkin; }
  void SetCompressedStoredSkin(TskCompressedStoredSkin* value);
  TskResourceStrData* ResourceStrData() const { return FResourceStrData; }
  void SetResourceStrData(TskResourceStrData* value);
  TskCompressedSkinList* SkinList() const { return FSkinList; }
  void SetSkinList(TskCompressedSkinList* value);
  int32_t SkinIndex() const { return FSkinIndex; }
  void SetSkinIndex(int32_t value);

  int32_t IndexOfObject(const std::string& name) const;
  int32_t IndexOfControl(const std::string& name) const;
  void BroadcastToForms(UINT msg);
  // Loads the package; an error clears the skin, still ends the change for every form and then
  // reaches the caller, so that nobody keeps waiting for the skin and nothing stores the choice.
  void LoadCompressedSkin(TskCompressedStoredSkin& storedSkin);
  void ClearLists();
  void ClearSkin();
  // Changes whenever the pictures and points are replaced: what forms work out from them
  // (their regions) is kept only while it stays the same.
  uint64_t Generation() const { return FGeneration; }

  TskSkinColors SkinColors;
  TskDataSkinPopupWindow PopupWindow;
  TskDataSkinLayerFrame LayerFrame;
  TskDataSkinHintWindow HintWindow;
  bool SkinEmpty = true;
  bool SkinChanging = false;
  TBitmap Picture, InactivePicture, Mask;
  std::vector<std::unique_ptr<TBitmap>> ActivePictures;
  std::string PictureName, InactivePictureName, MaskName;
  TStringList ActivePictureNames;
  std::vector<std::unique_ptr<TskDataSkinObject>> SkinObjects;
  std::vector<std::unique_ptr<TskDataSkinControl>> SkinControls;
  std::string SkinName, SkinAuthor, AuthorURL, AuthorEmail, SkinComments;

  // FORMINFO
  TRect ButtonsRect{}, CaptionRect{};
  int32_t ButtonsOffset = 0;
  bool ButtonsInLeft = false, AutoRenderingInactiveImage = false;
  TskSkinInactiveEffect InactiveEffect = ieBrightness;
  int32_t BgPictureIndex = -1, MDIBgPictureIndex = -1;
  bool MainMenuPopupUp = false;
  TRect MaskRectArea{};
  TPoint HitTestLeftTopPoint{}, HitTestRightTopPoint{}, HitTestLeftBottomPoint{}, HitTestRightBottomPoint{};
  TRect ClientRect{};
  int32_t BorderWidth = 0, FormMinWidth = 0;
  bool MDITabsTransparent = false, MainMenuBarTransparent = false;
  bool MDIBgStretchEffect = false;
  TskSkinStretchType MDIBgStretchType = stFull;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
  bool IsReading() const { return ComponentState().Contains(csReading); }
  void ReadPayload(TStream& payload);
  void ReadFormInfo(TCustomIniFile& ini);
  void ReadObjects(TCustomIniFile& ini);
  void ReadControls(TCustomIniFile& ini);

  bool FSkinnableForm = true;
  bool FShowLayeredBorders = true;
  TskCompressedStoredSkin* FCompressedStoredSkin = nullptr;
  TskResourceStrData* FResourceStrData = nullptr;
  TskCompressedSkinList* FSkinList = nullptr;
  int32_t FSkinIndex = 0;
  uint64_t FGeneration = 0;
};

// The character set the skin's texts are written in; `fallback`'s without a skin or its texts.
uint8_t SkinCharset(const TskSkinData* data, const TFont& fallback);
// Reads one picture of a package: a complete BMP file image whose file header tells its length;
// the stream (which need not know its size or seek) is left right after it. A header that is
// none, or data that ends first, raises EInvalidGraphic. The picture takes what it holds in
// memory (its file's length, or the rows it unpacks to when they are more) from `room`, before
// it takes the memory: one that does not fit raises EInvalidGraphic too. Without a room the
// picture has the package's whole limit.
void ReadSkinPicture(TStream& stream, TBitmap& picture, int64_t& room);
void ReadSkinPicture(TStream& stream, TBitmap& picture);
void WriteSkinPicture(TStream& stream, TBitmap& picture);

// The unit's start-up: registers its components for form data and reaches the forms through the
// platform. The program calls it once before reading any form.
void skSkinDataInitialization();
