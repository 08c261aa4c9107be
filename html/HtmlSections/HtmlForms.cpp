// Forms and their controls: every INPUT, SELECT and TEXTAREA is a live control of the class
// library on the viewer's paint panel, parked off the visible area until a paint places it. The
// objects size their controls, answer the submit protocol with NAME=value pairs, save and restore
// their values, report focus, blur, click and change, and paint a still picture for the printer;
// a form keeps its radio buttons exclusive, moves between them with the arrow keys, resets and
// submits.
#include <algorithm>
#include <cstring>
#include <memory>

#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlTokenizer.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlSections/HtmlSteps.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlStyles/HtmlBorders.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/Shapes.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/StdControls.h"

namespace {

// Tests presence only: CHECKED and MULTIPLE count whatever value they carry, and a null list
// counts as having nothing.
bool TextHas(TAttributeList* attributes, uint8_t symbol) {
  TAttribute* a = nullptr;
  return attributes && attributes->Find(symbol, a);
}

// The document's measuring canvas in the control's font.
class TMeasuringCanvas {
 public:
  // The canvas belongs to the document and is borrowed, so making one of these changes the font
  // the canvas has for its other users. Finish measuring one control before making one for
  // another.
  TMeasuringCanvas(TSectionList* document, TWinControl* control) : FCanvas(document->MeasuringCanvas()) {
    FCanvas->SetFont(control->Font());
  }
  TCanvas* operator->() { return FCanvas; }

 private:
  TCanvas* FCanvas;
};

// The height of one "A" stands for a text line wherever controls are sized.
int32_t TextHeightOf(TSectionList* document, TWinControl* control) {
  return TMeasuringCanvas(document, control)->TextHeight("A");
}

int32_t TextWidthOf(TSectionList* document, TWinControl* control, const std::string& text) {
  return TMeasuringCanvas(document, control)->TextWidth(text);
}

// The control's font from the element's style.
void StyleFont(TWinControl* control, TProperties* properties) {
  // Without properties the control keeps the font it has.
  if (!properties) return;
  // The font GetFont hands out is owned here and freed on return; the control must not be left
  // pointing at it.
  std::unique_ptr<TMyFont> font(properties->GetFont());
  // With the parent font off, the style's font stays when the panel becomes the parent, which for
  // list boxes, combo boxes and text areas happens after this call.
  control->SetParentFont(false);
  control->Font()->Assign(font.get());
}

// True for a device of one bit per pixel on one plane. The PaintStatic methods ask it together
// with the document's PrintMonochromeBlack, and then draw in plain black and white.
bool Monochrome(TCanvas* canvas) {
  HDC dc = canvas->Handle();
  return GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1;
}

}  // namespace

// ---- the form ----

ThtmlForm::ThtmlForm(TSectionList* document, TAttributeList* attributes) : Document(document), Members(new TFreeList) {
  document->Forms->Add(this);
  // The attributes are null for the form made on behalf of controls that stand outside a FORM; it
  // keeps "Get" and empty action, target and encoding.
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    // METHOD is cut to four characters and its case is kept: "post" stays whole, "dialog" would
    // become "dial".
    if (a->Symbol == MethodSy)
      Method = a->Text.substr(0, 4);
    else if (a->Symbol == ActionSy)
      Action = a->Text;
    else if (a->Symbol == TargetSy)
      Target = a->Text;
    else if (a->Symbol == EncTypeSy)
      EncType = a->Text;
  }
}

ThtmlForm::~ThtmlForm() {
  // The next control joins CurrentForm without further checks, so a form that goes must not stay
  // there; once it is null, the control makes a form of its own.
  if (CurrentForm == this) CurrentForm = nullptr;
  delete Members;
}

// Called from the base constructor of a control, so Members stands in the order of creation.
// Submitted pairs follow that order, and the arrow keys step through radio buttons in it.
void ThtmlForm::AddControl(TFormControlObj* control) {
  Members->Add(control);
  if (!control->Hidden()) ++ShownControlCount;
}

// Makes the sender the only checked button of its name. The sender may be the control object, as
// RadioClick passes it, or the window, which is then looked up among the members.
void ThtmlForm::RadioClicked(TObject* sender) {
  auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(sender);
  if (!radio) {
    for (int32_t i = 0; i < Members->Count() && !radio; ++i)
      if (Member(i)->TheControl == sender) radio = dynamic_cast<TRadioButtonFormControlObj*>(Member(i));
  }
  // A radio button without a name belongs to no group, so it unchecks nothing.
  if (!radio || radio->Name.empty()) return;
  for (int32_t i = 0; i < Members->Count(); ++i) {
    auto* other = dynamic_cast<TRadioButtonFormControlObj*>(Member(i));
    // Names are compared without regard to case, as in the radio button's constructor and in
    // ArrowKeyDown, so all three see the same groups.
    if (!other || other == radio || !SameText(other->Name, radio->Name)) continue;
    // Unchecking raises no click, so this loop is not entered again from within itself.
    other->SetChecked(false);
    // Taken away explicitly, since SetChecked returns early for a button that is already
    // unchecked, and the first button of a group holds the Tab stop even while unchecked.
    if (other->TheControl) other->TheControl->SetTabStop(false);
    // Reports a change only where the state differs from the one its last SaveValue stored.
    other->NotifyChange();
  }
}

// Serves radio buttons and check boxes alike. On a radio button the arrow keys move the focus
// within its group; other keys, and the arrow keys on a check box, go on to the viewer.
void ThtmlForm::ArrowKeyDown(TObject* sender, WORD& key, TShiftState shift) {
  auto* button = dynamic_cast<TFormRadioButton*>(sender);
  // The four arrow keys have consecutive codes in the order left, up, right, down, so one range
  // test covers them.
  if (button && key >= VK_LEFT && key <= VK_DOWN) {
    std::vector<TWinControl*> group;
    int32_t at = -1;
    for (int32_t i = 0; i < Members->Count(); ++i) {
      auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(Member(i));
      if (!radio || !radio->TheControl || !SameText(radio->Name, button->GroupName)) continue;
      if (radio->TheControl == button) at = static_cast<int32_t>(group.size());
      group.push_back(radio->TheControl);
    }
    // The pressed button was not found among this form's windows, so there is no place to step
    // from.
    if (at < 0) return;
    // One step without wrapping round: in a group of three with the focus at 1, Up gives 0 and
    // Down gives 2; Down again gives 3, which is outside, and the focus stays. A neighbour that
    // cannot take the focus is not skipped over.
    const int32_t next = key == VK_LEFT || key == VK_UP ? at - 1 : at + 1;
    if (next >= 0 && next < static_cast<int32_t>(group.size()) && group[static_cast<size_t>(next)]->CanFocus())
      group[static_cast<size_t>(next)]->SetFocus();
    // An arrow key on a radio button ends here even when the focus did not move, so it does not
    // reach the viewer's key handler.
    return;
  }
  if (Document->Viewer) {
    // The handler gets its own variable, which is written back afterwards so that a key it clears
    // or changes is seen by the caller.
    uint16_t k = key;
    KeyDownHandler(Document->Viewer, k, static_cast<uint32_t>(shift));
    key = k;
  }
}

// Each control decides what reset means. Hidden, image and button controls keep the base's empty
// ResetValue, so a hidden value set by RestoreValue stays.
void ThtmlForm::ResetAll() {
  for (int32_t i = 0; i < Members->Count(); ++i) Member(i)->ResetValue();
}

void ThtmlForm::EditKeyPress(TObject* sender, char& key) {
  // Only Enter in a single-line edit submits; the empty argument means that no button's pair goes
  // along.
  if (key != '\r' || !dynamic_cast<TEdit*>(sender)) return;
  Submit("");
  // A zeroed key is not processed further by the edit, so the carriage return is not handled a
  // second time.
  key = 0;
}

