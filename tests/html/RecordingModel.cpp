// The recording model: every function of html/HtmlDocument.h that the parser calls on the model
// and the viewer, over fake objects that keep just what the parser's calls may observe.
#include "tests/html/RecordingModel.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "html/HtmlParser.h"
#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/SysUtils.h"

// One object of the fake model; it stands for every model class.
struct TFakeObject {
  // Plays the document model and the viewer for the HTML parser, so that a test can compare the
  // calls it received with an expected log. The create and insert functions take a TFakeObject
  // from TRecordingModel, hand it out cast to the model type the parser expects, and write a line
  // about it; later calls cast the pointer back. Along the way the objects count where they were
  // added and whether they were freed, and Use and Place turn misuse into recorded problems.
  // Problems, asked for once the parse is over, adds the objects that ended up nowhere. Most
  // functions reach the model through a global pointer, so a TRecordingModel must exist before the
  // parser runs.
  std::string Label, Class;
  int32_t Added = 0;  // times added somewhere (and not taken out again)
  // Only a mark: the memory stays until the model goes, which is what lets a later use be noticed
  // and reported.
  bool Freed = false;
  bool Section = false, Pre = false, Anchor = false, Clear = false;
  int32_t Chars = 0;
  TUrlTarget* Link = nullptr;  // a section's current link run
  // Block is set for whatever NewBlock makes and ListItem for list items only. Gap says that
  // DropTrailingMargin may take the bottom margin away.
  bool Block = false, ListItem = false, Gap = false;
  int32_t MarginBottom = 0;
  TFakeObject* Containing = nullptr;
  std::vector<TFakeObject*> Content;  // sections of its content cell
  uint8_t Float = 0, Justify = 0, Align = 2;
  // SpecWidth is in tenths of a percent when WidthIsPercent is set, otherwise the attribute's
  // plain number.
  int32_t ColSpan = 1, RowSpan = 1, SpecWidth = 0, Rows = 0;
  bool WidthIsPercent = false;
};

namespace {

// The constructor sets this, so with two models alive the one made last receives the calls that
// carry no document.
TRecordingModel* GCurrent = nullptr;

// The model types are never looked into here; their pointers are just disguised TFakeObject
// pointers. A pointer that did not come from this model must not be passed in.
template <typename T>
TFakeObject* Obj(T* object) {
  return reinterpret_cast<TFakeObject*>(object);
}
template <typename T>
T* As(TFakeObject* object) {
  return reinterpret_cast<T*>(object);
}
TRecordingModel& M() { return TRecordingModel::Current(); }
// The document handle is the recording model itself under another type, so no lookup is needed.
TRecordingModel& M(TSectionList* document) { return *reinterpret_cast<TRecordingModel*>(document); }

// Joins neighbouring positions into ranges to keep log lines short. For 5, 6, 7, 10 the inner loop
// stops at index 2 and gives 5..7, then 10 stands alone: @5..7,10. A count of zero gives a bare @.
std::string Positions(const int32_t* positions, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count;) {
    int32_t j = i;
    while (j + 1 < count && positions[j + 1] == positions[j] + 1) ++j;
    if (!text.empty()) text += ",";
    text += std::to_string(positions[i]);
    if (j > i) text += ".." + std::to_string(positions[j]);
    i = j + 1;
  }
  return "@" + text;
}

// Line ends are spelled out so that one call stays one log line. Quotes and backslashes inside the
// text are left as they are.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// A value that is neither text, integer nor float shows as a dash, the same sign Show uses for
// missing properties.
std::string ShowValue(const TPropValue& value) {
  if (IsText(value)) return TextOf(value);
  if (IsInt(value)) return std::to_string(IntOf(value));
  if (IsFloat(value)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", FloatOf(value));
    return buffer;
  }
  return "-";
}

// The object must still be alive to be used.
TFakeObject* Use(TFakeObject* object, const char* what) {
  // Null passes through without a report, and a freed object is still returned, so the parse goes
  // on and later problems are collected too.
  if (object && object->Freed) M().Problem(object->Label + " used after it was freed (" + what + ")");
  return object;
}

// The count goes up even after a problem was reported, so it keeps matching the number of add
// calls and a later removal lowers it correctly.
void Place(TFakeObject* object, const char* where) {
  if (object->Freed) M().Problem(object->Label + " added after it was freed");
  if (object->Added > 0) M().Problem(object->Label + " added twice (" + where + ")");
  ++object->Added;
}

}  // namespace

// The result brings its own leading space and is empty for a null or empty list, so callers can
// append it without a check. Two attributes look like " [width=50 align=left]".
std::string ShowAttributes(const TAttributeList* attributes) {
  if (!attributes || attributes->Count() == 0) return "";
  std::string text = " [";
  for (int32_t i = 0; i < attributes->Count(); ++i)
    text += (i ? " " : "") + attributes->Attr(i)->Name + "=" + attributes->Attr(i)->Text;
  return text + "]";
}

