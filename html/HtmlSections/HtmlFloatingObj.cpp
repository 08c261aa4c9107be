// Pictures and panels in the text flow: their attributes and style, fetching through the
// document once, their size (given, natural, or a percentage, keeping the aspect ratio), the
// placeholder box with its ALT text, drawing in the line or as a float, the ACTIVE hover states,
// hit tests, float records, and the application's panels with their printed look.
#include "html/HtmlSections/HtmlFloatingObj.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlSections/HtmlSteps.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlStyles/HtmlBorders.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Takes off any run of line ends at the end only; breaks inside the text stay.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// value x numerator / denominator, 0 where the denominator is 0 (an empty picture).
int32_t Scaled(int32_t value, int32_t numerator, int32_t denominator) {
  // MulDiv forms the product in 64 bits and rounds to the nearest, so large sizes do not overflow
  // on the way: 198 x 50 / 100 is 99. With a denominator of 0 it would give -1, which elsewhere
  // stands for a size not given.
  return denominator == 0 ? 0 : MulDiv(value, numerator, denominator);
}

// WIDTH or HEIGHT of a picture: pixels, or a percentage of 0 to 100.
void ReadSize(const TAttribute& a, int32_t& size, bool& percent) {
  // "50%" gives size 50 with percent set, and "50" gives 50 pixels. A percentage outside 0 to 100
  // leaves both outputs as they were, so the attribute counts as not given.
  if (a.Text.find('%') == std::string::npos) {
    size = CapExtent(a.Value);
  } else if (a.Value >= 0 && a.Value <= 100) {
    size = a.Value;
    percent = true;
  }
}

// The canvas keeps this font afterwards: nothing here puts the old one back, so later drawing has
// to set its own.
void SetArial8(TCanvas* canvas) {
  TFont* font = canvas->Font();
  font->SetName("Arial");
  font->SetSize(8);
  font->SetStyle(TFontStyles{});
}

}  // namespace

// The TIDObject base starts afresh instead of being copied. ImageKnown and the given sizes with
// their percent flags are not in this list: the copy constructors of TImageObj and TPanelObj
// assign them in their bodies, so a new field of that kind has to be added there.
TFloatingObj::TFloatingObj(const TFloatingObj& source)
    : TIDObject(),
      Pos(source.Pos),
      ImageHeight(source.ImageHeight),
      ImageWidth(source.ImageWidth),
      ObjAlign(source.ObjAlign),
      Indent(source.Indent),
      HSpaceLeft(source.HSpaceLeft),
      HSpaceRight(source.HSpaceRight),
      VSpaceTop(source.VSpaceTop),
      VSpaceBottom(source.VSpaceBottom),
      ImageTitle(source.ImageTitle),
      Alt(source.Alt),
      AltW(source.AltW),
      NoBorder(source.NoBorder),
      BorderSize(source.BorderSize) {}

namespace {
// Letter case does not matter, and an unknown word keeps the present alignment.
uint8_t AlignOf(const std::string& text, uint8_t current) {
  const std::string align = UpperCase(text);
  if (align == "TOP") return ATop;
  if (align == "MIDDLE" || align == "ABSMIDDLE") return AMiddle;
  if (align == "LEFT") return ALeft;
  if (align == "RIGHT") return ARight;
  return current;
}
}  // namespace

// Takes the attributes that pictures and panels have in common and returns false for others.
// HSPACE goes to the caller's variable instead of a field, because its default depends on the
// alignment, which may come later in the tag; SetSpacing settles it.
bool TFloatingObj::ReadSharedAttribute(const TAttribute& a, int32_t& hSpace) {
  switch (a.Symbol) {
    case AltSy:
      Alt = WithoutLineEnd(a.Text);
      // ALT serves as the title as well. For a picture, whichever of ALT and TITLE comes later in
      // the tag decides ImageTitle.
      ImageTitle = Alt;
      AltW = AnsiToWide(a.CodePage, Alt);
      return true;
    case AlignSy:
      ObjAlign = AlignOf(a.Text, ObjAlign);
      return true;
    case HSpaceSy:
      // The sign is dropped and the amount capped: -60 becomes 40.
      hSpace = std::min(40, std::abs(a.Value));
      return true;
    case VSpaceSy:
      VSpaceTop = std::min(40, std::abs(a.Value));
      return true;
    default:
      return false;
  }
}

// To be called when all attributes are read, since Floats() depends on the final alignment. A
// negative hSpace means that none was given: a float then gets 3 pixels on each side, anything
// else 0. The top spacing is mirrored to the bottom.
void TFloatingObj::SetSpacing(int32_t hSpace) {
  HSpaceLeft = HSpaceRight = hSpace >= 0 ? hSpace : Floats() ? 3 : 0;
  VSpaceBottom = VSpaceTop;
}

// ---- images ----

TImageObj::TImageObj(TSectionList* document, int32_t pos, TAttributeList* attributes) : Document(document) {
  Pos = pos;
  // Stays -1 unless HSPACE is read, which is how SetSpacing tells a missing value from HSPACE=0.
  int32_t hSpace = -1;
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case NameSy:
        document->IDNameList->AddObject(a->Text, this);
        break;
      case SrcSy:
        Source = Trim(a->Text);
        break;
      case BorderSy:
        // An explicit BORDER=0 is remembered apart from the size, as Layout would otherwise give a
        // picture inside a link a border of 1.
        NoBorder = a->Value == 0;
        BorderSize = std::clamp(a->Value, 0, 10);
        break;
      case WidthSy:
        ReadSize(*a, SpecWidth, PercentWidth);
        break;
      case HeightSy:
        ReadSize(*a, SpecHeight, PercentHeight);
        break;
      case TranspSy:
        Transparent = 1;
        break;
      case IsMapSy:
        IsMap = true;
        break;
      case UseMapSy: {
        UseMap = true;
        // Kept in upper case and without the leading '#', so "#nav" becomes "NAV". ImageAt
        // compares it with the map's name exactly.
        MapName = UpperCase(Trim(a->Text));
        if (!MapName.empty() && MapName[0] == '#') MapName.erase(0, 1);
        break;
      }
      case ActiveSy:
        Active = true;
        break;
      case TitleSy:
        ImageTitle = a->Text;
        break;
      case IDSy:
        if (!a->Text.empty()) document->IDNameList->AddObject(a->Text, this);
        break;
      default:
        ReadSharedAttribute(*a, hSpace);
        break;
    }
  }
  SetSpacing(hSpace);
}

