// A recording stand-in for the document model and the viewer of html/HtmlDocument.h. The parser
// builds into it as into the real model; it writes one line per call into a log that tests
// compare with logs written by hand, and it keeps account of every object made: each must end up
// added to exactly one place (a cell, a row, a table, the document) or freed, never used after
// it was freed, and the property stack must keep its base set at the bottom throughout.
//
// Log lines (labels count per kind from 1: B blocks, S sections, Pg pages, L rules, T tables,
// R rows, C cells, F forms, X controls, I images, P panels; "doc" is the root's cell; a block or
// cell label also names its content cell; a set is shown by its tag and the watched properties;
// attributes as [NAME=value ...]; positions as @first..last):
//   B2 = TBlock p{text-align:right} [ID=a] in B1     add S3 to B2 @12     S3 << "a b" @4..6
//   S3 << #8 @7     S3 font b     S3 link> "x.htm" a     S3 <link a     B2 margin-bottom 0 ...
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"

struct TFakeObject;

class TRecordingModel {
 public:
  // Makes the document root (its style list holds the default sheet of a 12-point Times page) and
  // the viewer, and becomes the model that the parser's calls reach.
  TRecordingModel();
  ~TRecordingModel();
  TRecordingModel(const TRecordingModel&) = delete;
  TRecordingModel& operator=(const TRecordingModel&) = delete;

  TSectionList* Document() { return reinterpret_cast<TSectionList*>(this); }
  // The viewer, or nullptr to parse without one.
  THtmlPageView* Viewer() { return HasViewer ? reinterpret_cast<THtmlPageView*>(this) : nullptr; }

  // What went wrong with the objects' life: added twice, freed while added, used after freed, never
  // added nor freed, or a property stack whose base set was replaced. Empty when all is well.
  std::vector<std::string> Problems() const;
  // The links of the document's link runs, in order.
  std::vector<const TUrlTarget*> LinkRuns() const;

  std::vector<std::string> Log;
  // Properties shown with every set in the log, as {name:value}: their index and name.
  std::vector<std::pair<int32_t, std::string>> Watched;
  // Count calls only (no log lines), as a benchmark wants.
  bool CountOnly = false;
  int64_t Calls = 0;

  // The viewer's side.
  bool HasViewer = true;
  int32_t MarginWidth = 10, MarginHeight = 5;
  int32_t ProgressBase = 75;
  std::string Folder;  // where ExpandLinkName resolves relative names
  TObjectTagEvent OnObjectTag;
  TGetStreamEvent OnhtStreamRequest;
  TScriptEvent OnScript;
  int32_t CodePage = 0;  // the document code page the parser gave the viewer last

  // The root's own lists.
  TStyleList* StyleList = nullptr;
  TIDNameList* IDNameList = nullptr;
  TList LinkFonts;
  bool NoLinkTabStops = false;
  bool OverLinksActive = false;
  std::vector<TMapItem*> Maps;

  // Used by the model functions.
  static TRecordingModel& Current();
  TFakeObject* Make(const std::string& prefix, const std::string& cls);
  void Write(const std::string& line);
  // The same with the line made by line() only when it is logged: a benchmark counts the calls
  // of the parser, not the making of lines no one reads.
  template <typename F>
  requires std::invocable<F>
  void Write(F&& line) {
    ++Calls;
    if (StackLost()) Problem("the property stack lost its base set at: " + line());
    if (!CountOnly) Log.push_back(line());
  }
  bool StackLost() const;
  std::string Show(TProperties* properties) const;
  TFakeObject* Root() { return FRoot; }
  void Problem(const std::string& text);
  TProperties* Base = nullptr;  // the property stack's base set while a parse runs

 private:
  static constexpr size_t kChunk = 1024;
  std::vector<std::unique_ptr<TFakeObject[]>> FObjects;  // full chunks, the last one filled up to FUsed
  size_t FUsed = 0;
  std::vector<std::pair<std::string, int>> FCounters;
  std::vector<std::string> FProblems;
  std::vector<std::unique_ptr<TUrlTarget>> FRuns;
  TFakeObject* FRoot = nullptr;
  friend struct TFakeObject;
  friend TUrlTarget* NewLinkRun(TRecordingModel& model, const TUrlTarget& link);
};

// Attributes as the log shows them: " [NAME=value ...]", empty for none.
std::string ShowAttributes(const TAttributeList* attributes);