// Collects the pairs without submitting. Unlike Submit it takes disabled controls too, and the
// caller owns the list. Reading an image button's pairs uses up its click, so a call here affects
// a later Submit.
TStringList* ThtmlForm::GetFormData() {
  auto* list = new TStringList;
  for (int32_t i = 0; i < Members->Count(); ++i) {
    std::string pair;
    // A control is asked with rising indexes until it answers false; an empty pair means nothing
    // at this index, go on. A list of three options with the second chosen answers empty,
    // "name=value", empty, then false.
    for (int32_t k = 0; Member(i)->GetSubmitPair(k, pair); ++k)
      if (!pair.empty()) list->Add(pair);
  }
  return list;
}

void ThtmlForm::Submit(const std::string& extra) {
  // Checked before anything is collected: without a handler and a viewer the controls are not
  // asked, and an image button keeps its click.
  if (!Document->OnFormSubmit || !Document->Viewer) return;
  auto* list = new TStringList;
  for (int32_t i = 0; i < Members->Count(); ++i) {
    TFormControlObj* control = Member(i);
    // A disabled control contributes nothing, whatever its value.
    if (control->Disabled) continue;
    std::string pair;
    for (int32_t k = 0; control->GetSubmitPair(k, pair); ++k)
      if (!pair.empty()) list->Add(pair);
  }
  // The pair of the button that was clicked, added after those of the members.
  if (!extra.empty()) list->Add(extra);
  // The list is not deleted here, as it goes along with the queued submit.
  QueueFormSubmit(Document->Viewer, Action, Target, EncType, Method, list);
}

void ThtmlForm::SetSizes(TCanvas* canvas) {
  for (int32_t i = 0; i < Members->Count(); ++i) Member(i)->SizeControl(canvas);
}

// ---- the control base ----

TFormControlObj::TFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes)
    // No list for a control without attributes: most of a page's select boxes have none.
    : AttributeStrings(attributes && attributes->Count() > 0 ? attributes->CreateStringList() : nullptr),
      Pos(pos),
      Document(document) {
  // A control met outside a FORM gets a form made for it, which stays current, so the controls
  // after it join the same one until another form takes its place.
  if (!CurrentForm) CurrentForm = new ThtmlForm(document, nullptr);
  document->FormControls->Add(this);
  MyForm = CurrentForm;
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case TitleSy:
        Title = a->Text;
        break;
      case NameSy:
        Name = a->Text;
        break;
      case ValueSy:
        Value = a->Text;
        break;
      case IDSy:
        ID = a->Text;
        break;
      case OnClickSy:
        OnClickMessage = a->Text;
        break;
      case OnFocusSy:
        OnFocusMessage = a->Text;
        break;
      case OnBlurSy:
        OnBlurMessage = a->Text;
        break;
      case OnChangeSy:
        OnChangeMessage = a->Text;
        break;
      case TabIndexSy:
        // Zero and negative TABINDEX values are not entered in the document's tab order.
        if (a->Value >= 1) document->TabOrderList.Add(a->Value, this);
        break;
      case DisabledSy:
        // The attribute disables by being there; only "no" in any case and "0" are taken as a
        // refusal. DISABLED="false" therefore disables.
        Disabled = !(LowerCase(a->Text) == "no" || a->Text == "0");
        break;
      case ReadonlySy:
        ReadOnly = true;
        break;
      default:
        break;
    }
  }
  // Entered after the loop, when ID has its final value wherever it stood among the attributes.
  if (!ID.empty()) document->IDNameList->AddObject(ID, this);
  // The code page is that of the first attribute; a control without attributes takes the system's.
  CodePage = attributes && attributes->Count() > 0 ? attributes->Attr(0)->CodePage : SystemCodePage;
  FormAlign = ABottom;
  // The constructors of derived classes run after this, so they already find their own object
  // among the form's members; the radio button skips itself for that reason.
  MyForm->AddControl(this);
}

TFormControlObj::~TFormControlObj() {
  // The document's references go before the window and the object do, so that it is not left
  // holding a control that is gone.
  if (Document) {
    Document->ForgetControl(this);
    Document->FormControls->Remove(this);
    Document->TabOrderList.Remove(this);
  }
  delete TheControl;
  delete AttributeStrings;
  delete PrintBitmapSnapshot;
}

void TFormControlObj::FreeWindowControl() {
  delete TheControl;
  // Cleared so that the destructor does not free the window twice. Width and Height then answer 0
  // and Checked answers false, but the methods that read or set a window's text or items need it
  // and must not be called any more.
  TheControl = nullptr;
}

std::string TFormControlObj::AttributeValue(const std::string& name) const {
  return AttributeStrings ? AttributeStrings->Values(name) : "";
}

// Shared wiring for a control made by a derived constructor; the object owns the window from here
// on. What must be fixed before the window is made, such as a list's selection mode or a memo's
// scroll bars, has to be set before this call.
void TFormControlObj::SetUpControl(TWinControl* control) {
  TheControl = control;
  // Parked outside the panel before its window is made there: made in view, it would be
  // painted over the page and its place invalidated for nothing.
  control->SetLeft(-4000);
  if (TWinControl* panel = Document->PaintPanel) control->SetParent(panel);
  control->SetEnabled(!Disabled);
  // The handlers are bound to this object, so the window must not outlive it; the destructor
  // deletes the window. OnClick is left to the derived classes, whose handlers differ.
  control->OnEnter = TNotifyEvent::Bind<&TFormControlObj::FormControlEnter>(this);
  control->OnExit = TNotifyEvent::Bind<&TFormControlObj::FormControlExit>(this);
  control->OnMouseMove = TMouseMoveEvent::Bind<&TFormControlObj::ControlMouseMove>(this);
}

void TFormControlObj::ApplyProperties(TProperties* properties) {
  // EmSize and ExSize are read just below and must be settled first.
  EnsureFontSizes(properties);
  const TBoxValues box = properties->GetBoxValues();
  TBoxPixels px;
  InlineBoxToPixels(box, 100, properties->EmSize, properties->ExSize, px);
  // Whether the width was a percentage can be seen only in its text, as the pixel values no longer
  // tell.
  PercentWidth =
      IsText(box.Values.Get(Prop::Width)) && TextOf(box.Values.Get(Prop::Width)).find('%') != std::string::npos;
  // Vertical spacing starts from one pixel again; a given margin replaces it and a border is added
  // on top. A top margin of 4 with a border of 2 makes VSpaceTop 6 and BorderTop 2.
  VSpaceTop = VSpaceBottom = 1;
  auto given = [](int32_t v) { return v != NotGiven; };
  if (given(px.Values[Prop::MarginLeft])) HSpaceLeft = px.Values[Prop::MarginLeft];
  if (given(px.Values[Prop::MarginRight])) HSpaceRight = px.Values[Prop::MarginRight];
  if (given(px.Values[Prop::MarginTop])) VSpaceTop = px.Values[Prop::MarginTop];
  if (given(px.Values[Prop::MarginBottom])) VSpaceBottom = px.Values[Prop::MarginBottom];
  HasBorderStyle = properties->GetBorderStyle() != bssNone;
  if (HasBorderStyle) {
    HSpaceLeft += px.Values[Prop::BorderLeftWidth];
    HSpaceRight += px.Values[Prop::BorderRightWidth];
    BorderTop = px.Values[Prop::BorderTopWidth];
    BorderBottom = px.Values[Prop::BorderBottomWidth];
    VSpaceTop += BorderTop;
    VSpaceBottom += BorderBottom;
  }
  const int32_t width = px.Values[Prop::Width];
  if (width != AutoLength && width != NotGiven && width > 0) {
    // A percentage above 100 is dropped and SpecWidth stays as it was. While PercentWidth holds,
    // SpecWidth is thus a number up to 100 and not pixels, so SizeControl must test PercentWidth
    // before using it as a width.
    if (PercentWidth && width > 100)
      PercentWidth = false;
    else
      SpecWidth = std::min(width, 32000);
  } else {
    PercentWidth = false;
  }
  const int32_t height = px.Values[Prop::Height];
  // SpecHeight is the height inside the border: 30 with borders of 2 above and below gives 26. It
  // can reach zero or below when the borders are thick; the SizeControl methods treat such small
  // values as no height given.
  if (height != AutoLength && height != NotGiven && height > 0)
    SpecHeight = std::min(height, 32000) - BorderTop - BorderBottom;
  ElementAlign align = ANone;
  // Only alignments from ATop to ABottom are taken over; with others the control keeps the one its
  // constructor chose.
  if (properties->GetVertAlign(align) && align >= ATop && align <= ABottom) FormAlign = align;
  BkColor = properties->GetBackgroundColor();
}