// A picture known by its source alone, without a tag. NoBorder keeps Layout from adding a link
// border.
TImageObj::TImageObj(TSectionList* document, const std::string& source) : Source(source), Document(document) {
  NoBorder = true;
}

// The copy points at the source's picture and mask without owning them, so the source has to
// outlive it. With Image already set, Layout fetches nothing again. OrigImage is not taken over,
// so the destructor of a copy gives back no cache use that it never took.
TImageObj::TImageObj(TSectionList* document, const TImageObj& source)
    : TFloatingObj(source),
      ObjHeight(source.ObjHeight),
      ObjWidth(source.ObjWidth),
      Source(source.Source),
      Image(source.Image),
      Mask(source.Mask),
      Document(document),
      Transparent(source.Transparent),
      IsMap(source.IsMap),
      IsBackground(source.IsBackground) {
  ImageKnown = source.ImageKnown;
  SpecHeight = source.SpecHeight;
  SpecWidth = source.SpecWidth;
  PercentWidth = source.PercentWidth;
  PercentHeight = source.PercentHeight;
}

// A print copy's pictures belong to the document it was made from, so it gives nothing back to the
// cache and leaves the animation list alone.
TImageObj::~TImageObj() {
  if (!Document->IsPrintCopy) {
    // Only a picture that came from the cache is counted down, not one this object owns. The key
    // is made from Source, trimmed and in upper case, so Source must still name the picture that
    // was fetched.
    if (!Source.empty() && OrigImage && !FOwnedImage && Document->ImageCache)
      Document->ImageCache->DecUsage(UpperCase(Trim(Source)));
    if (FOwnsGifCopy) delete OrigImage;
    // FOwnedImage is released only after this body, so the animation list has let go of an owned
    // picture before it is destroyed.
    if (Image && Document->AnimatedImages) Document->AnimatedImages->Remove(Image);
  }
  // The document keeps a bare pointer to the hovered picture, which would otherwise be left
  // dangling.
  if (Document->HoverImage == this) Document->HoverImage = nullptr;
  delete DrawBitmap;
}

void TImageObj::ApplyProperties(TProperties* properties) {
  // The em and ex sizes used for the box below have to be settled first.
  EnsureFontSizes(properties);
  ElementAlign align = ANone;
  auto applyAlign = [&] {
    if (properties->GetVertAlign(align) && align >= ATop && align <= ABottom) ObjAlign = align;
    if (properties->GetFloat(align) && align != ANone) {
      ObjAlign = align;
      // A float from the style gets the same 3 pixels that SetSpacing gives to one from ALIGN,
      // unless there is spacing on the right already.
      if (HSpaceRight == 0) HSpaceLeft = HSpaceRight = 3;
    }
  };
  applyAlign();
  // A title from the tag, or its ALT text, goes before the style's.
  if (ImageTitle.empty()) ImageTitle = properties->Title;
  const TBoxValues box = properties->GetBoxValues();
  TBoxPixels px;
  // Percentages are worked out against a base of 200 here, because the real width is known only in
  // Layout. The size lambda below turns those for width and height back into percentages.
  InlineBoxToPixels(box, 200, properties->EmSize, properties->ExSize, px);
  auto given = [](int32_t v) { return v != NotGiven; };
  if (given(px.Values[Prop::MarginLeft])) HSpaceLeft = px.Values[Prop::MarginLeft];
  if (given(px.Values[Prop::MarginRight])) HSpaceRight = px.Values[Prop::MarginRight];
  if (given(px.Values[Prop::MarginTop])) VSpaceTop = px.Values[Prop::MarginTop];
  if (given(px.Values[Prop::MarginBottom])) VSpaceBottom = px.Values[Prop::MarginBottom];
  // A border from the style takes its room from the spacing around the picture: a left margin of 5
  // and a border of 2 make HSpaceLeft 7. The picture's own border is switched off at the end, so
  // that the two do not add up.
  const bool border = properties->GetBorderStyle() != bssNone;
  if (border) {
    HSpaceLeft += px.Values[Prop::BorderLeftWidth];
    HSpaceRight += px.Values[Prop::BorderRightWidth];
    VSpaceTop += px.Values[Prop::BorderTopWidth];
    VSpaceBottom += px.Values[Prop::BorderBottomWidth];
  }
  auto size = [&](int32_t index, int32_t& given, bool& percent) {
    const TPropValue v = box.Values.Get(index);
    if (!IsGiven(v) || px.Values[index] == NotGiven) return;
    if (px.Values[index] == AutoLength) {
      // -1 is the mark for a size not given: Layout then takes it from the picture or its
      // proportions.
      given = -1;
    } else if (IsText(v) && TextOf(v).find('%') != std::string::npos) {
      percent = true;
      // Undoes the base of 200: "50%" came out as 100 pixels, and 100 x 100 / 200 is 50 again.
      given = px.Values[index] * 100 / 200;
    } else {
      given = px.Values[index];
      percent = false;
    }
  };
  size(Prop::Width, SpecWidth, PercentWidth);
  size(Prop::Height, SpecHeight, PercentHeight);
  applyAlign();
  if (border) {
    // NoBorder is needed besides the zero size, as Layout would raise the border to 1 inside a
    // link.
    NoBorder = true;
    BorderSize = 0;
  }
}

