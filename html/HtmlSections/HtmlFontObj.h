// Font runs of a text section: each run's font, colours, link and its tab stop, and the list that
// answers which run holds a text position.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Graphics.h"
#include "platform/runtime/NodePool.h"

class TSection;
class TSectionList;
class ThtTabcontrol;

class TFontObj : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(TFontObj, TObject)
  // Shares the font, which was measured for a run (TMyFont::MeasureForRun): runs of text in one
  // style keep one font between them.
  TFontObj(TSection* section, std::shared_ptr<TMyFont> font, int32_t pos);
  TFontObj(TSection* section, const TFontObj& source);
  ~TFontObj() override;
  TFontObj(const TFontObj&) = delete;
  TFontObj& operator=(const TFontObj&) = delete;
  void CreateLinkFontInfo();
  void ReplaceFontObject(std::shared_ptr<TMyFont> font);
  void SetFont(const ThtFontInfo& info);
  // The run's font: it may be another run's too, so it is changed only through the run.
  const TMyFont* Font() const { return FFont.get(); }
  int32_t GetFontMetrics(int32_t& descent) const {
    descent = Descent;
    return FontHeight;
  }
  void MarkVisited(bool value);
  void MarkHover(bool value);
  void MarkLinkHover(TList* list, bool value);
  std::string LinkUrl() const { return UrlTarget->Url; }
  void MakeLinkTabStop(int32_t tabIndex);
  void SetTabStopY(int32_t y);
  void TabStopEnter(TObject* sender);
  void TabStopExit(TObject* sender);
  void TabStopKeyDown(TObject* sender, WORD& key, TShiftState shift);
  // Makes the run a link run of the target with the set's link fonts.
  void BecomeLink(TProperties* properties);

  TSection* Section;
  bool Visited = false;
  bool Hover = false;
  std::string Title;
  int32_t TabStopY = 0;
  bool Focused = false;
  int32_t Pos;
  TFontInfoArray* LinkFontInfo = nullptr;
  int32_t FontHeight = 0, CharHeight = 0, MaxCharWidth = 0, Overhang = 0, Descent = 0;
  // MaxCharWidth with the font's letter spacing, kept here so that fitting a short section's
  // line need not read the font.
  int64_t WidestChar = 0;
  uint8_t SubSuper = 0;
  // The run stands in the document's list of link runs: a run made a link again is not looked
  // for there, which on a page of many links would search the whole list for each.
  bool InLinkFonts = false;

  // The run's link, written only through SetUrlTarget and ClearUrlTarget.
  const TUrlTarget* UrlTarget = EmptyUrlTarget();
  // The run takes a copy of the target, or shares the empty one when the target is empty.
  void SetUrlTarget(const TUrlTarget& target);
  void ClearUrlTarget();
  ThtTabcontrol* TabControl = nullptr;

 private:
  // The run's own font to change: a copy when another holds it too.
  TMyFont& OwnFont();
  // Measures its own font again and takes the metrics.
  void UpdateMetrics();
  // The metrics kept in the font.
  void TakeMetrics();
  std::shared_ptr<TMyFont> FFont;
  // Most runs of a long page stand outside links: they share one empty target, which every
  // line's layout reads, and only a link's runs own one.
  static const TUrlTarget* EmptyUrlTarget();
  std::unique_ptr<TUrlTarget> FOwnTarget;
};

// The runs stand in the order of their starts (FirstAtOrAfter finds the one at a text index).
class TFontList : public TFreeList {
 public:
  CLASS_INFO(TFontList, TFreeList)
  TFontList() = default;
  TFontList(TSection* section, const TFontList& source);
  TFontObj* Run(int32_t index) const { return static_cast<TFontObj*>(Items(index)); }
  const TMyFont* GetFontAt(int32_t index, int32_t& overhang) const;
  TFontObj* GetFontObjAt(int32_t index, int32_t& runIndex) const;
  TFontObj* GetFontObjAt(int32_t index) const {
    int32_t i;
    return GetFontObjAt(index, i);
  }
  // How many units from the index on are measured and drawn as one piece: up to the next run's
  // start or the next place where a run went on.
  int32_t GetFontCountAt(int32_t index, int32_t length) const;
  // Text from the index on goes on in the last run: an element that changed nothing of the run
  // costs a place here instead of a run. The pieces stay apart where they are measured and drawn,
  // since an italic piece's overhang, a justified line's extra room and a printer's rounding are
  // each a piece's.
  void GoOnAt(int32_t index);
  // A run starts at the index, or the text ends there: the places from it on mark nothing.
  void DropPlacesFrom(int32_t index);
  // The text's units at the indexes (ascending) were removed: the runs after them move back, and a
  // run left empty gives way to the one after it.
  void ShiftAfterDelete(std::span<const int32_t> indexes, TSectionList* document);

 private:
  // How many runs start at or before the index.
  int32_t RunsUpTo(int32_t index) const;
  mutable int32_t FHint = 0;     // the last answer
  std::vector<int32_t> FGoesOn;  // the places where a run went on, ascending
};

// Takes the run out of the document's link runs, looked for from the end, where a run that is
// dropped while its page is read stands.
void RemoveLinkRun(TList& linkFonts, TFontObj* run);

// The invisible focusable stand-in of a link in the tab order.
class ThtTabcontrol : public TWinControl {
 public:
  CLASS_INFO(ThtTabcontrol, TWinControl)
  using TWinControl::TWinControl;

 protected:
  void Dispatch(TMessage& message) override;
};