void TFormControlObj::FormControlEnter(TObject*) {
  TSectionList* d = Document;
  // The controls of a print copy do not react to the focus.
  if (d->IsPrintCopy) return;
  Active = true;
  if (d->PaintPanel) d->PaintPanel->Invalidate();
  if (d->Viewer) ScrollIntoView(d->Viewer, this);
  // Focus and blur are reported only when the element carries a message for them, unlike a click.
  if (d->OnObjectFocus && !OnFocusMessage.empty()) d->OnObjectFocus(AsSender(d->Viewer), this, OnFocusMessage);
  // The value on entering is what FormControlExit compares with. It is saved only when ONCHANGE
  // was given, the same condition under which the exit asks.
  if (!OnChangeMessage.empty()) SaveValue();
}

void TFormControlObj::FormControlExit(TObject*) {
  TSectionList* d = Document;
  Active = false;
  // The change is reported before the blur.
  if (!OnChangeMessage.empty()) NotifyChange();
  if (d->OnObjectBlur && !OnBlurMessage.empty()) d->OnObjectBlur(AsSender(d->Viewer), this, OnBlurMessage);
  if (d->PaintPanel) d->PaintPanel->Invalidate();
}

void TFormControlObj::FormControlClick(TObject*) {
  // The message may be empty here: the handler hears of every click that reaches this method.
  if (Document->OnObjectClick) Document->OnObjectClick(AsSender(Document->Viewer), this, OnClickMessage);
}

void TFormControlObj::ControlMouseMove(TObject*, TShiftState shift, int x, int y) {
  if (Document->Viewer) FormControlMouseMove(Document->Viewer, this, static_cast<uint32_t>(shift), x, y);
}

namespace {
// The common end of the NotifyChange methods. The message may be empty, since RadioClicked calls
// NotifyChange without looking at ONCHANGE.
void NotifyIfChanged(TFormControlObj* control, bool changed) {
  TSectionList* d = control->Document;
  if (changed && d->OnObjectChange) d->OnObjectChange(AsSender(d->Viewer), control, control->OnChangeMessage);
}
// Name and value are joined as they stand; nothing is escaped here.
std::string Pair(const std::string& name, const std::string& value) { return name + "=" + value; }
}  // namespace

// ---- hidden and image inputs ----

bool THiddenFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  if (index != 0) return false;
  pair = Pair(Name, Value);
  return true;
}

void THiddenFormControlObj::RestoreValue(int32_t, const std::string& value) { Value = value; }

TImageFormControlObj::TImageFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes)
    : TFormControlObj(document, pos, attributes) {
  // A button of one pixel, parked out of view, gives the image a window that can take the focus;
  // the picture itself is MyImage.
  auto* button = new TButton(nullptr);
  button->SetBounds(-4000, 0, 1, 1);
  SetUpControl(button);
  button->OnClick = TNotifyEvent::Bind<&TImageFormControlObj::ImageClick>(this);
}

// The style goes to the image and the base is not called, so the spacing and size fields of this
// object keep their defaults.
void TImageFormControlObj::ApplyProperties(TProperties* properties) {
  if (MyImage) MyImage->ApplyProperties(properties);
}

bool TImageFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  // XPos is negative until the image is clicked, so an image button that was not used to submit
  // adds nothing.
  if (XPos < 0 || index > 1) return false;
  const std::string prefix = Name.empty() ? "" : Name + ".";
  if (index == 0) {
    pair = prefix + "x=" + std::to_string(XPos);
  } else {
    pair = prefix + "y=" + std::to_string(YPos);
    // The click is used up once its second pair is read, so the indexes must be asked in order.
    // For the name "go" clicked at 12, 7 the answers are "go.x=12", "go.y=7", then false; the next
    // submit starts without coordinates.
    XPos = -1;
  }
  return true;
}

void TImageFormControlObj::ImageClick(TObject* sender) {
  // Taking the focus first lets the control being left report its change and blur before the form
  // is submitted.
  if (TheControl && TheControl->CanFocus()) TheControl->SetFocus();
  FormControlClick(sender);
  // The position comes from XTmp and YTmp, which this class does not set itself. At their initial
  // -1 the form is still submitted, but without coordinates.
  XPos = XTmp;
  YPos = YTmp;
  if (!Disabled) MyForm->Submit("");
}

// ---- edits and buttons ----

TEditFormControlObj::TEditFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                         const std::string& type, TProperties* properties)
    : TFormControlObj(document, pos, attributes) {
  auto* edit = new TEdit(nullptr);
  SetUpControl(edit);
  edit->SetWidth(120);
  // An element with a styled border gives up the window's own frame; PaintStatic goes by the same
  // setting when printing.
  if (properties && properties->GetBorderStyle() != bssNone) edit->SetBorderStyle(bsNone);
  StyleFont(edit, properties);
  // The window's height in its own font is the starting value, which ApplyProperties replaces when
  // the style gives a height.
  SpecHeight = edit->Height();
  if (properties) {
    std::unique_ptr<TMyFont> font(properties->GetFont());
    // Without properties the average width stays 0, and SizeControl's computed width is then the
    // constant part alone.
    AvgCharWidth = font->tmAveCharWidth;
  }
  edit->SetText(Value);
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    if (a->Symbol == MaxLengthSy && a->Value > 0) {
      edit->SetMaxLength(a->Value);
    } else if (a->Symbol == SizeSy) {
      int32_t size = 0;
      // A plain positive number is the size in characters, capped so that the width computed from
      // it stays in range.
      if (TryStrToInt(Trim(a->Text), size) && size > 0) {
        EditSize = std::min(size, MaxControlSize);
      } else {
        // Otherwise a size such as "30, 5" is read, which needs both a blank and a comma: the text
        // before the first of them is 30. A part that is no number gives 20. With only one of the
        // two separators, or one at the very start, EditSize stays 15.
        const size_t blank = a->Text.find(' '), comma = a->Text.find(',');
        const size_t first = std::min(blank, comma);
        if (blank != std::string::npos && comma != std::string::npos && first > 0)
          EditSize = std::clamp(StrToIntDef(Trim(a->Text.substr(0, first)), 20), 0, MaxControlSize);
      }
    }
  }
  // The comparison is exact, so the type has to come in lower case.
  if (type == "password") edit->SetPasswordChar('*');
  // Enter goes straight to the form, so the form must live as long as this window.
  edit->OnKeyPress = TKeyPressEvent::Bind<&ThtmlForm::EditKeyPress>(MyForm);
  edit->SetReadOnly(ReadOnly);
}

void TEditFormControlObj::ApplyProperties(TProperties* properties) {
  TFormControlObj::ApplyProperties(properties);
  // With no background colour in the style, clNone leaves the window its own colour.
  if (BkColor != clNone) TheControl->SetColor(static_cast<TColor>(BkColor));
}