// Gives the top of the box, border included, in document coordinates. Floats and ATop hang from
// the top of the line, and the default stands on the baseline: baseline 100, height 40 and
// VSpaceBottom 3 give 57.
int32_t TImageObj::BoxTop(int32_t lineTopY, int32_t baselineY, TFontObj* font) const {
  switch (ObjAlign) {
    case ATop:
    case ALeft:
    case ARight:
      return lineTopY + VSpaceTop;
    case AMiddle: {
      const int32_t descent = font ? font->Descent : 0, charHeight = font ? font->CharHeight : 0;
      // Puts the middle of the picture at the middle of the text. With baseline 100, descent 4,
      // character height 16, picture height 40 and no spacing, the top is 100 + 4 - 8 - 20 = 76.
      // The picture then covers 76 to 116 and the text 88 to 104, both centred on 96. Without a
      // font both text measures count as 0.
      return baselineY + descent - charHeight / 2 - (ImageHeight + VSpaceBottom - VSpaceTop) / 2;
    }
    default:
      return baselineY - ImageHeight - VSpaceBottom;
  }
}

// The two placeholder bitmaps are shared by all pictures and recognised by their address, so they
// must never be put in Image as copies.
bool TImageObj::IsPlaceholder() const { return Image == MissingImageBitmap || Image == PendingImageBitmap; }

// First finds a picture, then the content size (ObjWidth, ObjHeight), then the box in the line
// (ImageWidth, ImageHeight), which adds the border. The fetch happens only while Image is null; as
// a placeholder fills it too, later layouts do not ask again.
void TImageObj::Layout(TSectionList* document, TCanvas* canvas, TFontObj* font, int32_t availableWidth,
                       int32_t availableHeight) {
  if (document->ShowImages && !Image && !Source.empty()) {
    // The source is expanded only where no request handler is set; a handler gets the name as the
    // page wrote it.
    if (!document->OnBitmapRequest && !document->OnImageRequest && document->Viewer)
      Source = ExpandLinkName(document->Viewer, Source);
    // A source that is already awaited is not requested a second time. This picture just joins the
    // waiting list below.
    if (document->PendingImages->IndexOf(UpperCase(Source)) < 0) {
      ImageTransparency transparency = static_cast<ImageTransparency>(Transparent);
      TBitmap* mask = nullptr;
      bool fromCache = false, postponed = false, owned = false;
      TObject* picture = document->FetchImage(Source, transparency, mask, fromCache, postponed, owned);
      Postponed = postponed;
      Transparent = transparency;
      // From here on these members free the picture and its mask, and the destructor leaves the
      // cache's count alone.
      if (owned) {
        FOwnedImage.reset(picture);
        FOwnedMask.reset(mask);
      }
      if (auto* gif = dynamic_cast<TGIFImage*>(picture)) {
        // A GIF carries its own current frame and animation state. One from the cache is shared,
        // so this picture gets a copy that it can run and stop by itself.
        if (fromCache) {
          gif = TGIFImage::CreateCopy(*gif);
          FOwnsGifCopy = true;
        }
        Image = OrigImage = gif;
        // An ACTIVE GIF stands still until SetHoverState wakes it. Others join the document's
        // animation list at once, except on paper.
        if (Active)
          gif->SetAnimate(false);
        else if (!document->IsPrintCopy)
          document->AnimatedImages->Add(gif);
      } else if (picture) {
        Image = OrigImage = picture;
        Mask = mask;
      }
    } else {
      Postponed = true;
    }
    if (!Image) {
      if (Postponed) {
        Image = PendingImageBitmap;
        // Registered together with this object, so that the document can find the picture again
        // when the source arrives.
        document->PendingImages->AddObject(Source, this);
      } else {
        Image = MissingImageBitmap;
        Mask = MissingImageMask;
        Transparent = 1;
      }
    }
  }
  // With pictures switched off, the pending bitmap stands in for measuring, even if the real
  // picture is loaded.
  TObject* measured = document->ShowImages && Image ? Image : PendingImageBitmap;
  int32_t h0 = 0, w0 = 0;
  if (measured) {
    try {
      h0 = ::ImageHeight(measured);
      w0 = ::ImageWidth(measured);
    } catch (const Exception&) {
      // A picture that cannot be measured counts as empty. Scaled then yields 0 instead of
      // dividing by zero.
      h0 = w0 = 0;
    }
  }
  const bool placeholder = measured == MissingImageBitmap || measured == PendingImageBitmap;
  const int32_t border2 = 2 * BorderSize;
  // A settled size is kept over later layouts, but percentages are worked out each time, as the
  // available room may have changed.
  if (!ImageKnown || PercentWidth || PercentHeight) {
    if (PercentWidth) {
      // The border is taken off first, as it is added again at the end. With 400 available,
      // WIDTH=50% and a border of 2, this gives (400 - 4) x 50 / 100 = 198, and ImageWidth ends as
      // 202. For a picture of 100 x 50 without a given height, the height follows as 99.
      ObjWidth = Scaled(availableWidth - border2, SpecWidth, 100);
      ObjHeight = SpecHeight < 0  ? Scaled(ObjWidth, h0, w0)
                  : PercentHeight ? Scaled(availableHeight - border2, SpecHeight, 100)
                                  : SpecHeight;
    } else if (PercentHeight) {
      ObjHeight = Scaled(availableHeight - border2, SpecHeight, 100);
      ObjWidth = SpecWidth < 0 ? Scaled(ObjHeight, w0, h0) : SpecWidth;
    } else if (SpecWidth >= 0 && SpecHeight >= 0) {
      ObjWidth = SpecWidth;
      ObjHeight = SpecHeight;
      // With both sizes given, the picture itself no longer matters, so the size is final even
      // while a placeholder stands there.
      ImageKnown = true;
    } else {
      if (SpecHeight >= 0) {
        ObjHeight = SpecHeight;
        // The missing side follows the picture's proportions: HEIGHT=50 on a picture of 200 x 100
        // gives a width of 100.
        ObjWidth = Scaled(SpecHeight, w0, h0);
      } else if (SpecWidth >= 0) {
        ObjWidth = SpecWidth;
        ObjHeight = Scaled(SpecWidth, h0, w0);
      } else {
        ObjWidth = w0;
        ObjHeight = h0;
      }
      // A size taken from a placeholder is only provisional. Leaving ImageKnown false lets the
      // next layout measure the real picture.
      ImageKnown = !placeholder;
    }
  }
  // A border wider than the available room makes the percentage sizes negative.
  ObjWidth = std::max(0, ObjWidth);
  ObjHeight = std::max(0, ObjHeight);
  if (placeholder || !document->ShowImages) {
    // A placeholder keeps a given size, so that the page does not move when the picture comes.
    // Otherwise the box is made to fit the ALT text, or is at least 24 x 24.
    if (SpecWidth >= 0 || SpecHeight >= 0) {
      ClientWidth = ObjWidth;
      ClientHeight = ObjHeight;
    } else if (!AltW.empty()) {
      std::unique_ptr<TBitmap> scratch;
      TCanvas* measure = canvas;
      // Text can be measured only on a canvas, so a bitmap of one pixel lends its own when the
      // caller has none.
      if (!measure) {
        scratch = std::make_unique<TBitmap>();
        scratch->SetSize(1, 1);
        measure = scratch->Canvas();
      }
      SetArial8(measure);
      const std::u16string text = AltW + u"\r\n";
      RECT r{0, 0, 0, 0};
      DrawTextW(measure->Handle(), text.data(), static_cast<int>(text.size()), &r, DT_CALCRECT);
      // Room for the text and what stands beside it: DrawInFlow starts the ALT text 24 pixels from
      // the left and ends it 2 before the right edge, which makes 26.
      ClientWidth = (r.right - r.left) + 26;
      ClientHeight = std::max<int32_t>(24, r.bottom - r.top);
    } else {
      ClientWidth = std::max(ObjWidth, 24);
      ClientHeight = std::max(ObjHeight, 24);
    }
    ImageWidth = ClientWidth;
    ImageHeight = ClientHeight;
  } else {
    ImageWidth = ObjWidth;
    ImageHeight = ObjHeight;
  }
  // A picture in a link gets a border of at least 1 unless NoBorder forbids it. A wider one given
  // by BORDER stays.
  if (font && !font->UrlTarget->Url.empty() && !NoBorder) BorderSize = std::max(BorderSize, 1);
  // A picture's size may follow from a far-fetched ratio: it stays within the page.
  ImageWidth += TLength(BorderSize) * 2;
  ImageHeight += TLength(BorderSize) * 2;
}

