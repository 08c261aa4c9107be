// Forms: a FORM with its members, submitting and resetting them, and the base of every form
// control with its window, spacing and events; the list a text section keeps of its controls by
// text position.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlCodePages.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Graphics.h"

class TBitmap;
class TFormControlObj;
class TSectionList;

class ThtmlForm : public TObject {
 public:
  CLASS_INFO(ThtmlForm, TObject)
  ThtmlForm(TSectionList* document, TAttributeList* attributes);
  ~ThtmlForm() override;
  void AddControl(TFormControlObj* control);
  void RadioClicked(TObject* sender);
  void ArrowKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void ResetAll();
  void EditKeyPress(TObject* sender, char& key);
  TStringList* GetFormData();
  void Submit(const std::string& extra);
  void SetSizes(TCanvas* canvas);
  TFormControlObj* Member(int32_t index) const { return static_cast<TFormControlObj*>(Members->Items(index)); }

  TSectionList* Document;
  std::string Method = "Get";
  std::string Action, Target, EncType;
  TFreeList* Members;
  int32_t ShownControlCount = 0;
};

class TFormControlObj : public TIDObject {
 public:
  CLASS_INFO(TFormControlObj, TIDObject)
  TFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
  ~TFormControlObj() override;
  TFormControlObj(const TFormControlObj&) = delete;
  TFormControlObj& operator=(const TFormControlObj&) = delete;

  int32_t GetYPosition() override { return YValue; }
  virtual TWinControl* WindowControl() { return TheControl; }
  // Frees the window control now, ahead of the object.
  void FreeWindowControl();
  virtual void NotifyChange() {}
  virtual void SaveValue() {}
  virtual void ApplyProperties(TProperties* properties);
  virtual void PaintStatic(TCanvas*, int32_t, int32_t) {}
  virtual void ResetValue() {}
  virtual bool GetSubmitPair(int32_t, std::string&) { return false; }
  virtual void RestoreValue(int32_t, const std::string&) {}
  virtual void ClearForRestore() {}
  virtual void SizeControl(TCanvas*) {}
  virtual bool Hidden() const { return false; }

  void FormControlEnter(TObject* sender);
  void FormControlExit(TObject* sender);
  void FormControlClick(TObject* sender);
  void ControlMouseMove(TObject* sender, TShiftState shift, int x, int y);
  TLength Width() { return TheControl ? TheControl->Width() : 0; }
  TLength Height() { return TheControl ? TheControl->Height() : 0; }
  // The control's window gets the look and events every control shares.
  void SetUpControl(TWinControl* control);
  std::string AttributeValue(const std::string& name) const;

  int32_t YValue = 0;
  bool Active = false;
  TBitmap* PrintBitmapSnapshot = nullptr;
  TStringList* AttributeStrings;  // null for a control without attributes
  std::string Title;
  int32_t CodePage = SystemCodePage;
  int32_t Pos;
  TSectionList* Document;
  ThtmlForm* MyForm;
  std::string Value, Name, ID;
  uint8_t FormAlign = ABottom;
  TLength HSpaceLeft = 0, HSpaceRight = 0, VSpaceTop = 1, VSpaceBottom = 1;
  int32_t BorderTop = 0, BorderBottom = 0;
  int32_t SpecHeight = 0, SpecWidth = 0;
  bool PercentWidth = false;
  bool Disabled = false, ReadOnly = false;
  uint32_t BkColor = clNone;
  TWinControl* TheControl = nullptr;
  bool Placed = false;  // placed by the paints since the page last scrolled
  bool Shown = false;   // in the document's ShownControls
  std::string OnClickMessage, OnFocusMessage, OnBlurMessage, OnChangeMessage;
  bool HasBorderStyle = false;
};

// A section's controls, in the order of their text positions.
class TFormControlList : public TList {
 public:
  CLASS_INFO(TFormControlList, TList)
  TFormControlObj* Control(int32_t index) const { return static_cast<TFormControlObj*>(Items(index)); }
  TFormControlObj* FindAt(int32_t pos) const;
  int32_t HeightAt(int32_t pos, uint8_t& align) const;
  int32_t WidthAt(int32_t pos, int32_t& hSpaceLeft, int32_t& hSpaceRight) const;
  int32_t DistanceToNext(int32_t pos) const;
  // The text's units at the indexes (ascending) were removed: the objects after them move back.
  void ShiftAfterDelete(std::span<const int32_t> indexes);
  // The first control at pos or after it (Count() when none).
  int32_t FirstFrom(int32_t pos) const;

 private:
  mutable int32_t FHint = 0;  // the last answer of FirstFrom
};