void TEditFormControlObj::SizeControl(TCanvas*) {
  TEdit* edit = Edit();
  // A percentage cannot be resolved here, so the edit gets a narrow placeholder width out of view.
  if (PercentWidth) {
    edit->SetLeft(-4000);
    edit->SetWidth(10);
  } else {
    // An average width of 8 and the default size of 15 make 8 * 15 + 23 = 143. The product is
    // taken in 64 bits and capped before it is narrowed.
    const int64_t natural = static_cast<int64_t>(AvgCharWidth) * EditSize + 23;
    edit->SetWidth(SpecWidth >= 10 ? SpecWidth : static_cast<int32_t>(std::min<int64_t>(natural, 32000)));
  }
  // The height never falls below a text line or 10: a styled height of 12 with text 16 high gives
  // 16.
  edit->SetHeight(std::max(SpecHeight, std::max(10, TextHeightOf(Document, edit))));
}

void TEditFormControlObj::SaveValue() { SavedText = Edit()->Text(); }
void TEditFormControlObj::NotifyChange() { NotifyIfChanged(this, Edit()->Text() != SavedText); }
// Value still holds the VALUE attribute, as typing changes only the window's text.
void TEditFormControlObj::ResetValue() { Edit()->SetText(Value); }
void TEditFormControlObj::RestoreValue(int32_t, const std::string& value) { Edit()->SetText(value); }

bool TEditFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  if (index != 0) return false;
  pair = Pair(Name, Edit()->Text());
  return true;
}

void TEditFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  TEdit* edit = Edit();
  const int32_t w = edit->Width(), h = edit->Height();
  const uint32_t color = static_cast<uint32_t>(edit->Color());
  int32_t inset = 2;
  if (edit->BorderStyle() == bsSingle) {
    DrawFormControlFrame(canvas->Handle(), x, y, x + w, y + h, color, false,
                         Document->PrintMonochromeBlack && Monochrome(canvas), false);
    inset = 4;
  } else {
    FillRectColor(canvas, x, y, x + w, y + h, color);
  }
  canvas->SetFont(edit->Font());
  // A clear brush keeps the text from painting its own background over the one just drawn.
  canvas->Brush()->SetStyle(bsClear);
  // The text positions below are top left corners. The canvas is the caller's, so its former
  // alignment is put back at the end.
  const UINT oldAlign = SetTextAlign(canvas->Handle(), TA_LEFT | TA_TOP);
  const int32_t fontHeight = canvas->TextHeight("A");
  std::string text = edit->Text();
  // A password prints as one mask character for each unit of the text.
  if (edit->PasswordChar() != 0) text.assign(text.size(), edit->PasswordChar());
  // Centred in the height and clipped to the inset: with a height of 24 and text 16 high the text
  // starts 4 below y.
  canvas->TextRect(Rect(x + inset, y + inset, x + w - inset, y + h - inset), x + inset, y + (h - fontHeight) / 2, text);
  SetTextAlign(canvas->Handle(), oldAlign);
}

TButtonFormControlObj::TButtonFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                             const std::string& type, TProperties* properties)
    : TFormControlObj(document, pos, attributes) {
  auto* button = new TButton(nullptr);
  SetUpControl(button);
  StyleFont(button, properties);
  // A type other than submit, reset and file becomes a plain button.
  ButtonKind = type == "submit" ? 0 : type == "reset" ? 1 : type == "file" ? 3 : 2;
  if (ButtonKind == 3) {
    button->SetText("Browse...");
    // The file name is submitted by the edit this button fills, BrowseEdit, so the button carries
    // no name or value.
    Value.clear();
    Name.clear();
    ID.clear();
  } else {
    // The default caption is also the value that is submitted: a named submit button without VALUE
    // sends "name=Submit".
    if (Value.empty()) Value = ButtonKind == 0 ? "Submit" : ButtonKind == 1 ? "Reset" : "Button";
    button->SetText(Value);
  }
  button->OnClick = TNotifyEvent::Bind<&TButtonFormControlObj::ButtonClick>(this);
}

TButtonFormControlObj::~TButtonFormControlObj() = default;

void TButtonFormControlObj::SizeControl(TCanvas*) {
  const int32_t textHeight = TextHeightOf(Document, TheControl);
  // A height less than the text, including none given, becomes the text plus 8: text 16 high makes
  // a button of 24.
  TheControl->SetHeight(SpecHeight < textHeight ? textHeight + 8 : SpecHeight);
  TheControl->SetWidth(SpecWidth < 10 || PercentWidth ? TextWidthOf(Document, TheControl, TheControl->Text()) + 20
                                                      : SpecWidth);
}

void TButtonFormControlObj::ButtonClick(TObject* sender) {
  // The click is reported before the button acts, so the handler runs ahead of the submit or
  // reset.
  FormControlClick(sender);
  switch (ButtonKind) {
    case 0:
      // GetSubmitPair is not overridden for buttons, so a button's pair reaches the form only
      // here, and only for the one that was clicked.
      MyForm->Submit(Name.empty() ? "" : Pair(Name, Value));
      break;
    case 1:
      MyForm->ResetAll();
      break;
    case 3:
      if (Document->OnFileBrowse && BrowseEdit) {
        // The handler gets the edit's present text and may change it; whatever it leaves there
        // goes back into the edit.
        std::string text = BrowseEdit->Edit()->Text();
        Document->OnFileBrowse(AsSender(Document->Viewer), BrowseEdit, text);
        BrowseEdit->Edit()->SetText(text);
      }
      break;
    default:
      break;
  }
}

void TButtonFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  const int32_t w = TheControl->Width(), h = TheControl->Height();
  // On a monochrome device the frame and caption are drawn directly instead of through a picture
  // of the window.
  if (Document->PrintMonochromeBlack && Monochrome(canvas)) {
    DrawFormControlFrame(canvas->Handle(), x, y, x + w, y + h, 0xFFFFFF, false, true, true);
    canvas->SetFont(TheControl->Font());
    canvas->Brush()->SetStyle(bsClear);
    // With centred alignment the x given to TextOut is the middle of the text.
    const UINT oldAlign = SetTextAlign(canvas->Handle(), TA_CENTER | TA_TOP);
    canvas->TextOut(x + w / 2, y + (h - canvas->TextHeight("A")) / 2, TheControl->Text());
    SetTextAlign(canvas->Handle(), oldAlign);
    return;
  }
  try {
    // The picture is taken once and used again by later prints; a caption or size changed since
    // then is not taken up here.
    if (!PrintBitmapSnapshot) {
      PrintBitmapSnapshot = new TBitmap;
      // At least one pixel each way, so that a button without extent still gets a bitmap.
      PrintBitmapSnapshot->SetSize(std::max(1, w), std::max(1, h));
      TheControl->PaintTo(PrintBitmapSnapshot->Canvas()->Handle(), 0, 0);
    }
    PrintBitmap(canvas, x, y, w, h, PrintBitmapSnapshot->Handle());
  } catch (const Exception&) {
    // A button that cannot be pictured is left off the page.
  }
}

// ---- check boxes and radio buttons ----

void TFormCheckBox::Dispatch(TMessage& message) {
  // Windows asks this to learn which keys a control handles itself. With this answer the arrow
  // keys arrive as key messages, and so reach ArrowKeyDown, instead of moving the focus as in a
  // dialog.
  if (message.Msg == WM_GETDLGCODE) {
    message.Result = DLGC_WANTARROWS;
    return;
  }
  TCheckBox::Dispatch(message);
}