// Draws the picture, then the ALT text and the frame around it, then the focus rectangle. It also
// records DrawnX and DrawnY, from which the hit tests work, so they answer for the place where the
// picture was last drawn.
void TImageObj::DrawInFlow(TCanvas* canvas, int32_t x, int32_t lineTopY, int32_t baselineY, TFontObj* font) {
  TSectionList* d = Document;
  TObject* picture = d->ShowImages ? Image : PendingImageBitmap;
  // The stored mask goes only with a plain bitmap. A GIF brings the mask of its own frame in
  // DrawImage.
  TBitmap* mask = d->ShowImages && dynamic_cast<TBitmap*>(picture) ? Mask : nullptr;
  const bool placeholder = picture == MissingImageBitmap || picture == PendingImageBitmap;
  canvas->Brush()->SetStyle(bsClear);
  SetArial8(canvas);
  DrawnX = x;
  // BoxTop counts from the top of the document, while the canvas starts at the scrolled position.
  int32_t top = BoxTop(lineTopY, baselineY, font) - d->ScrollY;
  const int32_t boxTop = top;
  if (BorderSize > 0) {
    DrawnX += BorderSize;
    top += BorderSize;
  }
  DrawnY = top;
  const int32_t inset = placeholder ? 4 : 0;
  // A placeholder bitmap stands 4 pixels inside its box. A box of 23 pixels or less on either side
  // has no room for it and shows only its frame.
  if (!(placeholder && (ClientWidth <= 23 || ClientHeight <= 23)))
    DrawImage(canvas, DrawnX + inset, DrawnY + inset, picture, mask);
  // Back to document coordinates, so that scrolling later does not upset the hit tests. DrawnX and
  // DrawnY mark the corner inside the border, without the placeholder's inset.
  DrawnY += d->ScrollY;
  SetTextAlign(canvas->Handle(), 0);
  const TColor textColor = font ? font->Font()->Color() : clBlack;
  auto altText = [&] {
    if (!placeholder || AltW.empty()) return;
    canvas->Font()->SetColor(textColor);
    // Starts to the right of the placeholder bitmap, matching the 26 pixels that Layout added to
    // the text's width.
    DrawWrappedTextW(canvas, x + 24, boxTop + inset, x + ImageWidth - 2, boxTop + ImageHeight - 1, AltW);
  };
  if (placeholder && BorderSize == 0) {
    altText();
    DrawDocumentBevel(d, canvas->Handle(), x, boxTop, x + ImageWidth, boxTop + ImageHeight, 1, false);
  } else if (BorderSize > 0) {
    TPen* pen = canvas->Pen();
    // The canvas is shared with the rest of the painting, so the pen's colour, width and style are
    // put back afterwards.
    const TColor oldColor = pen->Color();
    const int32_t oldWidth = pen->Width();
    const TPenStyle oldStyle = pen->Style();
    pen->SetColor(textColor);
    pen->SetWidth(BorderSize);
    // Keeps a thick line wholly inside the rectangle, within the border width that Layout allowed
    // for.
    pen->SetStyle(psInsideFrame);
    altText();
    // With a clear brush, Rectangle draws only the outline. A solid one would fill over the
    // picture just drawn.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(x, boxTop, x + ImageWidth, boxTop + ImageHeight);
    pen->SetColor(oldColor);
    pen->SetWidth(oldWidth);
    pen->SetStyle(oldStyle);
  }
  const bool focused = (FormControl && FormControl->Active) || (font && font->Focused);
  // Focus can come from the form control tied to the picture or from the link's font. It is a
  // matter of the screen, so paper never shows it.
  if (focused && !d->IsPrintCopy) {
    HDC dc = canvas->Handle();
    const COLORREF oldText = SetTextColor(dc, 0x000000);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    const TRect r = Rect(x, boxTop, x + ImageWidth, boxTop + ImageHeight);
    DrawFocusRect(dc, &r);
    SetTextColor(dc, oldText);
  }
}

