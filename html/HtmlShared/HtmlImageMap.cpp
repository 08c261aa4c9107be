// Client-side image maps: the areas of a MAP as regions with their links and titles, and the
// link under a point.
#include "html/HtmlShared/HtmlImageMap.h"

#include <vector>

#include "html/HtmlDocument.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/SysUtils.h"

// Turns the attributes of an area into a GDI region and answers which link lies under a point.
// AddArea appends to Areas, AreaTargets and AreaTitles together, so one index describes one area
// in all three, and GetURL searches them in the order added. The object slots of Areas hold region
// handles, not objects.
TMapItem::TMapItem() : Areas(new TStringList), AreaTargets(new TStringList), AreaTitles(new TStringList) {}

TMapItem::~TMapItem() {
  // The handles must go to DeleteObject; deleting them as TObject would be invalid.
  for (int32_t i = 0; i < Areas->Count(); ++i) DeleteObject(reinterpret_cast<HRGN>(Areas->Objects(i)));
  delete Areas;
  delete AreaTargets;
  delete AreaTitles;
}

namespace {

// The numbers of a COORDS value: tokens end at a comma or a blank, commas and blanks between
// them are passed over, and a token that is not a number counts as 0.
std::vector<int32_t> CoordNumbers(const std::string& value) {
  std::vector<int32_t> numbers;
  std::string rest = Trim(value);
  while (!rest.empty() && numbers.size() < 301) {
    size_t comma = rest.find(','), blank = rest.find(' ');
    // Picks the nearer separator, or npos when none is left. "10, 20 x" gives 10, 20 and 0.
    size_t end = comma != std::string::npos && (blank == std::string::npos || comma < blank) ? comma : blank;
    std::string token = Trim(rest.substr(0, end)).substr(0, 20);
    rest = end == std::string::npos ? "" : rest.substr(end);
    size_t skip = rest.find_first_not_of(", ");
    rest = skip == std::string::npos ? "" : rest.substr(skip);
    numbers.push_back(StrToIntDef(token, 0));
  }
  return numbers;
}

}  // namespace

void TMapItem::AddArea(const TAttributeList& attributes) {
  if (Areas->Count() >= 1000) return;
  enum { Rect, Circle, Poly } shape = Rect;
  std::string href, target, title;
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    TAttribute* a = attributes.Attr(i);
    switch (a->Symbol) {
      case TitleSy:
        title = a->Text;
        break;
      case HrefSy:
        href = a->Text;
        break;
      case TargetSy:
        target = a->Text;
        break;
      case NoHrefSy:
        href.clear();
        break;
      case ShapeSy: {
        // Four letters are enough, so "circ" and "circle" both match; an unknown word leaves the
        // shape as it was.
        std::string s = LowerCase(a->Text.substr(0, 4));
        if (s == "circ")
          shape = Circle;
        else if (s == "poly")
          shape = Poly;
        break;
      }
      case CoordsSy:
        numbers = CoordNumbers(a->Text);
        break;
      default:
        break;
    }
  }
  HRGN region = nullptr;
  if (shape == Rect && numbers.size() >= 4) {
    // GDI leaves out the right and bottom edges, so the 1 keeps the last coordinate inside:
    // 0,0,9,9 covers 0 to 9 both ways.
    region = CreateRectRgn(numbers[0], numbers[1], numbers[2] + 1, numbers[3] + 1);
  } else if (shape == Circle && numbers.size() >= 3) {
    int32_t x = numbers[0], y = numbers[1], r = numbers[2];
    region = CreateEllipticRgn(x - r, y - r, x + r + 1, y + r + 1);
  } else if (shape == Poly && numbers.size() >= 6) {
    std::vector<POINT> points;
    // An odd last number has no partner and is dropped.
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) points.push_back({numbers[k], numbers[k + 1]});
    region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
  }
  // Too few numbers or a failed GDI call adds nothing, which keeps the three lists in step.
  if (!region) return;
  Areas->AddObject(href, reinterpret_cast<TObject*>(region));
  AreaTargets->Add(target);
  AreaTitles->Add(title);
}

bool TMapItem::GetURL(int32_t x, int32_t y, TUrlTarget*& target, std::string& title) const {
  for (int32_t i = 0; i < Areas->Count(); ++i) {
    if (!PtInRegion(reinterpret_cast<HRGN>(Areas->Objects(i)), x, y)) continue;
    // An area without a link hides the areas after it at this point. target and title stay
    // untouched when the result is false.
    if (Areas->Strings(i).empty()) return false;
    target = new TUrlTarget;
    target->Url = Areas->Strings(i);
    target->Target = AreaTargets->Strings(i);
    title = AreaTitles->Strings(i);
    return true;
  }
  return false;
}