void TFormRadioButton::CreateWnd() {
  TRadioButton::CreateWnd();
  // The state lives in FChecked, not in the window, so a window made late or made again is given
  // it here.
  SendMessage(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TFormRadioButton::SetChecked(bool value) {
  // While Tab is held down nothing changes, so moving through the page with Tab does not alter the
  // choice. The test holds for calls from code as well.
  if (GetKeyState(VK_TAB) < 0 || value == FChecked) return;
  FChecked = value;
  // The checked button of a group is the one Tab stops at.
  SetTabStop(value);
  if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  // The click leads to RadioClick, which unchecks the rest of the group. FChecked is already set,
  // so a repeated call on the way returns at once. ClicksDisabled mutes it for changes made by
  // code.
  if (value && !ClicksDisabled) Click();
}

void TFormRadioButton::Dispatch(TMessage& message) {
  if (message.Msg == WM_GETDLGCODE) {
    message.Result = DLGC_WANTARROWS;
    return;
  }
  TRadioButton::Dispatch(message);
}

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                                 TProperties*)
    : TFormControlObj(document, pos, attributes) {
  auto* box = new TFormCheckBox(nullptr);
  SetUpControl(box);
  // SizeControl does nothing for a check box, so this fixed size is not computed anew from the
  // font.
  box->SetBounds(-4000, 0, 13, 13);
  if (Value.empty()) Value = "on";
  FormAlign = ABaseline;
  InitChecked = TextHas(attributes, CheckedSy);
  box->OnKeyDown = TKeyEvent::Bind<&ThtmlForm::ArrowKeyDown>(MyForm);
  box->OnClick = TNotifyEvent::Bind<&TFormControlObj::FormControlClick>(this);
  // Clicks are off while the initial state is set, so that building the page does not report one.
  box->ClicksDisabled = true;
  box->SetChecked(InitChecked);
  box->ClicksDisabled = false;
}

bool TCheckBoxFormControlObj::Checked() const {
  return TheControl && static_cast<TFormCheckBox*>(TheControl)->Checked();
}
void TCheckBoxFormControlObj::SaveValue() { SavedChecked = Checked(); }
void TCheckBoxFormControlObj::NotifyChange() { NotifyIfChanged(this, Checked() != SavedChecked); }
void TCheckBoxFormControlObj::ResetValue() { static_cast<TFormCheckBox*>(TheControl)->SetChecked(InitChecked); }
// An unchecked box leaves no pair behind, so its state cannot be restored from one: it is cleared
// first, and RestoreValue then checks it only if its own value turns up.
void TCheckBoxFormControlObj::ClearForRestore() { static_cast<TFormCheckBox*>(TheControl)->SetChecked(false); }

void TCheckBoxFormControlObj::RestoreValue(int32_t, const std::string& value) {
  if (SameText(value, Value)) static_cast<TFormCheckBox*>(TheControl)->SetChecked(true);
}

bool TCheckBoxFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  if (index != 0) return false;
  // An unchecked box answers with an empty pair, which the form leaves out.
  pair = Checked() ? Pair(Name, Value) : "";
  return true;
}

void TCheckBoxFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  const int32_t w = TheControl->Width(), h = TheControl->Height();
  const bool mono = Document->PrintMonochromeBlack && Monochrome(canvas);
  DrawFormControlFrame(canvas->Handle(), x, y, x + w, y + h, Disabled ? clBtnFace : 0xFFFFFF, Disabled, mono, false);
  if (!Checked()) return;
  TPen* pen = canvas->Pen();
  const TColor old = pen->Color();
  pen->SetColor(clBlack);
  // For a box 13 high the tick runs from (3, 6) down to (5, 8) and up to (9, 4), relative to its
  // corner.
  const TPoint tick[3] = {Point(x + 3, y + h / 2), Point(x + 5, y + h / 2 + 2), Point(x + 9, y + h / 2 - 2)};
  canvas->Polyline(tick);
  pen->SetColor(old);
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                                       TCellBasic* cell)
    : TFormControlObj(document, pos, attributes), RadioCell(cell) {
  auto* radio = new TFormRadioButton(nullptr);
  SetUpControl(radio);
  if (ScreenDpi() > 100)
    radio->SetBounds(-4000, 0, 16, 16);
  else
    radio->SetBounds(-4000, 0, 13, 14);
  FormAlign = ABaseline;
  radio->GroupName = Name;
  InitChecked = TextHas(attributes, CheckedSy);
  radio->OnKeyDown = TKeyEvent::Bind<&ThtmlForm::ArrowKeyDown>(MyForm);
  radio->OnClick = TNotifyEvent::Bind<&TRadioButtonFormControlObj::RadioClick>(this);
  // Set when the form already has a radio button of this name, which decides the Tab stop below.
  bool earlier = false;
  for (int32_t i = 0; i < MyForm->Members->Count(); ++i) {
    auto* other = dynamic_cast<TRadioButtonFormControlObj*>(MyForm->Member(i));
    if (!other || other == this || !SameText(other->Name, Name)) continue;
    earlier = true;
    // The last CHECKED of a group wins. The earlier buttons lose their initial state as well, so
    // that a reset does not check two of them.
    if (InitChecked) {
      other->SetChecked(false);
      other->InitChecked = false;
      if (other->TheControl) other->TheControl->SetTabStop(false);
    }
  }
  radio->ClicksDisabled = true;
  radio->SetChecked(InitChecked);
  radio->ClicksDisabled = false;
  // Comes after SetChecked, which sets the Tab stop itself. A group without a checked button is
  // entered at its first; once a later one is checked, the first has lost its stop in the loop
  // above and the checked one has it.
  radio->SetTabStop(InitChecked || !earlier);
}

bool TRadioButtonFormControlObj::Checked() const {
  return TheControl && static_cast<TFormRadioButton*>(TheControl)->Checked();
}

void TRadioButtonFormControlObj::SetChecked(bool value) {
  auto* radio = static_cast<TFormRadioButton*>(TheControl);
  // The former setting is put back instead of plain false, so a call made while clicks are already
  // off does not turn them on.
  const bool clicks = radio->ClicksDisabled;
  radio->ClicksDisabled = true;
  radio->SetChecked(value);
  radio->ClicksDisabled = clicks;
}

void TRadioButtonFormControlObj::RadioClick(TObject* sender) {
  // The group is settled before the click is reported, so the handler finds only the clicked
  // button checked.
  MyForm->RadioClicked(this);
  FormControlClick(sender);
}

void TRadioButtonFormControlObj::SaveValue() { SavedChecked = Checked(); }
void TRadioButtonFormControlObj::NotifyChange() { NotifyIfChanged(this, Checked() != SavedChecked); }
// No click is raised, so the group becomes consistent because ResetAll resets every member, not
// through RadioClicked.
void TRadioButtonFormControlObj::ResetValue() { SetChecked(InitChecked); }

void TRadioButtonFormControlObj::RestoreValue(int32_t, const std::string& value) {
  if (SameText(value, Value)) SetChecked(true);
}

bool TRadioButtonFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  if (index != 0) return false;
  pair = Checked() ? Pair(Name, Value) : "";
  return true;
}

void TRadioButtonFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  const bool mono = Document->PrintMonochromeBlack && Monochrome(canvas);
  TPen* pen = canvas->Pen();
  TBrush* brush = canvas->Brush();
  const int32_t oldWidth = pen->Width();
  const TPenStyle oldStyle = pen->Style();
  const TColor oldBrush = brush->Color();
  const TBrushStyle oldBrushStyle = brush->Style();
  brush->SetStyle(bsSolid);
  brush->SetColor(Disabled && !mono ? clBtnFace : clWhite);
  // The disc is filled without an outline; the two arcs then draw the rim.
  pen->SetStyle(psClear);
  canvas->Ellipse(x, y, x + 14, y + 14);
  pen->SetStyle(psSolid);
  pen->SetWidth(mono ? 1 : 2);
  pen->SetColor(mono ? clBlack : clBtnShadow);
  // GDI draws arcs counterclockwise by default: from top right to bottom left this is the upper
  // left half, darker on a colour device. The second arc closes the lower right half in a lighter
  // tone, which makes the button look sunken.
  canvas->Arc(x, y, x + 14, y + 14, x + 14, y, x, y + 14);
  pen->SetColor(mono ? clBlack : static_cast<TColor>(0xC0C0C0));
  canvas->Arc(x, y, x + 14, y + 14, x, y + 14, x + 14, y);
  if (Checked()) {
    brush->SetColor(clBlack);
    pen->SetColor(clBlack);
    pen->SetWidth(1);
    // A dot 4 wide, centred in the circle of 14.
    canvas->Ellipse(x + 5, y + 5, x + 9, y + 9);
  }
  pen->SetWidth(oldWidth);
  pen->SetStyle(oldStyle);
  brush->SetColor(oldBrush);
  brush->SetStyle(oldBrushStyle);
}

// ---- lists ----

TOptionObj::~TOptionObj() { delete Attributes; }

ThtOptionStringList::~ThtOptionStringList() {
  // Options in FFirst are members of the list and go with it; only those allocated apart are
  // deleted here.
  for (int32_t i = 0; i < Count(); ++i)
    if (!OwnsInPlace(Objects(i))) delete Objects(i);
}

TOptionObj* ThtOptionStringList::NewOption() {
  // The first four options come from FFirst and the fifth onwards from the heap. Slots are not
  // given back, and as the list holds pointers into itself, it must not be copied or moved.
  return FFirstUsed < static_cast<int32_t>(std::size(FFirst)) ? &FFirst[FFirstUsed++] : new TOptionObj;
}

bool ThtOptionStringList::OwnsInPlace(const TObject* object) const {
  return std::any_of(std::begin(FFirst), std::end(FFirst), [object](const TOptionObj& o) { return &o == object; });
}

std::string ThtOptionStringList::OptionValue(int32_t index) const {
  // An index out of range, such as the -1 of an empty selection, gives an empty value.
  return index >= 0 && index < Count() ? static_cast<TOptionObj*>(Objects(index))->Value : "";
}

bool ThtOptionStringList::OptionSelected(int32_t index) const {
  return index >= 0 && index < Count() && static_cast<TOptionObj*>(Objects(index))->Selected;
}

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes)
    : TFormControlObj(document, pos, attributes) {
  TAttribute* size = nullptr;
  // -1 means that no SIZE was given, and SizeControl then chooses the rows from the number of
  // options.
  if (attributes && attributes->Find(SizeSy, size)) ListSize = std::clamp(size->Value, -1, MaxControlRows);
}

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                               TProperties* properties)
    : TListBoxFormControlObj(document, pos, attributes) {
  auto* list = new TListBox(nullptr);
  // Its window's style is set before the window is made (by SetUpControl): set after, each
  // change would make the window anew.
  const bool multiple = TextHas(attributes, MultipleSy);
  // Only a list with MULTIPLE lets several options be chosen; the other methods ask MultiSelect to
  // decide how to read and set the selection.
  list->SetMultiSelect(multiple);
  list->SetExtendedSelect(multiple);
  if (properties && properties->GetBorderStyle() != bssNone) list->SetBorderStyle(bsNone);
  // The font too: its window is then made with it, not given the panel's and then this one.
  StyleFont(list, properties);
  SetUpControl(list);
  list->OnClick = TNotifyEvent::Bind<&TFormControlObj::FormControlClick>(this);
}

TListBoxFormControlObj::~TListBoxFormControlObj() = default;

void TListBoxFormControlObj::ApplyProperties(TProperties* properties) {
  TFormControlObj::ApplyProperties(properties);
  if (BkColor != clNone) TheControl->SetColor(static_cast<TColor>(BkColor));
}

void TListBoxFormControlObj::AddOption(const std::string& text, bool selected, TStringList* attributes,
                                       int32_t codePage) {
  // The text arrives as UTF-8 and is shown in the given code page; an option without text gets a
  // blank.
  std::string shown = text.empty() ? " " : WideToAnsi(codePage, AnsiToWide(CP_UTF8, text));
  TOptionObj* option = Options.NewOption();
  const std::string value = attributes ? attributes->Values("Value") : "";
  // An absent or empty VALUE is replaced by the shown text, already converted.
  option->Value = !value.empty() ? value : shown;
  option->Selected = selected;
  // The option owns the attributes from here on and deletes them with itself.
  option->Attributes = attributes;
  // The option joins Options only. The window gets its items in ResetValue, which must run after
  // the options were added for them to show.
  Options.AddObject(shown, option);
}

int32_t TListBoxFormControlObj::OptionsWidth() {
  // MeasuredOptions counts the options already measured: with 10 done and 5 added, only those 5
  // are measured. Without a window the width known so far is returned.
  if (!TheControl || MeasuredOptions >= Options.Count()) return ListWidth;
  TMeasuringCanvas canvas(Document, TheControl);
  for (; MeasuredOptions < Options.Count(); ++MeasuredOptions)
    ListWidth = std::max(ListWidth, canvas->TextWidth(Options.Strings(MeasuredOptions)));
  return ListWidth;
}

void TListBoxFormControlObj::SizeControl(TCanvas*) {
  TListBox* list = ListBox();
  // Chosen once, at the first sizing: no options give 1 row, 5 give 5, and 20 give 8. Options
  // added later do not change it.
  if (ListSize < 0) ListSize = std::clamp(Options.Count(), 1, 8);
  const int64_t rows = static_cast<int64_t>(TextHeightOf(Document, list)) * std::max(ListSize, 1);
  const int32_t height = SpecHeight >= 10 ? SpecHeight : static_cast<int32_t>(std::min<int64_t>(rows, 32000));
  // One move for the size: each costs the window manager a round of messages.
  const int32_t frame = list->Height() - list->ClientRect().bottom;
  // Room for the scroll bar, the widest option and a margin of 10. A percentage gets a placeholder
  // width, and the bounds below then move the list out of view.
  const int32_t width = PercentWidth      ? 10
                        : SpecWidth >= 10 ? SpecWidth
                                          : GetSystemMetrics(SM_CXVSCROLL) + OptionsWidth() + 10;
  // The frame is added to the rows' height: 5 rows of 16 with a frame of 4 make 84.
  list->SetBounds(PercentWidth ? -4000 : list->Left(), list->Top(), width, height + frame);
}

void TListBoxFormControlObj::ResetValue() {
  TListBox* list = ListBox();
  // The window's items are built anew from Options in the same order, so an index means the same
  // option in both; GetSubmitPair and RestoreValue rely on that.
  list->Items()->Clear();
  bool any = false;
  for (int32_t i = 0; i < Options.Count(); ++i) {
    list->Items()->Add(Options.Strings(i));
    if (Options.OptionSelected(i)) {
      any = true;
      if (list->MultiSelect())
        list->SetSelected(i, true);
      else
        list->SetItemIndex(i);
    }
  }
  // With no option marked as selected, the first becomes the current one.
  if (!any && list->Count() > 0) list->SetItemIndex(0);
  // Selecting may have scrolled the list, so it is set back to its start.
  if (list->Count() > 0) list->SetTopIndex(0);
}

bool TListBoxFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  TListBox* list = ListBox();
  // Each item has its own index, so a multiple selection yields several pairs; items not chosen
  // answer with an empty one.
  if (index >= list->Count()) return false;
  const bool selected = list->MultiSelect() ? list->Selected(index) : list->ItemIndex() == index;
  pair = selected ? Pair(Name, Options.OptionValue(index)) : "";
  return true;
}