void TImageObj::DrawImage(TCanvas* canvas, int32_t x, int32_t y, TObject* picture, TBitmap* mask) {
  TSectionList* d = Document;
  HDC dc = canvas->Handle();
  if (auto* gp = dynamic_cast<TGpImage*>(picture)) {
    // On paper over what is printed there when that shows (the page background, or content under
    // a positioned picture), through the document's print scales; otherwise over white.
    if (!d->IsPrintCopy)
      DrawGpImageStretched(dc, gp, x, y, ObjWidth, ObjHeight);
    else if (d->PrintDocumentBackground || Positioned)
      DrawGpImageScaled(dc, gp, x, y, ObjWidth, ObjHeight, d->ImageScaleX, d->ImageScaleY);
    else
      PrintGpImage(canvas, gp, x, y, ObjWidth, ObjHeight, clWhite);
    return;
  }
  auto* gif = dynamic_cast<TGIFImage*>(picture);
  // On the screen a GIF draws its own frame. When printing, the code below takes the present frame
  // as a still bitmap.
  if (gif && !d->IsPrintCopy) {
    gif->Visible = true;
    gif->Painted = true;
    gif->Draw(canvas, x, y, ObjWidth, ObjHeight);
    return;
  }
  try {
    const bool placeholder = picture == MissingImageBitmap || picture == PendingImageBitmap;
    bool transparent = Transparent != 0 || picture == MissingImageBitmap;
    TBitmap* bitmap = dynamic_cast<TBitmap*>(picture);
    if (gif) {
      bitmap = gif->GetBitmap();
      // The mask belongs to the GIF's present frame and replaces the one passed in, which is null
      // for a GIF.
      if (TBitmap* gifMask = gif->GetMask()) {
        mask = gifMask;
        Transparent = 2;
        transparent = true;
      }
    }
    if (!bitmap) return;
    // Placeholder bitmaps keep their own size, whereas real pictures are stretched to the size
    // found by Layout.
    const int32_t w = placeholder ? bitmap->Width() : ObjWidth;
    const int32_t h = placeholder ? bitmap->Height() : ObjHeight;
    if (d->IsPrintCopy) {
      if (transparent && mask)
        PrintTransparentBitmap(canvas, x, y, w, h, bitmap, mask, 0, bitmap->Height());
      else
        PrintBitmap(canvas, x, y, w, h, bitmap->Handle());
      return;
    }
    if (transparent && mask) {
      DrawTransparentStretched(dc, bitmap, mask, x, y, w, h);
    } else if (placeholder) {
      BitBlt(dc, x, y, w, h, bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    } else {
      // This mode drops surplus rows and columns when shrinking instead of combining them, so no
      // mixed colours arise.
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchBlt(dc, x, y, w, h, bitmap->Canvas()->Handle(), 0, 0, bitmap->Width(), bitmap->Height(), SRCCOPY);
    }
  } catch (const Exception&) {
    // A picture that cannot be drawn leaves its place empty.
  }
}

// The caller does not own the result. A GIF gives the bitmap of its present frame on every call.
// Other kinds are turned into a bitmap once, and DrawBitmap keeps it until the destructor runs.
// The missing placeholder counts as no picture and gives null.
TBitmap* TImageObj::DrawableBitmap() {
  if (Image == MissingImageBitmap) return nullptr;
  if (auto* gif = dynamic_cast<TGIFImage*>(Image)) return gif->GetBitmap();
  if (DrawBitmap) return DrawBitmap;
  if (auto* gp = dynamic_cast<TGpBitmap*>(Image)) {
    DrawBitmap = GpImageToBitmap(gp, gp->GetWidth(), gp->GetHeight());
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(Image)) {
    DrawBitmap = new TBitmap;
    DrawBitmap->Assign(bitmap);
  }
  return DrawBitmap;
}

// Applies only to an ACTIVE GIF whose state really changes. Frames count from 1, the resting one.
// With two frames, any hover state shows frame 2; with three, state 2 shows frame 3 and other
// hover states frame 2. With any other number the GIF runs while hovered.
void TImageObj::SetHoverState(uint8_t state) {
  auto* gif = dynamic_cast<TGIFImage*>(Image);
  if (state == HoverState || !Active || !gif) return;
  if (state != 0) {
    if (gif->FrameCount == 2)
      gif->SetCurrentFrame(2);
    else if (gif->FrameCount == 3)
      gif->SetCurrentFrame(state == 2 ? 3 : 2);
    else {
      gif->SetAnimate(true);
      // The look-up keeps the GIF from standing in the animation list twice.
      if (Document->AnimatedImages->IndexOf(gif) < 0) Document->AnimatedImages->Add(gif);
    }
  } else {
    gif->SetAnimate(false);
    // A GIF with more frames just stops where it is; only the short ones go back to their resting
    // picture.
    if (gif->FrameCount <= 3) gif->SetCurrentFrame(1);
    Document->AnimatedImages->Remove(gif);
  }
  HoverState = state;
  // Without a repaint the new frame would not show, as the picture may not be in the animation
  // list.
  if (Document->PaintPanel) Document->PaintPanel->Invalidate();
}

// ---- the section's images and panels ----

TImageObjList::TImageObjList(TSectionList* document, const TImageObjList& source) {
  // Every object is copied as its own kind, since the two need different copies. The order stays
  // the same, which the search by position relies on.
  for (int32_t i = 0; i < source.Count(); ++i) {
    if (auto* image = dynamic_cast<TImageObj*>(source.Obj(i)))
      Add(new TImageObj(document, *image));
    else if (auto* panel = dynamic_cast<TPanelObj*>(source.Obj(i)))
      Add(new TPanelObj(document, *panel));
  }
}

// Gives the index of the first object at or behind pos, or Count() if there is none. The search
// needs the list in ascending order of Pos. FHint is kept between calls, which suits a text read
// from front to back.
int32_t TImageObjList::FirstFrom(int32_t pos) const {
  return FirstAtOrAfter(
      *this, pos, [](void* item) { return static_cast<TFloatingObj*>(item)->Pos; }, FHint);
}

TFloatingObj* TImageObjList::FindImage(int32_t pos) const {
  const int32_t i = FirstFrom(pos);
  return i < Count() && Obj(i)->Pos == pos ? Obj(i) : nullptr;
}

// The height includes the spacing above and below. Where no object stands at pos, the result is -1
// and align is left as it was.
int32_t TImageObjList::GetHeightAt(int32_t pos, uint8_t& align, TFloatingObj*& obj) const {
  obj = FindImage(pos);
  if (!obj) return -1;
  align = obj->ObjAlign;
  return obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
}

// Unlike the height, the width comes back without its spacing, which the caller gets apart and has
// to add itself.
int32_t TImageObjList::GetWidthAt(int32_t pos, uint8_t& align, int32_t& hSpaceLeft, int32_t& hSpaceRight,
                                  TFloatingObj*& obj) const {
  obj = FindImage(pos);
  if (!obj) return -1;
  align = obj->ObjAlign;
  hSpaceLeft = obj->HSpaceLeft;
  hSpaceRight = obj->HSpaceRight;
  return obj->ImageWidth;
}

// With pos 5 and the next object at 9 the distance is 4, and an object right at pos gives 0. The
// large number means that none follows, so a caller taking a minimum needs no special case.
int32_t TImageObjList::DistanceToNext(int32_t pos) const {
  const int32_t i = FirstFrom(pos);
  return i < Count() ? Obj(i)->Pos - pos : 99999999;
}

// When characters are taken out of the text, the objects behind them have to move along, or
// FindImage would look for them in the wrong place.
void TImageObjList::ShiftAfterDelete(std::span<const int32_t> indexes) {
  for (int32_t i = 0; i < Count(); ++i) Obj(i)->Pos = ShiftedPast(indexes, Obj(i)->Pos);
}

// Takes x and y in document coordinates, like DrawnX and DrawnY. Only the area inside the border
// counts: a picture with ImageWidth 104 and a border of 2 is hit for dx from 0 to 99. The first
// hit in list order wins, and panels are passed over.
bool TImageObjList::ImageAt(int32_t x, int32_t y, int32_t& imageX, int32_t& imageY, int32_t& pos, bool& isMap,
                            bool& inMap, TMapItem*& mapItem, TImageObj*& obj, TSectionList* document) const {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* image = dynamic_cast<TImageObj*>(Obj(i));
    if (!image) continue;
    const int32_t dx = x - image->DrawnX, dy = y - image->DrawnY;
    if (dx < 0 || dx >= image->ImageWidth - 2 * image->BorderSize || dy < 0 ||
        dy >= image->ImageHeight - 2 * image->BorderSize)
      continue;
    // Measured from the inside corner of the picture, so that the border does not shift the point
    // within an image map.
    imageX = dx;
    imageY = dy;
    isMap = image->IsMap;
    pos = image->Pos;
    obj = image;
    inMap = false;
    mapItem = nullptr;
    // inMap becomes true only if the document has a map of that name. A picture naming an unknown
    // map is still hit, but without one.
    if (image->UseMap)
      for (int32_t k = 0; k < document->MapList->Count(); ++k) {
        auto* map = static_cast<TMapItem*>(document->MapList->Items(k));
        if (map->MapName == image->MapName) {
          mapItem = map;
          inMap = true;
          break;
        }
      }
    return true;
  }
  return false;
}