// ---- the model itself ----

TRecordingModel::TRecordingModel() {
  GCurrent = this;
  // The list receives the address of the flag, not its value, so the flag has to outlive the list.
  // The destructor deletes the list while the members still exist.
  StyleList = new TStyleList(Document(), &OverLinksActive);
  StyleList->Initialize("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0x800080, 0xFF0000, true, 1, 5, 10);
  SetFontSizeTables(12);
  IDNameList = new TIDNameList(Document());
  // Make would label this one "1", so the label is replaced. Added is set by hand because no cell
  // ever receives the root, and Problems would otherwise report it.
  FRoot = Make("", "doc");
  FRoot->Label = "doc";
  FRoot->Added = 1;
}

TRecordingModel::~TRecordingModel() {
  // The maps were handed over through AddImageMap and belong to the model from then on.
  for (TMapItem* map : Maps) delete map;
  delete IDNameList;
  delete StyleList;
  // A newer model may have taken the global pointer over, and it must not lose it when this one
  // goes.
  if (GCurrent == this) GCurrent = nullptr;
}

TRecordingModel& TRecordingModel::Current() { return *GCurrent; }

// Labels count separately for each prefix from 1, so the first block is B1 and the first section
// S1 whatever order they come in. Expected logs depend on this numbering: an extra object shifts
// the later labels of its prefix.
TFakeObject* TRecordingModel::Make(const std::string& prefix, const std::string& cls) {
  auto counter = std::find_if(FCounters.begin(), FCounters.end(), [&](const auto& c) { return c.first == prefix; });
  // The insertion may move the list's storage, so the iterator is taken afresh from its result.
  if (counter == FCounters.end()) counter = FCounters.insert(FCounters.end(), {prefix, 0});
  // Objects are made a chunk at a time: a benchmark's page makes a hundred thousand.
  if (FObjects.empty() || FUsed == kChunk) {
    // Growing FObjects moves only the owning pointers, not the arrays, so object pointers already
    // given to the parser stay valid. FUsed counts within the newest chunk alone.
    FObjects.push_back(std::make_unique<TFakeObject[]>(kChunk));
    FUsed = 0;
  }
  TFakeObject* object = &FObjects.back()[FUsed++];
  object->Label = prefix + std::to_string(++counter->second);
  object->Class = cls;
  return object;
}

// Here the text is already built when the call is made; the form that takes a callable leaves the
// building to Write, which suits the calls made very often.
void TRecordingModel::Write(const std::string& line) {
  Write([&] { return line; });
}

// True when the property stack is missing, empty, or no longer has the base set at its bottom.
// Until CreateBodyBlock has recorded a base, the bottom entry is not checked.
bool TRecordingModel::StackLost() const {
  return !PropStack || PropStack->Count() == 0 || (Base && PropStack->PropAt(0) != Base);
}

// Shows the tag alone unless properties are watched. With two watched under the names size and
// align, where the second has no value, a paragraph reads like p{size:12;align:-}.
std::string TRecordingModel::Show(TProperties* properties) const {
  if (!properties) return "-";
  std::string text = properties->Tag;
  if (Watched.empty() || CountOnly) return text;
  text += "{";
  for (size_t i = 0; i < Watched.size(); ++i)
    text += (i ? ";" : "") + Watched[i].second + ":" + ShowValue(properties->Values[Watched[i].first]);
  return text + "}";
}

void TRecordingModel::Problem(const std::string& text) { FProblems.push_back(text); }

// Works on a copy, so asking twice does not double the entries. Ask after the parse: an object
// just made and not yet placed would count as lost.
std::vector<std::string> TRecordingModel::Problems() const {
  std::vector<std::string> problems = FProblems;
  // Earlier chunks are full, while the last holds only FUsed objects. With two chunks and FUsed at
  // 3, the whole first chunk and three objects of the second are looked at.
  for (size_t chunk = 0; chunk < FObjects.size(); ++chunk)
    for (size_t i = 0; i < (chunk + 1 == FObjects.size() ? FUsed : kChunk); ++i) {
      const TFakeObject& object = FObjects[chunk][i];
      if (object.Added == 0 && !object.Freed) problems.push_back(object.Label + " was neither added nor freed");
    }
  return problems;
}

// The pointers are the model's own runs, in the order they were added, and are valid only as long
// as the model lives.
std::vector<const TUrlTarget*> TRecordingModel::LinkRuns() const {
  std::vector<const TUrlTarget*> runs;
  for (int32_t i = 0; i < LinkFonts.Count(); ++i) runs.push_back(static_cast<const TUrlTarget*>(LinkFonts.Items(i)));
  return runs;
}

// A link run: a copy of the link, in the document's list.
TUrlTarget* NewLinkRun(TRecordingModel& model, const TUrlTarget& link) {
  // FRuns owns the run and LinkFonts only refers to it. The link passed in may itself be an
  // earlier run; since runs are held by pointer, growing FRuns does not disturb it before Copy
  // reads it.
  model.FRuns.push_back(std::make_unique<TUrlTarget>());
  TUrlTarget* run = model.FRuns.back().get();
  run->Copy(link);
  model.LinkFonts.Add(run);
  return run;
}

// ---- 3. what the parser calls on the model ----

TSectionBase* AsSectionBase(TSection* section) { return reinterpret_cast<TSectionBase*>(section); }
TSectionBase* AsSectionBase(TBlock* block) { return reinterpret_cast<TSectionBase*>(block); }
TSectionBase* AsSectionBase(THorzLine* line) { return reinterpret_cast<TSectionBase*>(line); }
TSectionBase* AsSectionBase(ThtmlTable* table) { return reinterpret_cast<TSectionBase*>(table); }
// The block kinds are all the same fake object, so changing the type needs no adjustment of the
// pointer.
TBlock* AsBlock(THRBlock* block) { return reinterpret_cast<TBlock*>(block); }
TBlock* AsBlock(TTableBlock* block) { return reinterpret_cast<TBlock*>(block); }
TBlock* AsBlock(TTableAndCaptionBlock* block) { return reinterpret_cast<TBlock*>(block); }

THtmlPageView* Viewer(TSectionList* document) { return M(document).Viewer(); }
TCellBasic* DocumentCell(TSectionList* document) { return As<TCellBasic>(M(document).Root()); }
TStyleList* StyleList(TSectionList* document) { return M(document).StyleList; }
TIDNameList* IDNameList(TSectionList* document) { return M(document).IDNameList; }
TList* LinkFonts(TSectionList* document) { return &M(document).LinkFonts; }
int32_t ProgressBase(TSectionList* document) { return M(document).ProgressBase; }
TScriptEvent OnScript(TSectionList* document) { return M(document).OnScript; }

// Takes the map over; the caller must not delete it.
void AddImageMap(TSectionList* document, TMapItem* map) {
  M(document).Maps.push_back(map);
  M(document).Write("map " + map->MapName + " areas " + std::to_string(map->AreaCount()));
}

void RemovePanel(TSectionList* document, TPanelObj* panel) {
  TFakeObject* object = Use(Obj(panel), "RemovePanel");
  // Taking the panel out of the count is what allows FreePanel afterwards. A panel removed but not
  // freed shows up in Problems.
  --object->Added;
  M(document).Write("remove " + object->Label + " from the panels");
}

void SetNoLinkTabStops(TSectionList* document, bool value) {
  M(document).NoLinkTabStops = value;
  M(document).Write(std::string("no link tab stops ") + (value ? "1" : "0"));
}

void SetOverLinksActive(TSectionList* document, bool value) {
  M(document).OverLinksActive = value;
  M(document).Write(std::string("over links active ") + (value ? "1" : "0"));
}

void ClearControlLists(TSectionList* document) { M(document).Write("clear control lists"); }

void UpdateInlineBorder(TSectionList* document, int32_t sourcePosition, TProperties* properties, bool start) {
  M(document).Write(std::string(start ? "border open " : "border close ") + M().Show(properties) + " @" +
                    std::to_string(sourcePosition));
}

// Sections that AddSection dropped never reach Content, so a cell given only blank text sections
// still counts as empty.
bool IsEmpty(TCellBasic* cell) { return Use(Obj(cell), "IsEmpty")->Content.empty(); }

void AddSection(TCellBasic* cell, TSectionBase* section, int32_t sourcePosition) {
  if (!section) return;
  TFakeObject* c = Use(Obj(cell), "AddSection");
  TFakeObject* s = Use(Obj(section), "AddSection");
  // Written before the decision below, so a dropped section has its add line in the log too.
  M().Write([&] { return "add " + s->Label + " to " + c->Label + " @" + std::to_string(sourcePosition); });
  // The model drops a text section that holds nothing.
  if (s->Section && !s->Pre && s->Chars == 0 && !s->Anchor && !s->Clear) {
    // An anchor, a clear attribute or preformatted text keeps a section even without characters.
    if (s->Added > 0) M().Problem(s->Label + " added twice (dropped)");
    // Marked as freed so that Problems does not miss it and any later use by the parser is
    // reported.
    s->Freed = true;
    return;
  }
  Place(s, "AddSection");
  c->Content.push_back(s);
}

// The section goes back to the caller, who has to add it elsewhere or free it.
void RemoveSection(TCellBasic* cell, TSectionBase* section) {
  TFakeObject* c = Use(Obj(cell), "RemoveSection");
  TFakeObject* s = Use(Obj(section), "RemoveSection");
  M().Write("remove " + s->Label + " from " + c->Label);
  auto at = std::find(c->Content.begin(), c->Content.end(), s);
  if (at == c->Content.end()) {
    M().Problem(s->Label + " removed from " + c->Label + ", which does not hold it");
    // Leaves before the count is lowered, since this cell never contributed to it.
    return;
  }
  c->Content.erase(at);
  --s->Added;
}

// Tries only the last block of the cell. With B1 that has a gap, then B2 without one, then a text
// section, the section is passed over, B2 ends the search, and B1 keeps its margin.
bool DropTrailingMargin(TCellBasic* cell) {
  TFakeObject* c = Use(Obj(cell), "DropTrailingMargin");
  bool dropped = false;
  for (auto it = c->Content.rbegin(); it != c->Content.rend(); ++it) {
    if (!(*it)->Block) continue;
    TFakeObject* block = *it;
    if (block->ListItem) {
      // A block serves as its own content cell, so the search continues inside the list item. The
      // inner call writes its own log line before the outer one.
      dropped = DropTrailingMargin(As<TCellBasic>(block));
    } else if (block->Gap) {
      // Gap stays set, so a second call reports the margin as dropped again.
      block->MarginBottom = 0;
      dropped = true;
    }
    break;
  }
  M().Write([&] { return "drop trailing margin of " + c->Label + (dropped ? ": dropped" : ": none"); });
  return dropped;
}

// A section still held by a cell has to go through RemoveSection first, or a problem is recorded.
void FreeSection(TSectionBase* section) {
  TFakeObject* s = Use(Obj(section), "FreeSection");
  M().Write([&] { return "free " + s->Label; });
  if (s->Added > 0) M().Problem(s->Label + " freed while a cell holds it");
  s->Freed = true;
}

namespace {

// extra() tells the block's own details for its log line.
TFakeObject* NewBlock(const char* cls, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes,
                      const std::function<std::string()>& extra = {}) {
  TFakeObject* block = M().Make("B", cls);
  block->Block = true;
  // Must not be null, because the log line reads the cell's label.
  block->Containing = Use(Obj(containingCell), "a block's containing cell");
  // The default sheet's paragraph gap below the block is one DropTrailingMargin may take away.
  const TPropValue& bottom = properties->Values[Prop::MarginBottom];
  // Only the value is compared, so a margin a style sheet sets to the same number of pixels counts
  // as a gap as well.
  block->Gap = IsInt(bottom) && IntOf(bottom) == ParagraphGap;
  M().Write([&] {
    return block->Label + " = " + cls + " " + M().Show(properties) + (extra ? extra() : "") +
           ShowAttributes(attributes) + " in " + block->Containing->Label;
  });
  return block;
}

}  // namespace

TBlock* CreateBlock(TSectionList*, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes) {
  return As<TBlock>(NewBlock("TBlock", properties, containingCell, attributes));
}

TBlock* CreateBodyBlock(TSectionList*, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes) {
  // The parse's start: the base set it made is the one the stack must keep at its bottom.
  if (PropStack->Count() == 1 && PropStack->PropAt(0) == properties) M().Base = properties;
  return As<TBlock>(NewBlock("TBodyBlock", properties, containingCell, attributes));
}

TBlock* CreateBlockLI(TSectionList*, TProperties* properties, TCellBasic* containingCell, uint8_t listTag, bool plain,
                      char typeLetter, int32_t listNumber, int32_t level, TAttributeList* attributes) {
  // These details exist only in the log line; apart from the list item mark, the block keeps none
  // of them.
  TFakeObject* block = NewBlock("TBlockLI", properties, containingCell, attributes, [&] {
    const std::string list = listTag == LiAloneSy ? "alone" : StartTagName(listTag);
    return " " + list + (plain ? " plain" : "") + " type " + std::string(1, typeLetter) + " number " +
           std::to_string(listNumber) + " level " + std::to_string(level);
  });
  // Lets DropTrailingMargin look inside this block instead of at its own margin.
  block->ListItem = true;
  return As<TBlock>(block);
}

THRBlock* CreateHRBlock(TSectionList*, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes) {
  return As<THRBlock>(NewBlock("THRBlock", properties, containingCell, attributes));
}

THorzLine* CreateHorzLine(TSectionList*, TAttributeList* attributes, TProperties* properties) {
  TFakeObject* line = M().Make("L", "THorzLine");
  TAttribute* align;
  if (attributes && attributes->Find(AlignSy, align)) {
    const std::string a = LowerCase(align->Text);
    // Upper and lower case are treated alike, so LEFT gives 1. Any other word, center included,
    // gives 2, the same as having no align attribute.
    line->Align = a == "left" ? 1 : a == "right" ? 3 : 2;
  }
  M().Write(line->Label + " = THorzLine " + M().Show(properties) + ShowAttributes(attributes));
  return As<THorzLine>(line);
}

uint8_t Align(THorzLine* line) { return Use(Obj(line), "Align")->Align; }

// Only logs the link between the two. The line still has to be added to a cell, or Problems lists
// it.
void SetLine(THRBlock* block, THorzLine* line) {
  M().Write(Use(Obj(block), "SetLine")->Label + " line " + Use(Obj(line), "SetLine")->Label);
}

void SetAlign(THRBlock* block, uint8_t align) {
  M().Write(Use(Obj(block), "SetAlign")->Label + " align " + std::to_string(align));
}

// The block itself is returned, so whatever is added to its content cell lands in the block's
// Content.
TCellBasic* ContentCell(TBlock* block) { return As<TCellBasic>(Use(Obj(block), "ContentCell")); }
TCellBasic* ContainingCell(TBlock* block) { return As<TCellBasic>(Use(Obj(block), "ContainingCell")->Containing); }

// Changes the block's own pointer and nothing else. Neither cell's Content is touched, so a move
// also needs RemoveSection and AddSection.
void SetContainingCell(TBlock* block, TCellBasic* cell) {
  Use(Obj(block), "SetContainingCell")->Containing = Obj(cell);
  M().Write(Obj(block)->Label + " in " + Obj(cell)->Label);
}

// Leaves Gap alone: whether the margin may be dropped depends on that mark and not on the pixels
// set here.
void SetMarginBottom(TBlock* block, int32_t pixels) {
  Use(Obj(block), "SetMarginBottom")->MarginBottom = pixels;
  M().Write([&] { return Obj(block)->Label + " margin-bottom " + std::to_string(pixels); });
}

void SetBottomMarginIsGap(TBlock* block, bool value) {
  Use(Obj(block), "SetBottomMarginIsGap")->Gap = value;
  M().Write(Obj(block)->Label + " gap " + (value ? "1" : "0"));
}

// Stays 0 except for a table block whose align attribute made it 5 or 6.
uint8_t Float(TBlock* block) { return Use(Obj(block), "Float")->Float; }

// ---- tables ----

ThtmlTable* CreateHtmlTable(TSectionList*, TAttributeList* attributes, TProperties* properties) {
  TFakeObject* table = M().Make("T", "ThtmlTable");
  M().Write([&] { return table->Label + " = ThtmlTable " + M().Show(properties) + ShowAttributes(attributes); });
  return As<ThtmlTable>(table);
}

void AddColumnSpec(ThtmlTable* table, int32_t width, bool widthIsPercent) {
  M().Write(Use(Obj(table), "AddColumnSpec")->Label + " col " + std::to_string(width) + (widthIsPercent ? "%" : ""));
}

void AddRow(ThtmlTable* table, TCellList* row) {
  TFakeObject* t = Use(Obj(table), "AddRow");
  // The row counts as placed from here on, so giving it to a second table is reported.
  Place(Use(Obj(row), "AddRow"), "AddRow");
  ++t->Rows;
  M().Write([&] { return t->Label + " row " + Obj(row)->Label; });
}

int32_t RowCount(ThtmlTable* table) { return Use(Obj(table), "RowCount")->Rows; }

TTableBlock* CreateTableBlock(TSectionList*, TProperties* properties, TCellBasic* containingCell, ThtmlTable* table,
                              TAttributeList* attributes) {
  TFakeObject* t = Use(Obj(table), "table");
  TFakeObject* block =
      NewBlock("TTableBlock", properties, containingCell, attributes, [&] { return " for " + t->Label; });
  TAttribute* align;
  // Unlike in CreateHorzLine, the attribute list is used without a null check and must be there.
  if (attributes->Find(AlignSy, align)) {
    const std::string a = LowerCase(align->Text);
    // Center is a matter of justification, while left and right make the table float; other words
    // leave both at 0. This happens after the block was logged, so the parser learns of it only
    // through TableJustify and Float.
    if (a == "center") block->Justify = 2;
    if (a == "left") block->Float = 5;
    if (a == "right") block->Float = 6;
  }
  return As<TTableBlock>(block);
}

uint8_t TableJustify(TTableBlock* block) { return Use(Obj(block), "TableJustify")->Justify; }

void SetTableJustify(TTableBlock* block, uint8_t justify) {
  Use(Obj(block), "SetTableJustify")->Justify = justify;
  M().Write(Obj(block)->Label + " justify " + std::to_string(justify));
}

TTableAndCaptionBlock* CreateTableAndCaptionBlock(TSectionList*, TProperties* properties, TCellBasic* containingCell,
                                                  TAttributeList* attributes, TTableBlock* tableBlock) {
  // The new block does not hold the table block; the tie between them exists only in the log.
  TFakeObject* b = Use(Obj(tableBlock), "table block");
  return As<TTableAndCaptionBlock>(
      NewBlock("TTableAndCaptionBlock", properties, containingCell, attributes, [&] { return " for " + b->Label; }));
}

void SetCaptionOnTop(TTableAndCaptionBlock* block, bool value) {
  M().Write(Use(Obj(block), "SetCaptionOnTop")->Label + " caption on top " + (value ? "1" : "0"));
}

// Does not place the caption. It needs an AddSection of its own to count as added.
void SetCaption(TTableAndCaptionBlock* block, TBlock* caption) {
  M().Write(Use(Obj(block), "SetCaption")->Label + " caption " + Use(Obj(caption), "SetCaption")->Label);
}

void RegisterTableID(TTableAndCaptionBlock* block) {
  M().Write(Use(Obj(block), "RegisterTableID")->Label + " registers the table's id");
}

TCellList* CreateCellList(TAttributeList* attributes, TProperties* properties) {
  TFakeObject* row = M().Make("R", "TCellList");
  M().Write([&] { return row->Label + " = TCellList " + M().Show(properties) + ShowAttributes(attributes); });
  return As<TCellList>(row);
}

void SetRowKind(TCellList* row, uint8_t kind) {
  M().Write(Use(Obj(row), "SetRowKind")->Label + " kind " + std::to_string(kind));
}

void SetRowGroup(TCellList* row, int32_t group) {
  M().Write(Use(Obj(row), "SetRowGroup")->Label + " group " + std::to_string(group));
}

void AddCell(TCellList* row, TCellObj* cell) {
  Place(Use(Obj(cell), "AddCell"), "AddCell");
  TFakeObject* r = Use(Obj(row), "AddCell");
  M().Write([&] { return r->Label + " cell " + Obj(cell)->Label; });
}

TCellObj* CreateCellObj(TSectionList*, uint8_t defaultVAlign, TAttributeList* attributes, TProperties* properties) {
  TFakeObject* cell = M().Make("C", "TCellObj");
  TAttribute* a;
  // Only spans above 1 are taken over, so a colspan of 0 or below leaves the default of 1.
  // SetColSpan has no such limit.
  if (attributes->Find(ColSpanSy, a) && a->Value > 1) cell->ColSpan = a->Value;
  if (attributes->Find(RowSpanSy, a) && a->Value > 1) cell->RowSpan = a->Value;
  if (attributes->Find(WidthSy, a) && a->Value > 0) {
    cell->WidthIsPercent = a->Text.find('%') != std::string::npos;
    // A value of 50 whose text has a percent sign becomes 500, while a plain 120 stays 120. Zero
    // and negative widths never get here and leave SpecWidth at 0.
    cell->SpecWidth = cell->WidthIsPercent ? a->Value * 10 : a->Value;
  }
  M().Write([&] {
    return cell->Label + " = TCellObj " + M().Show(properties) + " valign " + std::to_string(defaultVAlign) +
           ShowAttributes(attributes);
  });
  return As<TCellObj>(cell);
}

// As with blocks, the cell is its own content cell.
TCellBasic* ContentCell(TCellObj* cell) { return As<TCellBasic>(Use(Obj(cell), "ContentCell")); }
int32_t ColSpan(TCellObj* cell) { return Use(Obj(cell), "ColSpan")->ColSpan; }
int32_t RowSpan(TCellObj* cell) { return Use(Obj(cell), "RowSpan")->RowSpan; }
int32_t SpecWidth(TCellObj* cell) { return Use(Obj(cell), "SpecWidth")->SpecWidth; }
bool WidthIsPercent(TCellObj* cell) { return Use(Obj(cell), "WidthIsPercent")->WidthIsPercent; }

void SetColSpan(TCellObj* cell, int32_t span) {
  Use(Obj(cell), "SetColSpan")->ColSpan = span;
  M().Write(Obj(cell)->Label + " colspan " + std::to_string(span));
}

// ---- text sections ----

namespace {

TSection* NewSection(const char* cls, TAttributeList* attributes, TProperties* properties, TUrlTarget* urlTarget,
                     bool useTextIndent) {
  TFakeObject* section = M().Make("S", cls);
  section->Section = true;
  // Decided by the class name, so the text must match the one CreatePreFormated passes. Such a
  // section is kept even when empty.
  section->Pre = std::string(cls) == "TPreFormated";
  TAttribute* a;
  // Only the presence of the attribute matters; its value is not looked at.
  section->Clear = attributes && attributes->Find(ClearSy, a);
  // The section gets its own copy, so the parser may change its target afterwards. A target with
  // an empty address makes no link.
  if (urlTarget && !urlTarget->Url.empty()) section->Link = NewLinkRun(M(), *urlTarget);
  M().Write([&] {
    return section->Label + " = " + cls + " " + M().Show(properties) + (useTextIndent ? " indent" : "") +
           ShowAttributes(attributes) + (section->Link ? " link " + Quoted(urlTarget->Url) : "");
  });
  return As<TSection>(section);
}

std::string Utf8(const char16_t* text, int32_t count) { return WideToAnsi(CP_UTF8, std::u16string_view(text, count)); }

}  // namespace

TSection* CreateSection(TSectionList*, TAttributeList* attributes, TProperties* properties, TUrlTarget* urlTarget,
                        bool useTextIndent) {
  return NewSection("TSection", attributes, properties, urlTarget, useTextIndent);
}

TSection* CreatePreFormated(TSectionList*, TAttributeList* attributes, TProperties* properties, TUrlTarget* urlTarget,
                            bool useTextIndent) {
  return NewSection("TPreFormated", attributes, properties, urlTarget, useTextIndent);
}

// A page is not marked as a text section, so AddSection keeps it although it has no characters.
TSectionBase* CreatePage(TSectionList*) {
  TFakeObject* page = M().Make("Pg", "TPage");
  M().Write(page->Label + " = TPage");
  return As<TSectionBase>(page);
}

void Detach(TSection* section) { M().Write("detach " + Use(Obj(section), "Detach")->Label); }

// Counts UTF-16 units of text plus one for each image, panel or form control put in.
int32_t PositionCount(TSection* section) { return Use(Obj(section), "PositionCount")->Chars; }

// Also protects a section without text from being dropped by AddSection.
void MarkAnchor(TSection* section) {
  Use(Obj(section), "MarkAnchor")->Anchor = true;
  M().Write(Obj(section)->Label + " anchor");
}

void AppendChar(TSection* section, char16_t code, int32_t sourcePosition) {
  TFakeObject* s = Use(Obj(section), "AppendChar");
  ++s->Chars;
  M().Write([&] {
    // Control characters and the no-break space would be invisible in a log, so they appear as
    // numbers: a line feed is #10, the no-break space #160, and an a is "a".
    const std::string shown = code < 32 || code == 0xA0 ? "#" + std::to_string(code) : Quoted(Utf8(&code, 1));
    return s->Label + " << " + shown + " @" + std::to_string(sourcePosition);
  });
}

void AppendRun(TSection* section, TokenObj* token) {
  TFakeObject* s = Use(Obj(section), "AppendRun");
  // An empty token leaves neither a log line nor a counted call.
  if (token->Count() == 0) return;
  s->Chars += token->Count();
  // Counts the call without converting the text or listing its positions, so that a timing run
  // measures the parser rather than the log.
  if (M().CountOnly) {
    ++M().Calls;
    return;
  }
  M().Write(s->Label + " << " + Quoted(Utf8(token->Chars(), token->Count())) + " " +
            Positions(token->Positions(), token->Count()) + (NoBreak() ? " nobr" : ""));
}

void NewFontRun(TSection* section, TProperties* properties) {
  TFakeObject* s = Use(Obj(section), "NewFontRun");
  // A run inside a link stays part of it.
  if (s->Link) s->Link = NewLinkRun(M(), *s->Link);
  M().Write([&] { return s->Label + " font " + M().Show(properties); });
}

void LinkFontRun(TSection* section, char kind, TUrlTarget* urlTarget, TProperties* properties) {
  TFakeObject* s = Use(Obj(section), "LinkFontRun");
  // Any kind other than '>' ends the link, and then urlTarget is not read.
  if (kind == '>') {
    s->Link = NewLinkRun(M(), *urlTarget);
    M().Write([&] { return s->Label + " link> " + Quoted(urlTarget->Url) + " " + M().Show(properties); });
  } else {
    s->Link = nullptr;
    M().Write([&] { return s->Label + " <link " + M().Show(properties); });
  }
}

void AllowBreakHere(TSection* section) { M().Write(Use(Obj(section), "AllowBreakHere")->Label + " wbr"); }

TImageObj* InsertImage(TSection* section, TAttributeList* attributes, TCellBasic* cell, int32_t sourcePosition) {
  TFakeObject* s = Use(Obj(section), "InsertImage");
  TFakeObject* image = M().Make("I", "TImageObj");
  // The section holds the image from the start, so it counts as added without a separate call. The
  // character added next keeps the section from being dropped as empty.
  image->Added = 1;
  ++s->Chars;
  M().Write(image->Label + " = image in " + s->Label + " of " + Use(Obj(cell), "InsertImage")->Label +
            ShowAttributes(attributes) + " @" + std::to_string(sourcePosition));
  return As<TImageObj>(image);
}

TPanelObj* InsertPanel(TSection* section, TAttributeList* attributes, int32_t sourcePosition) {
  TFakeObject* s = Use(Obj(section), "InsertPanel");
  TFakeObject* panel = M().Make("P", "TPanelObj");
  panel->Added = 1;
  ++s->Chars;
  M().Write(panel->Label + " = panel in " + s->Label + ShowAttributes(attributes) + " @" +
            std::to_string(sourcePosition));
  return As<TPanelObj>(panel);
}

// First of two steps: the panel is in the document's list but not yet in the text, so the
// section's character count does not change. InsertPanelObject puts it there; otherwise
// RemovePanel and then FreePanel get rid of it.
TPanelObj* CreatePanelObject(TSection* section, TAttributeList* attributes) {
  TFakeObject* panel = M().Make("P", "TPanelObj");
  panel->Added = 1;  // in the document's panel list
  M().Write(panel->Label + " = object panel of " + Use(Obj(section), "CreatePanelObject")->Label +
            ShowAttributes(attributes));
  return As<TPanelObj>(panel);
}

void InsertPanelObject(TSection* section, TPanelObj* panel, int32_t sourcePosition) {
  TFakeObject* s = Use(Obj(section), "InsertPanelObject");
  // Only the section's count rises. The panel's own count stands for the document's panel list,
  // which it joined when it was made.
  ++s->Chars;
  M().Write("insert " + Use(Obj(panel), "InsertPanelObject")->Label + " in " + s->Label + " @" +
            std::to_string(sourcePosition));
}

TFormControlObj* InsertFormControl(TSection* section, uint8_t tagKind, TSectionList*, TAttributeList* attributes,
                                   TCellBasic* cell, int32_t sourcePosition, TProperties*) {
  TFakeObject* s = Use(Obj(section), "InsertFormControl");
  TFakeObject* control = M().Make("X", "TFormControlObj");
  control->Added = 1;
  ++s->Chars;
  M().Write(control->Label + " = " + StartTagName(tagKind) + " in " + s->Label + " of " +
            Use(Obj(cell), "InsertFormControl")->Label + ShowAttributes(attributes) + " @" +
            std::to_string(sourcePosition));
  return As<TFormControlObj>(control);
}

void ApplyProperties(TImageObj* image, TProperties* properties) {
  M().Write(Use(Obj(image), "ApplyProperties")->Label + " style " + M().Show(properties));
}

void ApplyProperties(TPanelObj* panel, TProperties* properties) {
  M().Write(Use(Obj(panel), "ApplyProperties")->Label + " style " + M().Show(properties));
}

// Returns the same fake object under another type; it has no separate inner panel.
ThvPanel* Panel(TPanelObj* panel) { return reinterpret_cast<ThvPanel*>(Use(Obj(panel), "Panel")); }

// Call RemovePanel first, since the panel counts as held by the document until then.
void FreePanel(TPanelObj* panel) {
  TFakeObject* p = Use(Obj(panel), "FreePanel");
  if (p->Added > 0) M().Problem(p->Label + " freed while the document holds it");
  p->Freed = true;
  M().Write("free " + p->Label);
}

ThtmlForm* CreateHtmlForm(TSectionList*, TAttributeList* attributes) {
  TFakeObject* form = M().Make("F", "ThtmlForm");
  // No later call adds a form anywhere, so it counts as placed at once.
  form->Added = 1;
  M().Write(form->Label + " = form" + ShowAttributes(attributes));
  return As<ThtmlForm>(form);
}

void ApplyProperties(TFormControlObj* control, TProperties* properties) {
  M().Write(Use(Obj(control), "ApplyProperties")->Label + " style " + M().Show(properties));
}

void ResetValue(TFormControlObj* control) { M().Write(Use(Obj(control), "ResetValue")->Label + " reset"); }

void AddOption(TFormControlObj* listControl, const std::string& text, bool selected, TStringList* attributes,
               int32_t codePage) {
  // Takes the list over before anything else and deletes it on return, so the caller must not use
  // it again. Null is allowed and shows no brackets.
  std::unique_ptr<TStringList> owned(attributes);
  std::string shown;
  for (int32_t i = 0; owned && i < owned->Count(); ++i) shown += (i ? " " : "") + owned->Strings(i);
  M().Write(Use(Obj(listControl), "AddOption")->Label + " option " + Quoted(text) + (selected ? " selected" : "") +
            " cp " + std::to_string(codePage) + (shown.empty() ? "" : " [" + shown + "]"));
}

void AppendText(TFormControlObj* textArea, const std::string& text) {
  M().Write(Use(Obj(textArea), "AppendText")->Label + " text " + Quoted(text));
}

// ---- 5. what the parser asks of the viewer ----

TObject* AsSender(THtmlPageView* viewer) { return reinterpret_cast<TObject*>(viewer); }

void ReportProgress(THtmlPageView*, int32_t percentDone) { M().Write("progress " + std::to_string(percentDone)); }

void SetDocumentCodePage(THtmlPageView*, int32_t codePage) {
  M().CodePage = codePage;
  M().Write("code page " + std::to_string(codePage));
}

// Only a link that begins with a slash stays as it is; an empty one gives the folder alone.
// Nothing is put between the two parts, so with the folder docs/ the link a.png becomes
// docs/a.png, and the folder must bring its own slash.
std::string ExpandLinkName(THtmlPageView*, const std::string& link) {
  return !link.empty() && link[0] == '/' ? link : M().Folder + link;
}

// The viewer's settings are fields of the recording model, which a test sets before the parse; the
// viewer argument is not used.
int32_t MarginWidth(THtmlPageView*) { return M().MarginWidth; }
int32_t MarginHeight(THtmlPageView*) { return M().MarginHeight; }
TObjectTagEvent OnObjectTag(THtmlPageView*) { return M().OnObjectTag; }
TGetStreamEvent OnhtStreamRequest(THtmlPageView*) { return M().OnhtStreamRequest; }