void TListBoxFormControlObj::SaveValue() {
  TListBox* list = ListBox();
  SavedCount = list->Count();
  // States are kept for the first 51 options. NotifyChange must use the same bound, as it indexes
  // this vector. Before the first save SavedCount is 0, so the vector is not read while empty.
  SavedSelection.assign(51, false);
  for (int32_t i = 0; i < std::min(SavedCount, 51); ++i) SavedSelection[static_cast<size_t>(i)] = list->Selected(i);
}

void TListBoxFormControlObj::NotifyChange() {
  TListBox* list = ListBox();
  bool changed = list->Count() != SavedCount;
  for (int32_t i = 0; !changed && i < std::min(SavedCount, 51); ++i)
    changed = list->Selected(i) != SavedSelection[static_cast<size_t>(i)];
  NotifyIfChanged(this, changed);
}

void TListBoxFormControlObj::RestoreValue(int32_t occurrence, const std::string& value) {
  TListBox* list = ListBox();
  // Values of one name come back one at a time. The first call clears the selection and the later
  // ones add to it, so "a" and then "c" leave both chosen in a multiple list. In a single one the
  // first item stands when nothing matches.
  if (occurrence == 0) {
    for (int32_t i = 0; i < list->Count() && list->MultiSelect(); ++i) list->SetSelected(i, false);
    if (list->Count() > 0) list->SetItemIndex(0);
  }
  for (int32_t i = 0; i < Options.Count() && i < list->Count(); ++i)
    if (SameText(Options.OptionValue(i), value)) {
      if (list->MultiSelect())
        list->SetSelected(i, true);
      else
        list->SetItemIndex(i);
    }
  if (list->Count() > 0) list->SetTopIndex(0);
}

void TListBoxFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  TListBox* list = ListBox();
  const int32_t w = list->Width(), h = list->Height();
  const uint32_t color = static_cast<uint32_t>(list->Color());
  int32_t inset = 2;
  if (list->BorderStyle() == bsSingle) {
    DrawFormControlFrame(canvas->Handle(), x, y, x + w, y + h, color, false,
                         Document->PrintMonochromeBlack && Monochrome(canvas), false);
    inset = 4;
  } else {
    FillRectColor(canvas, x, y, x + w, y + h, color);
  }
  canvas->SetFont(list->Font());
  canvas->Brush()->SetStyle(bsClear);
  const UINT oldAlign = SetTextAlign(canvas->Handle(), TA_LEFT | TA_TOP);
  const int32_t lineHeight = canvas->TextHeight("A");
  const TRect area = Rect(x + inset, y + inset, x + w - inset, y + h - inset);
  // Prints what the window shows: from the scrolled position, ListSize rows at most. With 4 rows
  // scrolled to item 10, items 10 to 13 are drawn.
  const int32_t top = list->Count() > 0 ? list->TopIndex() : 0;
  for (int32_t i = top; i < list->Count() && i - top < std::max(ListSize, 1); ++i)
    canvas->TextRect(area, x + inset, y + inset + (i - top) * lineHeight, list->Items()->Strings(i));
  SetTextAlign(canvas->Handle(), oldAlign);
}

TComboFormControlObj::TComboFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                           TProperties* properties)
    : TListBoxFormControlObj(document, pos, attributes) {
  // The constructor without a list box was used, so TheControl is a TComboBox and ListBox() must
  // not be called on this object. Every inherited method that calls it is overridden here;
  // AddOption and OptionsWidth work on either window.
  auto* combo = new TComboBox(nullptr);
  // Before its window is made, which the style would otherwise make again.
  combo->SetStyle(csDropDownList);
  StyleFont(combo, properties);
  SetUpControl(combo);
  // A newly chosen item is reported as a click.
  combo->OnChange = TNotifyEvent::Bind<&TFormControlObj::FormControlClick>(this);
}

void TComboFormControlObj::ApplyProperties(TProperties* properties) {
  TFormControlObj::ApplyProperties(properties);
  if (BkColor != clNone) TheControl->SetColor(static_cast<TColor>(BkColor));
}

void TComboFormControlObj::SizeControl(TCanvas*) {
  TComboBox* combo = ComboBox();
  if (SpecHeight > 9) combo->SetHeight(SpecHeight);
  if (PercentWidth) {
    combo->SetLeft(-4000);
    combo->SetWidth(10);
  } else if (SpecWidth < 10) {
    // The computed width is that of the client area, so the frame comes on top of it, while a
    // styled width is the whole window's.
    combo->SetClientSize(GetSystemMetrics(SM_CXVSCROLL) + OptionsWidth() + 10, combo->ClientRect().bottom);
  } else {
    combo->SetWidth(SpecWidth);
  }
}

void TComboFormControlObj::ResetValue() {
  TComboBox* combo = ComboBox();
  combo->Items()->Clear();
  int32_t selected = -1;
  for (int32_t i = 0; i < Options.Count(); ++i) {
    combo->Items()->Add(Options.Strings(i));
    // A combo box holds one choice, so the last option marked as selected wins. With none marked
    // the first is taken, and an empty box gets -1.
    if (Options.OptionSelected(i)) selected = i;
  }
  combo->SetItemIndex(selected >= 0 ? selected : (combo->Count() > 0 ? 0 : -1));
}

bool TComboFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  if (index != 0) return false;
  const int32_t selected = ComboBox()->ItemIndex();
  // An index of -1 means nothing is chosen, and the empty pair is left out of the submit.
  pair = selected >= 0 ? Pair(Name, Options.OptionValue(selected)) : "";
  return true;
}

void TComboFormControlObj::SaveValue() { SavedIndex = ComboBox()->ItemIndex(); }
void TComboFormControlObj::NotifyChange() { NotifyIfChanged(this, ComboBox()->ItemIndex() != SavedIndex); }

void TComboFormControlObj::RestoreValue(int32_t, const std::string& value) {
  for (int32_t i = 0; i < Options.Count(); ++i)
    if (SameText(Options.OptionValue(i), value)) ComboBox()->SetItemIndex(i);
}

void TComboFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  TComboBox* combo = ComboBox();
  const int32_t w = combo->Width(), h = combo->Height();
  DrawFormControlFrame(canvas->Handle(), x, y, x + w, y + h, static_cast<uint32_t>(combo->Color()), false,
                       Document->PrintMonochromeBlack && Monochrome(canvas), false);
  const int32_t selected = combo->ItemIndex();
  if (selected < 0) return;
  canvas->SetFont(combo->Font());
  canvas->Brush()->SetStyle(bsClear);
  const UINT oldAlign = SetTextAlign(canvas->Handle(), TA_LEFT | TA_TOP);
  // The text is clipped to the frame's inside. Only the chosen item is drawn, not a drop-down
  // arrow.
  canvas->TextRect(Rect(x + 4, y + 4, x + w - 8, y + h - 3), x + 4, y + 4, combo->Items()->Strings(selected));
  SetTextAlign(canvas->Handle(), oldAlign);
}

// ---- text areas ----

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes,
                                                 TProperties* properties)
    : TFormControlObj(document, pos, attributes) {
  auto* memo = new TMemo(nullptr);
  StyleFont(memo, properties);
  if (properties && properties->GetBorderStyle() != bssNone) memo->SetBorderStyle(bsNone);
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    if (a->Symbol == ColsSy)
      Cols = std::clamp(a->Value, 1, MaxControlCols);
    else if (a->Symbol == RowsSy)
      Rows = std::clamp(a->Value, 1, MaxControlRows);
    else if (a->Symbol == WrapSy) {
      // 0 is no wrapping, 2 wraps and submits the displayed line breaks, and any other word leaves
      // the default 1, which wraps only on the screen.
      const std::string wrap = LowerCase(a->Text);
      if (wrap == "off")
        Wrap = 0;
      else if (wrap == "hard")
        Wrap = 2;
    }
  }
  // Lines that do not wrap can run out of the window, so they get a horizontal scroll bar too.
  memo->SetScrollBars(Wrap == 0 ? ssBoth : ssVertical);
  memo->SetWordWrap(Wrap != 0);
  memo->SetReadOnly(ReadOnly);
  // Its window is made last, as it is to be: scroll bars or a border given after would make it
  // again.
  SetUpControl(memo);
}