// The same area test as in ImageAt, without the maps. The outputs are written only on a hit.
bool TImageObjList::ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& imageX, int32_t& imageY) const {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* image = dynamic_cast<TImageObj*>(Obj(i));
    if (!image) continue;
    const int32_t dx = x - image->DrawnX, dy = y - image->DrawnY;
    if (dx >= 0 && dx < image->ImageWidth - 2 * image->BorderSize && dy >= 0 &&
        dy < image->ImageHeight - 2 * image->BorderSize) {
      obj = image;
      imageX = dx;
      imageY = dy;
      return true;
    }
  }
  return false;
}

// ---- float records ----

void PlaceFloatingImage(IndentManager* floats, int32_t y, TFloatingObj* obj) {
  // Reserves the room of a floating object, spacing included, from y down to its bottom, and
  // stores in Indent where the picture itself begins. An object that floats to neither side adds
  // no record.
  if (!obj) return;
  const TLength width = obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
  const TLength bottom = y + obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
  // The float stands at the edge the section's own block sees (its margins and padding count);
  // its record has no owner, so that every section of the cell flows around it.
  TObject* const owner = floats->CurrentOwner;
  int32_t index = 0;
  IndentRec* rec = nullptr;
  if (obj->ObjAlign == ALeft) {
    // From the manager's edge first, so that no step passes the extent where the result does not.
    const TLength left = floats->LeftIndent(y) - floats->LeftEdge;
    // The edge is read while the section's owner is still set. With a left edge of 0, a picture
    // 100 wide and 3 pixels on both sides, Indent is 3 and the record stands at 106, where the
    // text may start.
    obj->Indent = left + obj->HSpaceLeft;
    floats->CurrentOwner = nullptr;
    index = floats->AddLeft(left + width, y);
    rec = static_cast<IndentRec*>(floats->Lefts.Items(index));
  } else if (obj->ObjAlign == ARight) {
    // Records count from the manager's left edge, whichever side they stand on.
    const TLength right = floats->RightSide(y) - floats->LeftEdge;
    // The mirror case: with a right side at 400 and the same picture, the record stands at 400 -
    // 106 = 294 and the picture begins at 297.
    obj->Indent = right - width + obj->HSpaceLeft;
    floats->CurrentOwner = nullptr;
    index = floats->AddRight(right - width, y);
    rec = static_cast<IndentRec*>(floats->Rights.Items(index));
  }
  // The manager is shared by the whole cell, so the owner has to be put back for the sections that
  // follow.
  floats->CurrentOwner = owner;
  if (rec) rec->Bottom = bottom;
}

// Adds an unowned record of a given height. The meaning of edge depends on the side: on the left
// it is a coordinate, from which LeftEdge is taken off; on the right it is a width counted inwards
// from the present right side. With that side 400 from the left edge and edge 120, the record
// stands at 280. Another side adds nothing.
void AddFloatIndent(IndentManager* floats, TLength y, TLength edge, TLength height, uint8_t side) {
  TObject* const owner = floats->CurrentOwner;
  floats->CurrentOwner = nullptr;
  IndentRec* rec = nullptr;
  if (side == ALeft)
    rec = static_cast<IndentRec*>(floats->Lefts.Items(floats->AddLeft(edge - floats->LeftEdge, y)));
  else if (side == ARight)
    rec = static_cast<IndentRec*>(
        floats->Rights.Items(floats->AddRight(floats->RightSide(y) - floats->LeftEdge - edge, y)));
  floats->CurrentOwner = owner;
  if (!rec) return;
  rec->Bottom = y + height;
  // Tells these records from those of PlaceFloatingImage, which leaves Flags alone.
  rec->Flags = 1;
}

// ---- panels ----

TPanelObj::TPanelObj(TSectionList* document, int32_t pos, TAttributeList* attributes, bool isObject)
    : Document(document), Panel(new ThvPanel(nullptr)) {
  Pos = pos;
  Panel->SetParent(document->PaintPanel);
  // The panel waits far outside the visible area until it is placed. The size of 30 x 20 remains
  // its natural size if neither the tag nor the handler changes it.
  Panel->SetBounds(-4000, -4000, 30, 20);
  Panel->SetBevelOuter(bvNone);
  Panel->SetBorderStyle(bsSingle);
  Panel->SetColor(static_cast<TColor>(0xFFFFFF));
  Panel->SetParentFont(false);
  std::string name, source, type;
  int32_t hSpace = -1;
  for (int32_t i = 0; attributes && i < attributes->Count(); ++i) {
    TAttribute* a = attributes->Attr(i);
    switch (a->Symbol) {
      case NameSy:
        name = a->Text;
        // A component name has to be an identifier. Any other NAME still reaches the handler below
        // as text.
        if (IsValidIdent(name)) Panel->SetName(name);
        break;
      case SrcSy:
        source = a->Text;
        break;
      case TypeSy:
        type = a->Text;
        break;
      case WidthSy:
        if (a->Text.find('%') != std::string::npos) {
          // A width percentage is brought into 1 to 100, whereas a height outside that range is
          // ignored below.
          SpecWidth = std::clamp(a->Value, 1, 100);
          PercentWidth = true;
        } else if (a->Value > 0) {
          SpecWidth = CapExtent(a->Value);
          Panel->SetWidth(SpecWidth);
        }
        break;
      case HeightSy:
        if (a->Text.find('%') != std::string::npos) {
          if (a->Value >= 1 && a->Value <= 100) {
            SpecHeight = a->Value;
            PercentHeight = true;
          }
        } else if (a->Value > 0) {
          SpecHeight = std::max(1, CapExtent(a->Value));
          Panel->SetHeight(SpecHeight);
        }
        break;
      default:
        ReadSharedAttribute(*a, hSpace);
        break;
    }
  }
  SetSpacing(hSpace);
  Panel->SetText("");
  // The handler runs after the attributes, so it sees the panel at its given size and may still
  // change it. An OBJECT element does not call it.
  if (!isObject && document->OnPanelCreate)
    document->OnPanelCreate(AsSender(document->Viewer), name, type, source, Panel);
  // Read after the handler, so that a size set there becomes the natural one, from which Layout
  // derives a missing side.
  NaturalWidth = Panel->Width();
  NaturalHeight = Panel->Height();
  document->Panels->Add(this);
}

// Makes the copy for printing. Document stays null, so the copy is not in the document's panel
// list and its destruction is not announced. What printing needs from the document, the viewer and
// the print event, is taken now. SourcePanel is only borrowed, so the original panel has to exist
// until printing is done.
TPanelObj::TPanelObj(TSectionList* document, const TPanelObj& source)
    : TFloatingObj(source),
      Document(nullptr),
      NaturalWidth(source.NaturalWidth),
      NaturalHeight(source.NaturalHeight),
      IsPrintCopy(true),
      Panel(new ThvPanel(nullptr)),
      SourcePanel(source.Panel),
      Viewer(source.Document ? source.Document->Viewer : nullptr),
      PanelPrintEvent(source.Document ? source.Document->OnPanelPrint : TPanelPrintEvent()) {
  SpecWidth = source.SpecWidth;
  SpecHeight = source.SpecHeight;
  PercentWidth = source.PercentWidth;
  PercentHeight = source.PercentHeight;
  ImageKnown = source.ImageKnown;
  // The copy's panel stands for the printout only: it is never shown.
  Panel->SetVisible(false);
  Panel->SetBounds(source.Panel->Left(), source.Panel->Top(), source.Panel->Width(), source.Panel->Height());
  Panel->PanelVisible = source.Panel->PanelVisible;
  Panel->SetColor(source.Panel->Color());
  (void)document;
}

// The application's handler may throw, and an exception must not leave a destructor, so it is
// reported instead. The panel is deleted in either case.
TPanelObj::~TPanelObj() {
  try {
    AnnounceDestroy();
  } catch (...) {
    ReportStrandedFailure();
  }
  delete Panel;
}

void TPanelObj::AnnounceDestroy() {
  // Taking the document out makes this work only once: the destructor's call after FreePanel finds
  // null and does nothing.
  TSectionList* document = std::exchange(Document, nullptr);
  if (!document) return;
  // Removed before the handler runs, so the list holds no dead entry even if the handler throws.
  // The panel itself still exists while the handler looks at it.
  document->Panels->Remove(this);
  if (document->OnPanelDestroy) document->OnPanelDestroy(AsSender(document->Viewer), Panel);
}