void TTextAreaFormControlObj::ApplyProperties(TProperties* properties) {
  TFormControlObj::ApplyProperties(properties);
  if (BkColor != clNone) TheControl->SetColor(static_cast<TColor>(BkColor));
}

// The text is gathered in InitText as it comes; the window shows it after ResetValue.
void TTextAreaFormControlObj::AppendText(const std::string& text) { InitText += text; }

void TTextAreaFormControlObj::SizeControl(TCanvas*) {
  TMemo* memo = Memo();
  const int64_t textHeight = TextHeightOf(Document, memo);
  if (SpecHeight >= 10)
    memo->SetHeight(SpecHeight);
  else
    memo->SetClientSize(memo->ClientRect().right,
                        static_cast<int32_t>(std::min<int64_t>(textHeight * Rows + 5, 32000)));
  if (PercentWidth) {
    memo->SetLeft(-4000);
    memo->SetWidth(50);
  } else if (SpecWidth < 10) {
    // The width of "s" stands for a column: at 7 pixels, 30 columns make 7 * 30 + 5 = 215.
    const int64_t width = static_cast<int64_t>(TextWidthOf(Document, memo, "s")) * Cols + 5;
    memo->SetClientSize(static_cast<int32_t>(std::min<int64_t>(width, 32000)), memo->ClientRect().bottom);
  } else {
    memo->SetWidth(SpecWidth);
  }
}

void TTextAreaFormControlObj::ResetValue() {
  Memo()->SetText(InitText);
  // The caret goes to the start, so that a long text is shown from its beginning.
  Memo()->SetSelStart(0);
}

void TTextAreaFormControlObj::SaveValue() { SavedText = Memo()->Text(); }
void TTextAreaFormControlObj::NotifyChange() { NotifyIfChanged(this, Memo()->Text() != SavedText); }
void TTextAreaFormControlObj::RestoreValue(int32_t, const std::string& value) { Memo()->SetText(value); }

bool TTextAreaFormControlObj::GetSubmitPair(int32_t index, std::string& pair) {
  if (index != 0) return false;
  TMemo* memo = Memo();
  if (Wrap != 2) {
    pair = Pair(Name, memo->Text());
    return true;
  }
  // As the lines are shown: each displayed line ends with CR LF but the last.
  std::string text;
  HWND window = memo->Handle();
  const int32_t count = static_cast<int32_t>(SendMessage(window, EM_GETLINECOUNT, 0, 0));
  for (int32_t i = 0; i < count; ++i) {
    std::string line(4096, '\0');
    const WORD size = 4096;
    // EM_GETLINE expects the buffer's size in its first two bytes. It writes no terminating zero,
    // so the line is cut to the length it returns; 4096 characters of a line are taken at most.
    std::memcpy(line.data(), &size, sizeof size);
    line.resize(static_cast<size_t>(
        SendMessage(window, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()))));
    if (i > 0) text += "\r\n";
    text += line;
  }
  pair = Pair(Name, text);
  return true;
}

void TTextAreaFormControlObj::PaintStatic(TCanvas* canvas, int32_t x, int32_t y) {
  TMemo* memo = Memo();
  const int32_t w = memo->Width(), h = memo->Height();
  const uint32_t color = static_cast<uint32_t>(memo->Color());
  int32_t inset = 2;
  if (memo->BorderStyle() == bsSingle) {
    DrawFormControlFrame(canvas->Handle(), x, y, x + w, y + h, color, false,
                         Document->PrintMonochromeBlack && Monochrome(canvas), false);
    inset = 4;
  } else {
    FillRectColor(canvas, x, y, x + w, y + h, color);
  }
  canvas->SetFont(memo->Font());
  canvas->Brush()->SetStyle(bsClear);
  const UINT oldAlign = SetTextAlign(canvas->Handle(), TA_LEFT | TA_TOP);
  const int32_t lineHeight = canvas->TextHeight("A");
  const TRect area = Rect(x + inset, y + inset, x + w - inset, y + h - inset);
  TStrings* lines = memo->Lines();
  // Prints from the first line whatever the scrolled position, and at most Rows lines.
  for (int32_t i = 0; i < lines->Count() && i < Rows; ++i)
    canvas->TextRect(area, x + inset, y + inset + i * lineHeight, lines->Strings(i));
  SetTextAlign(canvas->Handle(), oldAlign);
}

// ---- the section's controls ----

int32_t TFormControlList::FirstFrom(int32_t pos) const {
  // The search needs the controls in ascending order of Pos. FHint hands the last answer to the
  // next search, and for that it changes in a const method.
  return FirstAtOrAfter(
      *this, pos, [](void* item) { return static_cast<TFormControlObj*>(item)->Pos; }, FHint);
}

TFormControlObj* TFormControlList::FindAt(int32_t pos) const {
  const int32_t i = FirstFrom(pos);
  // The search gives the next control at or after pos, so a control standing further on has to be
  // ruled out.
  return i < Count() && Control(i)->Pos == pos ? Control(i) : nullptr;
}

int32_t TFormControlList::HeightAt(int32_t pos, uint8_t& align) const {
  TFormControlObj* control = FindAt(pos);
  // -1 says there is no control at pos, and align is then left unwritten; WidthAt treats its two
  // spaces the same way.
  if (!control) return -1;
  align = control->FormAlign;
  return control->Height();
}

int32_t TFormControlList::WidthAt(int32_t pos, int32_t& hSpaceLeft, int32_t& hSpaceRight) const {
  TFormControlObj* control = FindAt(pos);
  if (!control) return -1;
  hSpaceLeft = control->HSpaceLeft;
  hSpaceRight = control->HSpaceRight;
  return control->Width();
}

int32_t TFormControlList::DistanceToNext(int32_t pos) const {
  const int32_t i = FirstFrom(pos);
  // From position 10 a control at 14 is 4 away and one at 10 itself is 0 away. With no control
  // ahead the answer is 9999, which also caps real distances.
  return i < Count() ? std::min(9999, Control(i)->Pos - pos) : 9999;
}

void TFormControlList::ShiftAfterDelete(std::span<const int32_t> indexes) {
  // Every position is moved by the same rule, so the list keeps the order FirstFrom needs. With
  // the units at 2 and 5 removed, a control at 7 moves to 5.
  for (int32_t i = 0; i < Count(); ++i) Control(i)->Pos = ShiftedPast(indexes, Control(i)->Pos);
}

// ---- contract: forms ----

ThtmlForm* CreateHtmlForm(TSectionList* document, TAttributeList* attributes) {
  // The form enters itself in the document's Forms while it is built.
  return new ThtmlForm(document, attributes);
}
void ApplyProperties(TFormControlObj* control, TProperties* properties) { control->ApplyProperties(properties); }
void ResetValue(TFormControlObj* control) { control->ResetValue(); }
void AddOption(TFormControlObj* listControl, const std::string& text, bool selected, TStringList* attributes,
               int32_t codePage) {
  // Combo boxes pass this test too, as they derive from the list box. The attributes are handed
  // over in either case: an option takes them, or they are deleted here.
  if (auto* list = dynamic_cast<TListBoxFormControlObj*>(listControl))
    list->AddOption(text, selected, attributes, codePage);
  else
    delete attributes;
}
void AppendText(TFormControlObj* textArea, const std::string& text) {
  // For a control that is not a text area the text is ignored.
  if (auto* area = dynamic_cast<TTextAreaFormControlObj*>(textArea)) area->AppendText(text);
}