// Takes only alignment, float spacing and title from the style; the size stays with the tag and
// the handler.
void TPanelObj::ApplyProperties(TProperties* properties) {
  EnsureFontSizes(properties);
  ElementAlign align = ANone;
  if (properties->GetVertAlign(align) && align >= ATop && align <= ABottom) ObjAlign = align;
  if (properties->GetFloat(align) && align != ANone) {
    ObjAlign = align;
    if (HSpaceRight == 0) HSpaceLeft = HSpaceRight = 3;
  }
  if (ImageTitle.empty()) ImageTitle = properties->Title;
}

void TPanelObj::Layout(TSectionList*, TCanvas*, TFontObj*, int32_t availableWidth, int32_t availableHeight) {
  // A fixed size is settled once, while percentages follow the available room on every layout.
  if (ImageKnown && !PercentWidth && !PercentHeight) return;
  // For a panel a size has to be above 0 to count as given, unlike a picture, where 0 counts too.
  const bool width = SpecWidth > 0, height = SpecHeight > 0;
  if (PercentWidth) {
    ImageWidth = MulDiv(availableWidth, SpecWidth, 100);
    // Without a given height the panel keeps its natural proportions: 50% of 400 is 200, and a
    // natural size of 200 x 100 then gives a height of 100.
    ImageHeight = !height         ? Scaled(ImageWidth, NaturalHeight, NaturalWidth)
                  : PercentHeight ? MulDiv(availableHeight, SpecHeight, 100)
                                  : SpecHeight;
  } else if (PercentHeight) {
    ImageHeight = MulDiv(availableHeight, SpecHeight, 100);
    ImageWidth = width ? SpecWidth : Scaled(ImageHeight, NaturalWidth, NaturalHeight);
  } else {
    if (width && height) {
      ImageWidth = SpecWidth;
      ImageHeight = SpecHeight;
    } else if (height) {
      ImageHeight = SpecHeight;
      ImageWidth = Scaled(SpecHeight, NaturalWidth, NaturalHeight);
    } else if (width) {
      ImageWidth = SpecWidth;
      ImageHeight = Scaled(SpecWidth, NaturalHeight, NaturalWidth);
    } else {
      ImageWidth = NaturalWidth;
      ImageHeight = NaturalHeight;
    }
    ImageKnown = true;
  }
  // Keeps extreme ratios within the page and turns negative results into 0.
  ImageWidth = std::clamp<int32_t>(ImageWidth, 0, kMaxPageExtent);
  ImageHeight = std::clamp<int32_t>(ImageHeight, 0, kMaxPageExtent);
  // The real panel follows the layout, but is never given an empty size. A print copy leaves its
  // own panel as it was made.
  if (!IsPrintCopy && ImageWidth > 0 && ImageHeight > 0)
    Panel->SetBounds(Panel->Left(), Panel->Top(), ImageWidth, ImageHeight);
}

void TPanelObj::PrintPanelObject(TCanvas* canvas, int32_t x, int32_t y) {
  if (!Panel->PanelVisible) return;
  // With a print handler, the application draws the original panel into a bitmap, which then goes
  // to the printer. Without one, a framed box in the panel's colour with the ALT text stands in
  // for it.
  if (PanelPrintEvent && SourcePanel) {
    auto bitmap = std::make_unique<TBitmap>();
    // A bitmap needs at least one pixel each way, even if the panel came out empty.
    bitmap->SetSize(std::max<int32_t>(1, ImageWidth), std::max<int32_t>(1, ImageHeight));
    const TRect old = SourcePanel->BoundsRect();
    // The panel on the screen takes the printed size only for the length of the handler.
    SourcePanel->SetBounds(old.left, old.top, ImageWidth, ImageHeight);
    struct TSizeBack {
      ThvPanel* Panel;
      TRect Old;
      // Runs when the block is left in any way, so the panel on the screen gets its size back even
      // if the handler throws.
      ~TSizeBack() { Panel->SetBounds(Old.left, Old.top, Old.right - Old.left, Old.bottom - Old.top); }
    } back{SourcePanel, old};
    PanelPrintEvent(AsSender(Viewer), SourcePanel, bitmap.get());
    PrintBitmap(canvas, x, y, ImageWidth, ImageHeight, bitmap->Handle());
    return;
  }
  TPen* pen = canvas->Pen();
  TBrush* brush = canvas->Brush();
  const TColor oldPen = pen->Color(), oldBrush = brush->Color();
  const TBrushStyle oldStyle = brush->Style();
  pen->SetColor(clBlack);
  brush->SetColor(Panel->Color());
  brush->SetStyle(bsSolid);
  canvas->Rectangle(x, y, x + ImageWidth, y + ImageHeight);
  SetArial8(canvas);
  // Text is placed from its top left corner here, and the alignment of the shared canvas is put
  // back below.
  const UINT oldAlign = SetTextAlign(canvas->Handle(), 0);
  DrawWrappedTextW(canvas, x + 5, y + 5, x + ImageWidth - 5, y + ImageHeight - 5, AltW);
  SetTextAlign(canvas->Handle(), oldAlign);
  // Pen and brush belong to the caller's canvas and return to what they were; the font stays as
  // SetArial8 left it.
  pen->SetColor(oldPen);
  brush->SetColor(oldBrush);
  brush->SetStyle(oldStyle);
}

// ---- contract: objects in the flow ----

void ApplyProperties(TImageObj* image, TProperties* properties) { image->ApplyProperties(properties); }
void ApplyProperties(TPanelObj* panel, TProperties* properties) { panel->ApplyProperties(properties); }
ThvPanel* Panel(TPanelObj* panel) { return panel->Panel; }
void FreePanel(TPanelObj* panel) {
  // Announces before the deletion, outside the destructor, so that an exception from the
  // application's handler reaches the caller. The unique_ptr still frees the panel object then.
  // The pointer must not be null.
  std::unique_ptr<TPanelObj> gone(panel);
  gone->AnnounceDestroy();
}
