#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "html/CssParser.h"
#include "html/HtmlParser.h"
#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "platform/runtime/NodePool.h"
#include "tests/HeapPeak.h"

// A value as a failure shows it: its text or number, or that it is not given.
static void PrintTo(const TPropValue& value, std::ostream* out) {
  if (IsText(value))
    *out << '"' << TextOf(value) << '"';
  else if (IsInt(value))
    *out << IntOf(value);
  else if (IsFloat(value))
    *out << FloatOf(value);
  else
    *out << "not given";
}

namespace {

constexpr uint32_t Red = 0x0000FF, Green = 0x008000, Blue = 0xFF0000, Lime = 0x00FF00;
constexpr uint32_t OverColor = 0x123456;

// A document's style list with the default sheet and the parser's stack holding its bottom set.
class CascadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayGlobals(24);
    HtmlStylesInitialization();
    HtmlParserInitialization();
    Styles.Initialize("Arial", "Courier New", 12, 0, 0x0000EE, 0x800080, OverColor, true, 0, 5, 10);
    auto* bottom = new TProperties;
    bottom->CopyDefaults(*Styles.DefaultProperties());
    PropStack->Add(bottom);
  }
  void TearDown() override { PropStack->Clear(); }

  void Sheet(const std::string& css, const std::string& base = "") {
    size_t at = 0;
    char ch = ' ';
    ParseStyleSheet(
        Styles, ch, [&]() -> char { return at < css.size() ? css[at++] : 0; }, true, base);
  }

  // Opens an element as the parser does: inherit from the set below, then the cascade.
  TProperties& Push(const std::string& tag, const std::string& cls = "", const std::string& id = "",
                    const std::string& pseudo = "", TProperties* inlineStyle = nullptr) {
    auto* set = new TProperties;
    PropStack->Add(set);
    set->Inherit(tag, *PropStack->PropAt(PropStack->Count() - 2));
    set->Combine(Styles, tag, cls, id, pseudo, "", inlineStyle);
    return *set;
  }

  static uint32_t ColorOf(const TProperties& p) {
    return IsInt(p.Values[Prop::Color]) ? static_cast<uint32_t>(IntOf(p.Values[Prop::Color])) : 0xDEAD;
  }

  TProperties* Rule(const std::string& key) {
    int32_t i;
    return Styles.Find(key, i) ? Styles.Rule(i) : nullptr;
  }

  bool OverLinks = false;
  TStyleList Styles{nullptr, &OverLinks};
};

struct ColorCase {
  const char* Name;
  const char* Css;
  std::vector<std::vector<std::string>> Chain;  // tag, class, id, pseudo of each element, outermost first
  uint32_t Expected;
};

TEST_F(CascadeTest, SelectorsAndTheOrderOfRules) {
  const ColorCase cases[] = {
      {"tag", "p { color: red }", {{"p"}}, Red},
      {"class after tag", "p {color:red} .x {color:green}", {{"p", "x"}}, Green},
      {"tag.class after class", "p.x {color:blue} .x {color:green} p {color:red}", {{"p", "x"}}, Blue},
      {"id after classes", "#i {color:red} p.x {color:blue}", {{"p", "x", "i"}}, Red},
      {"joined classes last", ".a{color:red} .b{color:green} .a.b{color:blue}", {{"p", "a.b"}}, Blue},
      {"second class after first", ".a{color:red} .b{color:green}", {{"p", "a.b"}}, Green},
      {"tag stays before classes", "p{color:red} .a{color:green}", {{"p", "a.b"}}, Green},
      {"id after both classes", "#i{color:red} .b{color:green}", {{"p", "a.b", "i"}}, Red},
      {"id with pseudo class", "a#x:hover { color: red }", {{"a", "", "x", "hover"}}, Red},
      {"hover skips the tag rule", "a { color: red }", {{"a", "", "", "hover"}}, OverColor},
      {"child of div", "div > p {color:red}", {{"div"}, {"p"}}, Red},
      {"not a grandchild", "div > p {color:red}", {{"div"}, {"span"}, {"p"}}, 0},
      {"descendant", "div p {color:green}", {{"div"}, {"span"}, {"p"}}, Green},
      {"three parts", "ul li a {color:red}", {{"ul"}, {"li"}, {"span"}, {"a"}}, Red},
      {"three parts need all", "ul li a {color:red}", {{"ol"}, {"li"}, {"a"}}, 0},
      {"class ancestor", ".box p {color:blue}", {{"div", "box.wide"}, {"p"}}, Blue},
      {"sibling selector matches nothing", "h1 + p {color:red}", {{"h1"}}, 0},
      {"attribute selector matches nothing", "a[href] {color:red}", {{"a"}}, 0},
      {"universal under div matches nothing", "div * {color:red}", {{"div"}}, 0},
      {"good selector after a sibling one", "h1 + p, h2 {color:red}", {{"h2"}}, Red},
      {"universal with class", "*.x {color:red}", {{"em", "x"}}, Red},
      {"important is not understood", "p {color: green !important}", {{"p"}}, 0},
      {"screen media", "@media screen { p {color:red} }", {{"p"}}, Red},
      {"print media", "@media print { p {color:red} }", {{"p"}}, 0},
      {"import passed over", "@import url(x.css); p {color:red}", {{"p"}}, Red},
      {"comments", "/* x { color: blue } */ p /* c */ { color: /* d */ red }", {{"p"}}, Red},
  };
  for (const ColorCase& c : cases) {
    SetUp();
    Sheet(c.Css);
    TProperties* top = nullptr;
    for (const auto& e : c.Chain) {
      auto at = [&e](size_t i) { return i < e.size() ? e[i] : std::string(); };
      top = &Push(at(0), at(1), at(2), at(3));
    }
    EXPECT_EQ(ColorOf(*top), c.Expected) << c.Name;
    TearDown();
  }
}

// The rules an element takes are worked out once for each kind of element; a rule that changes
// or comes later must still reach the next element of that kind.
TEST_F(CascadeTest, RulesChangedAfterUseReachTheNextElement) {
  struct Case {
    const char* Name;
    const char* Before;
    std::function<void()> Change;
    std::vector<std::vector<std::string>> Chain;  // tag, class, id, pseudo, outermost first
    uint32_t First, Then;
  };
  const Case cases[] = {
      {"rule of the same key given again", "p {color:red}", [this] { Sheet("p {color:green}"); }, {{"p"}}, Red, Green},
      {"class rule added", "p {color:red}", [this] { Sheet(".x {color:blue}"); }, {{"p", "x"}}, Red, Blue},
      {"contextual rule added",
       "em {color:red}",
       [this] { Sheet("div em {color:green}"); },
       {{"div"}, {"em"}},
       Red,
       Green},
      {"link state colour from the body",
       "",
       [this] { Styles.SetLinkColor("visited", Lime); },
       {{"a", "", "", "visited"}},
       0x800080 | PaletteColorFlag,
       Lime},
      {"visited rule added",
       "",
       [this] { Sheet("a:visited {color:red}"); },
       {{"a", "", "", "visited"}},
       0x800080 | PaletteColorFlag,
       Red},
  };
  for (const Case& c : cases) {
    SetUp();
    Sheet(c.Before);
    auto styleChain = [&] {
      TProperties* top = nullptr;
      for (const auto& e : c.Chain) {
        auto at = [&e](size_t i) { return i < e.size() ? e[i] : std::string(); };
        top = &Push(at(0), at(1), at(2), at(3));
      }
      const uint32_t color = ColorOf(*top);
      while (PropStack->Count() > 1) PropStack->RemoveAt(PropStack->Count() - 1);
      return color;
    };
    EXPECT_EQ(styleChain(), c.First) << c.Name;
    c.Change();
    EXPECT_EQ(styleChain(), c.Then) << c.Name;
    TearDown();
  }
}

TEST_F(CascadeTest, InlineStyleWinsAndAttributesFillOnlyWhatIsOpen) {
  Sheet("p { color: red } #i { font-family: serif }");
  TProperties inlineStyle;
  ParseInlineStyle("COLOR: Blue; margin-left: 10px", inlineStyle);
  TProperties& p = Push("p", "", "i", "", &inlineStyle);
  EXPECT_EQ(ColorOf(p), Blue);
  EXPECT_EQ(TextOf(p.Values[Prop::MarginLeft]), "10px");
  p.SetFromAttribute(static_cast<int32_t>(Lime), Prop::Color);
  EXPECT_EQ(ColorOf(p), Blue);
  p.SetFromAttribute(std::string("center"), Prop::TextAlign);
  EXPECT_EQ(TextOf(p.Values[Prop::TextAlign]), "center");
  p.SetFromAttribute(std::string("right"), Prop::TextAlign);
  EXPECT_EQ(TextOf(p.Values[Prop::TextAlign]), "center");
  EXPECT_EQ(TextOf(p.Values[Prop::FontFamily]), "serif");
}

TEST_F(CascadeTest, DefaultSheetAndInheritance) {
  Sheet("p { color: red } .small { font-size: 80% }");
  TProperties& p = Push("p");
  EXPECT_EQ(ColorOf(p), Red);
  // The document rule changed the default rule: the paragraph gap stays.
  EXPECT_EQ(IntOf(p.Values[Prop::MarginTop]), ParagraphGap);
  TProperties& em = Push("span", "small");
  EXPECT_DOUBLE_EQ(FloatOf(em.Values[Prop::FontSize]), 12 * 0.8);
  TearDown();
  SetUp();
  Sheet(".big { font-size: larger }");
  Push("h1");
  EXPECT_DOUBLE_EQ(FloatOf(PropStack->TopProp()->Values[Prop::FontSize]), 24);
  TProperties& big = Push("span", "big");
  EXPECT_DOUBLE_EQ(FloatOf(big.Values[Prop::FontSize]), 30);
  TearDown();
  SetUp();
  Sheet("div { font-size: 15pt }");
  Push("div");
  TProperties inlineStyle;
  ParseInlineStyle("font-size: 80%", inlineStyle);
  TProperties& q = Push("p", "", "", "", &inlineStyle);
  EXPECT_DOUBLE_EQ(FloatOf(q.Values[Prop::FontSize]), 12);
  TearDown();
  SetUp();
  Push("pre");
  Push("div");
  TProperties& inPre = Push("p");
  EXPECT_EQ(IntOf(inPre.Values[Prop::MarginTop]), 0);
}

TEST_F(CascadeTest, InheritFromSpanTbodyAndTable) {
  TProperties span, child;
  span.Tag = "span";
  span.Values[Prop::BackgroundColor] = 5;
  span.Values[Prop::Width] = std::string("10px");
  span.Values[Prop::BorderStyle] = std::string("solid");
  child.Inherit("b", span);
  EXPECT_EQ(IntOf(child.Values[Prop::BackgroundColor]), 5);
  EXPECT_EQ(TextOf(child.Values[Prop::Width]), "10px");
  EXPECT_FALSE(IsGiven(child.Values[Prop::BorderStyle]));

  TProperties tbody, row;
  tbody.Tag = "tbody";
  tbody.Values[Prop::Color] = 7;
  tbody.SetByElement[Prop::Color] = true;
  row.Inherit("tr", tbody);
  EXPECT_TRUE(row.SetByElement[Prop::Color]);

  TProperties div, table, plain;
  div.Tag = "div";
  div.Values[Prop::WordWrap] = std::string("break-word");
  div.Values[Prop::MarginLeft] = std::string("3px");
  table.Inherit("table", div);
  EXPECT_EQ(TextOf(table.Values[Prop::WordWrap]), "normal");
  plain.Inherit("p", div);
  EXPECT_EQ(TextOf(plain.Values[Prop::WordWrap]), "break-word");
  EXPECT_EQ(IntOf(plain.Values[Prop::MarginLeft]), NotGiven);
}

// An element taken out from under others (an end tag out of order) leaves the set above it as it
// would have inherited from its new parent at the start: inherited values from below, and values
// not inherited (box values, background, border style) only through a SPAN (never its border
// style) or a row group, else not given; a table's word wrap under another parent is "normal".
// Each case opens the elements in turn, with their inline styles, and takes out the one named;
// the top's values are worked out from the default sheet (the base set's margins 10 and 5).
TEST_F(CascadeTest, ASetAboveAnElementTakenOutInheritsAgainAsItFirstDid) {
  struct TElement {
    std::string Tag, Style;
  };
  struct TCase {
    const char* Name;
    std::vector<TElement> Chain;  // outermost first; the top is the last
    size_t TakenOut;              // its index in the chain
    std::vector<std::pair<int32_t, TPropValue>> Expected;
  } const cases[] = {
      {"the base's margins stay with it",
       {{"font", ""}, {"span", ""}},
       0,
       {{Prop::MarginLeft, NotGiven}, {Prop::MarginTop, NotGiven}, {Prop::Color, 0}}},
      {"through spans in a row, from the base neither",
       {{"font", "color:red"}, {"span", ""}, {"span", ""}, {"span", ""}},
       0,
       {{Prop::MarginLeft, NotGiven}, {Prop::MarginBottom, NotGiven}, {Prop::Color, 0}}},
      {"a background stays with its element",
       {{"font", "background-color:lime"}, {"b", ""}, {"span", ""}},
       1,
       {{Prop::BackgroundColor, TPropValue()}, {Prop::FontWeight, "normal"}}},
      {"a span hands down what it holds, its border style aside",
       {{"span", "border-style:solid;margin-left:20px;background-color:lime"}, {"b", ""}, {"span", ""}},
       1,
       {{Prop::BorderStyle, TPropValue()},
        {Prop::BorderLeftStyle, "solid"},
        {Prop::MarginLeft, "20px"},
        {Prop::BackgroundColor, static_cast<int32_t>(Lime)}}},
      {"a span under another parent hands down none of it",
       {{"b", "padding-left:4px;background-color:lime"}, {"span", ""}, {"i", ""}, {"span", ""}},
       2,
       {{Prop::PaddingLeft, NotGiven}, {Prop::BackgroundColor, TPropValue()}, {Prop::FontWeight, "bold"}}},
      {"a table wraps as it will under another parent",
       {{"div", "word-wrap:break-word"}, {"b", ""}, {"table", ""}},
       1,
       {{Prop::WordWrap, "normal"}}},
      {"a table under a span wraps as the span does",
       {{"span", "word-wrap:break-word"}, {"b", ""}, {"table", ""}},
       1,
       {{Prop::WordWrap, "break-word"}}},
      {"inherited values come from below",
       {{"font", "color:red"}, {"b", ""}, {"i", ""}},
       1,
       {{Prop::Color, static_cast<int32_t>(Red)}, {Prop::FontWeight, "normal"}, {Prop::FontStyle, "italic"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<TProperties>> styles;
    std::vector<TProperties*> sets;
    for (const TElement& e : c.Chain) {
      styles.push_back(std::make_unique<TProperties>());
      ParseInlineStyle(e.Style, *styles.back());
      sets.push_back(&Push(e.Tag, "", "", "", e.Style.empty() ? nullptr : styles.back().get()));
    }
    PropStack->RemoveAndReinherit(sets[c.TakenOut], &Styles);
    const TProperties& top = *PropStack->TopProp();
    for (const auto& [index, value] : c.Expected) EXPECT_EQ(top.Values[index], value) << "property " << index;
    while (PropStack->Count() > 1) PropStack->RemoveAt(PropStack->Count() - 1);
  }
}

// The stack keeps the sets it removes and gives them out again: a set given out again must be
// the set a new element gets, whatever the element it served before left in it (its rules'
// values and marks, its class and ID, title and inline style, its link fonts, its measured font,
// a border under a SPAN), with a serial number of its own, so that an inline border of the old
// element is not taken for the new one's.
TEST_F(CascadeTest, ASetGivenOutAgainCarriesNothingOfItsElement) {
  Sheet(
      "p.x { color: red; background-color: blue; margin-top: 3px; font-weight: bold; font-size: 20pt } "
      "b { border-style: solid; float: left } a:link { color: green } tbody { color: blue }");
  TProperties inlineStyle;
  ParseInlineStyle("letter-spacing: 2px; display: none", inlineStyle);
  struct TElement {
    std::string Tag, Class, ID, Pseudo, Title;
    TProperties* Style;
  };
  struct TCase {
    const char* Name;
    std::vector<TElement> Before;  // pushed in order; the last one's set is given out again
    std::string Next;              // the element that gets it, under the one before the last
  } cases[] = {
      {"rules, class, ID, title and inline style", {{"p", "x", "i", "", "t", &inlineStyle}}, "span"},
      {"a link's fonts", {{"a", "", "", "link", "", nullptr}}, "b"},
      {"a border under a span", {{"span", "", "", "", "", nullptr}, {"b", "", "", "", "", nullptr}}, "i"},
      {"marks taken from a row group", {{"tbody", "", "", "", "", nullptr}, {"tr", "", "", "", "", nullptr}}, "td"},
      {"row group marks, then a plain parent", {{"tbody", "", "", "", "", nullptr}}, "p"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const TElement& e : c.Before) {
      TProperties* set = PropStack->NewSet(e.Tag, *PropStack->TopProp());
      PropStack->Add(set);
      set->Combine(Styles, e.Tag, e.Class, e.ID, e.Pseudo, e.Title, e.Style);
    }
    TProperties* old = PropStack->TopProp();
    delete old->GetFont();  // the set's measured font is made
    const int32_t oldSerial = old->Serial;
    PropStack->RemoveAt(PropStack->Count() - 1);
    const TProperties& parent = *PropStack->TopProp();
    std::unique_ptr<TProperties> again(PropStack->NewSet(c.Next, parent));
    ASSERT_EQ(again.get(), old) << "the removed set is given out again";
    TProperties fresh;
    fresh.Inherit(c.Next, parent);
    for (int32_t i = 0; i < PropCount; ++i) {
      EXPECT_EQ(again->Values[i], fresh.Values[i]) << "property " << i;
      EXPECT_EQ(again->SetByElement[i], fresh.SetByElement[i]) << "property " << i;
    }
    EXPECT_EQ(again->Tag, fresh.Tag);
    EXPECT_EQ(again->ElementClass, fresh.ElementClass);
    EXPECT_EQ(again->ElementID, fresh.ElementID);
    EXPECT_EQ(again->Pseudo, fresh.Pseudo);
    EXPECT_EQ(again->Title, fresh.Title);
    EXPECT_EQ(again->InlineStyle, fresh.InlineStyle);
    EXPECT_EQ(again->FontBackground, fresh.FontBackground);
    EXPECT_EQ(again->DefaultFontFamily, fresh.DefaultFontFamily);
    EXPECT_EQ(again->Charset, fresh.Charset);
    EXPECT_EQ(again->CodePage, fresh.CodePage);
    EXPECT_EQ(again->EmSize, fresh.EmSize);
    EXPECT_EQ(again->UseLinkFonts, fresh.UseLinkFonts);
    EXPECT_EQ(again->LinkFonts != nullptr, fresh.LinkFonts != nullptr);
    EXPECT_NE(again->Serial, oldSerial);
    std::unique_ptr<TMyFont> font(again->GetFont()), freshFont(fresh.GetFont());
    EXPECT_EQ(font->Name(), freshFont->Name());
    EXPECT_EQ(font->Height(), freshFont->Height());
    EXPECT_EQ(font->Style(), freshFont->Style());
    EXPECT_EQ(font->CharExtra, freshFont->CharExtra);
    while (PropStack->Count() > 1) PropStack->RemoveAt(PropStack->Count() - 1);
  }
}

// The cascade remembers which rules each key has until the list changes: a sheet met in the
// middle of a page (a second STYLE element) must reach the elements after it, for a key that had
// rules before, one that had none, and a descendant rule whose last part was looked up before.
TEST_F(CascadeTest, ASheetMetLaterReachesTheElementsAfterIt) {
  Sheet("p { color: red }");
  const uint32_t text = ColorOf(*PropStack->PropAt(0));  // the page's own text colour
  struct TCase {
    std::vector<std::string> Path;  // pushed in order; the last one's colour is checked
    uint32_t Before, After;
  } cases[] = {
      {{"p"}, Red, Blue},
      {{"span"}, text, Green},
      {{"div", "em"}, text, Lime},
  };
  auto colorOf = [&](const std::vector<std::string>& path) {
    uint32_t color = 0;
    for (const std::string& tag : path) color = ColorOf(Push(tag));
    while (PropStack->Count() > 1) PropStack->RemoveAt(PropStack->Count() - 1);
    return color;
  };
  for (const TCase& c : cases) EXPECT_EQ(colorOf(c.Path), c.Before) << c.Path.back() << " before";
  Sheet("p { color: blue } span { color: green } div em { color: lime }");
  for (const TCase& c : cases) EXPECT_EQ(colorOf(c.Path), c.After) << c.Path.back() << " after";
}

TEST_F(CascadeTest, ShorthandsExpandIntoLonghands) {
  Sheet(
      "h1, h2 { margin: 0 5px } p { border: 1px solid #ff0000 } "
      "em { font: italic bold 12px/1.5 \"Times New Roman\", serif } "
      "div { background: url(Img/Back.GIF) no-repeat right top } ul { list-style: square url(Dot.png) } "
      "td { padding: 1px 2px 3px } th { border-style: dotted; border-left: thick double; border-color: rgb(0,0,255) }",
      "http://h/css/");
  for (const char* key : {"h1", "h2"}) {
    TProperties* r = Rule(key);
    ASSERT_NE(r, nullptr) << key;
    EXPECT_EQ(TextOf(r->Values[Prop::MarginTop]), "0");
    EXPECT_EQ(TextOf(r->Values[Prop::MarginBottom]), "0");
    EXPECT_EQ(TextOf(r->Values[Prop::MarginRight]), "5px");
    EXPECT_EQ(TextOf(r->Values[Prop::MarginLeft]), "5px");
  }
  TProperties* p = Rule("p");
  for (int32_t i = Prop::BorderTopWidth; i <= Prop::BorderLeftWidth; ++i) EXPECT_EQ(TextOf(p->Values[i]), "1px");
  for (int32_t i : {(int32_t)Prop::BorderStyle, (int32_t)Prop::BorderTopStyle, (int32_t)Prop::BorderLeftStyle})
    EXPECT_EQ(TextOf(p->Values[i]), "solid");
  for (int32_t i : {(int32_t)Prop::BorderColor, (int32_t)Prop::BorderTopColor, (int32_t)Prop::BorderBottomColor})
    EXPECT_EQ(IntOf(p->Values[i]), static_cast<int32_t>(Red));
  TProperties* em = Rule("em");
  EXPECT_EQ(TextOf(em->Values[Prop::FontStyle]), "italic");
  EXPECT_EQ(TextOf(em->Values[Prop::FontWeight]), "bold");
  EXPECT_EQ(TextOf(em->Values[Prop::FontSize]), "12px");
  EXPECT_EQ(TextOf(em->Values[Prop::LineHeight]), "1.5");
  EXPECT_EQ(TextOf(em->Values[Prop::FontFamily]), "\"times new roman\",serif");
  TProperties* div = Rule("div");
  EXPECT_EQ(TextOf(div->Values[Prop::BackgroundImage]), "url(http://h/css/Img/Back.GIF)");
  EXPECT_EQ(TextOf(div->Values[Prop::BackgroundRepeat]), "no-repeat");
  EXPECT_EQ(TextOf(div->Values[Prop::BackgroundPosition]), "right top ");
  TProperties* ul = Rule("ul");
  EXPECT_EQ(TextOf(ul->Values[Prop::ListStyleType]), "square");
  EXPECT_EQ(TextOf(ul->Values[Prop::ListStyleImage]), "url(http://h/css/Dot.png)");
  TProperties* td = Rule("td");
  EXPECT_EQ(TextOf(td->Values[Prop::PaddingTop]), "1px");
  EXPECT_EQ(TextOf(td->Values[Prop::PaddingRight]), "2px");
  EXPECT_EQ(TextOf(td->Values[Prop::PaddingBottom]), "3px");
  EXPECT_EQ(TextOf(td->Values[Prop::PaddingLeft]), "2px");
  TProperties* th = Rule("th");
  EXPECT_EQ(TextOf(th->Values[Prop::BorderTopStyle]), "dotted");
  EXPECT_EQ(TextOf(th->Values[Prop::BorderLeftStyle]), "double");
  EXPECT_EQ(TextOf(th->Values[Prop::BorderLeftWidth]), "thick");
  EXPECT_EQ(IntOf(th->Values[Prop::BorderRightColor]), static_cast<int32_t>(Blue));
}

TEST_F(CascadeTest, LocalBasesKeepTheCaseOfFileNames) {
  Sheet("body { background-image: url('Pics/Sky.PNG') } p { background: url(/abs/A.gif) }", "/home/u/Pages/");
  EXPECT_EQ(TextOf(Rule("body")->Values[Prop::BackgroundImage]), "url(/home/u/Pages/Pics/Sky.PNG)");
  EXPECT_EQ(TextOf(Rule("p")->Values[Prop::BackgroundImage]), "url(/abs/A.gif)");
}

TEST_F(CascadeTest, KeysOfSelectors) {
  Sheet(
      "div.b.a { color: red } div > p { color: blue } * { color: green } a:hover { color: red } "
      "div.a.b { margin-top: 1px }");
  TProperties* a = Rule("div.a.b");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ColorOf(*a), Red);
  EXPECT_EQ(TextOf(a->Values[Prop::MarginTop]), "1px");
  EXPECT_NE(Rule("p 110div> "), nullptr);
  EXPECT_NE(Rule(""), nullptr);
  EXPECT_TRUE(OverLinks);
  EXPECT_EQ(SortSelectorParts("p.b.a:hover"), "p.a.b:hover");
  EXPECT_EQ(SortSelectorParts("#top.x"), ".x#top");
  TStyleList scratch(nullptr);
  EXPECT_EQ(NormalizeSelector("ul li a", false, scratch), "a 210li ul ");
  std::vector<TContextPart> parts = ParseContextKey("a 210li> ul ");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].Tag, "a");
  EXPECT_TRUE(parts[0].DirectChild);
  EXPECT_EQ(parts[1].Tag, "li");
  EXPECT_EQ(parts[2].Tag, "ul");
}

TEST_F(CascadeTest, StyleElementEndsAtItsEndTag) {
  std::string text = "<!--\r p { color: red }\r-->\r</style><p>";
  size_t at = 0;
  char ch = ' ';
  ParseStyleSheet(
      Styles, ch, [&]() -> char { return at < text.size() ? text[at++] : 0; }, false, "");
  EXPECT_EQ(ch, '<');
  EXPECT_EQ(text.substr(at), "/style><p>");
  EXPECT_EQ(ColorOf(Push("p")), Red);
  // A comment left open stops at the end tag too.
  for (std::string t : {std::string("p { color: blue } /* open </style>x")}) {
    at = 0;
    ch = ' ';
    ParseStyleSheet(
        Styles, ch, [&]() -> char { return at < t.size() ? t[at++] : 0; }, false, "");
    EXPECT_EQ(ch, '<') << t;
    EXPECT_EQ(t.substr(at), "/style>x") << t;
  }
}

TEST_F(CascadeTest, BrokenSheetsKeepTheirGoodRules) {
  Sheet(
      "p { color: red } h1 { colour: blue; color: green } h3 { color: } @font-face { x: y } "
      "@media print { p { color: blue } } h2 {color: #00f} li { color: rgb(1,2 } ; } /* open comment");
  EXPECT_EQ(ColorOf(Push("p")), Red);
  TearDown();
  SetUp();
  Sheet(
      "p { color: red } h1 { colour: blue; color: green } h3 { color: } @font-face { x: y } "
      "@media print { p { color: blue } } h2 {color: #00f} li { color: rgb(1,2 } ; } /* open comment");
  EXPECT_EQ(ColorOf(Push("h1")), Green);
  PropStack->RemoveAt(1);
  EXPECT_EQ(ColorOf(Push("h2")), Blue);
}

TEST(PropertiesTest, BackgroundPositions) {
  struct Case {
    const char* Position;
    uint8_t XKind;
    int32_t XValue;
    uint8_t YKind;
    int32_t YValue;
  };
  const Case cases[] = {
      {"top", 1, 0, 0, 0},          {"right bottom", 4, 0, 2, 0}, {"30% 10px", 5, 30, 6, 10}, {"left top", 3, 0, 0, 0},
      {"bottom right", 4, 0, 2, 0}, {"center", 1, 0, 1, 0},       {"2em 5px", 6, 20, 6, 5},
  };
  for (const Case& c : cases) {
    TProperties p;
    p.Values[Prop::BackgroundPosition] = std::string(c.Position);
    BackgroundPosition pos = p.GetBackgroundPos(10, 5);
    EXPECT_EQ(pos.X.Kind, c.XKind) << c.Position;
    EXPECT_EQ(pos.Y.Kind, c.YKind) << c.Position;
    if (c.XKind >= 5) {
      EXPECT_EQ(pos.X.Value, c.XValue) << c.Position;
    }
    if (c.YKind >= 5) {
      EXPECT_EQ(pos.Y.Value, c.YValue) << c.Position;
    }
  }
  TProperties none;
  none.Values[Prop::BackgroundRepeat] = std::string("repeat-x");
  none.Values[Prop::BackgroundAttachment] = std::string("fixed");
  BackgroundPosition pos = none.GetBackgroundPos(10, 5);
  EXPECT_EQ(pos.X.Kind, 6);
  EXPECT_EQ(pos.X.Value, 0);
  EXPECT_EQ(pos.Y.Kind, 6);
  EXPECT_TRUE(pos.X.Repeat);
  EXPECT_FALSE(pos.Y.Repeat);
  EXPECT_TRUE(pos.X.Fixed && pos.Y.Fixed);
}

TEST(PropertiesTest, GettersAndBoxConversions) {
  TProperties p;
  p.EmSize = 20;
  p.ExSize = 10;
  struct LineCase {
    const char* Text;
    int32_t FontHeight, Expected;
  };
  for (LineCase c :
       {LineCase{"1.5", 16, 24}, LineCase{"150%", 16, 30}, LineCase{"3furlongs", 16, -1}, LineCase{"12px", 16, 12}}) {
    p.Values[Prop::LineHeight] = std::string(c.Text);
    EXPECT_EQ(p.GetLineHeight(c.FontHeight), c.Expected) << c.Text;
  }
  p.Values[Prop::Clear] = std::string("both");
  uint8_t clear = 0;
  EXPECT_TRUE(p.GetClear(clear));
  EXPECT_EQ(clear, 3);
  EXPECT_FALSE(p.GetClear(clear));

  p.AssignProp(Prop::Color, "nonsense");
  EXPECT_EQ(IntOf(p.Values[Prop::Color]), 0);
  p.AssignProp(Prop::BackgroundColor, "nonsense");
  EXPECT_EQ(IntOf(p.Values[Prop::BackgroundColor]), static_cast<int32_t>(clNone));
  p.AssignProp(Prop::TextTransform, "uppercase");
  EXPECT_EQ(p.GetTextTransform(), 1);
  p.AssignCharSet(31);
  EXPECT_EQ(p.Charset, 238);
  EXPECT_EQ(p.CodePage, 28592);
  p.AssignCharSet(128);
  EXPECT_EQ(p.CodePage, 932);

  TProperties box;
  box.Values[Prop::Height] = std::string("50%");
  for (int32_t i : {(int32_t)Prop::BorderTopStyle, (int32_t)Prop::BorderBottomStyle})
    box.Values[i] = std::string("solid");
  box.Values[Prop::BorderTopWidth] = box.Values[Prop::BorderBottomWidth] = std::string("2px");
  box.Values[Prop::PaddingTop] = box.Values[Prop::PaddingBottom] = std::string("3px");
  box.Values[Prop::BorderLeftWidth] = std::string("medium");
  box.Values[Prop::MarginLeft] = std::string("auto");
  TBoxPixels px;
  int32_t autos = 0;
  MarginsToPixels(box.GetBoxValues(), 300, 200, 16, 8, px, autos);
  EXPECT_EQ(px.Values[Prop::Height], 100 - 10);
  EXPECT_EQ(px.Values[Prop::BorderLeftWidth], 0);
  EXPECT_EQ(px.Values[Prop::BorderTopWidth], 2);
  EXPECT_EQ(px.Values[Prop::MarginLeft], AutoLength);
  EXPECT_EQ(px.Values[Prop::Width], AutoLength);
  EXPECT_EQ(autos, 2);

  // A percentage height less its borders (2 + 2) and paddings past the page's extent (2^27): each
  // padding is held at 134217728, and the difference, 100 - 4 - 2 * 134217728, lies below the
  // page and is held at its lower end.
  box.Values[Prop::PaddingTop] = box.Values[Prop::PaddingBottom] = std::string("1999999999px");
  MarginsToPixels(box.GetBoxValues(), 300, 200, 16, 8, px, autos);
  EXPECT_EQ(px.Values[Prop::PaddingTop], 134217728);
  EXPECT_EQ(px.Values[Prop::Height], -134217728);

  TProperties cell;
  cell.Values[Prop::PaddingLeft] = std::string("10%");
  cell.Values[Prop::PaddingTop] = std::string("4px");
  PaddingsToPixels(cell.GetBoxValues(), 16, 8, px);
  EXPECT_EQ(px.Values[Prop::PaddingLeft], -10);
  EXPECT_EQ(px.Values[Prop::PaddingTop], 4);
  EXPECT_EQ(px.Values[Prop::PaddingRight], -1);

  TBoxValues margins = cell.GetBoxValues();
  margins.Values.Set(Prop::MarginTop, ParagraphGap);
  margins.Values.Set(Prop::MarginBottom, std::string("1em"));
  bool topGap = false, bottomGap = true;
  VertMarginsToPixels(margins, 100, 16, 8, px, topGap, bottomGap);
  EXPECT_EQ(px.Values[Prop::MarginTop], 14);
  EXPECT_TRUE(topGap);
  EXPECT_EQ(px.Values[Prop::MarginBottom], 16);
  EXPECT_FALSE(bottomGap);

  EXPECT_EQ(ExtractUrl(std::string("url('a b.png') no-repeat")), "a b.png");
  EXPECT_EQ(AlignmentFromString("AbsMiddle"), AMiddle);
}

// A block's box values keep only the slots given, side by side in index order in a block of the
// node pool: giving a slot between others moves them. Each value
// given, in whatever order, reads back as given, also after others were given around it, and an
// overwritten slot keeps its place; the rest read as not given. Copies read alike and are apart
// from the original; what a move takes reads alike, and the slots it leaves read as none.
TEST(PropertiesTest, BoxValuesKeepEveryValueGivenWhateverTheOrder) {
  const struct {
    const char* Name;
    std::vector<int32_t> Order;
  } cases[] = {
      {"rising", {Prop::BackgroundColor, Prop::MarginTop, Prop::PaddingLeft, Prop::Width, Prop::Left}},
      {"falling", {Prop::Left, Prop::Width, Prop::PaddingLeft, Prop::MarginTop, Prop::BackgroundColor}},
      {"inward", {Prop::BackgroundColor, Prop::Left, Prop::MarginTop, Prop::Width, Prop::PaddingLeft}},
      {"outward", {Prop::Width, Prop::MarginTop, Prop::Left, Prop::BackgroundColor}},
      {"one", {Prop::BorderTopStyle}},
  };
  // The value each index is given: a text for some, a number for the others.
  auto valueOf = [](int32_t i) { return i % 2 ? TPropValue(std::to_string(i) + "px") : TPropValue(i * 3); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoxValues box;
    for (int32_t i : c.Order) {
      box.Values.Set(i, TPropValue(std::string("first")));
      box.Values.Set(i, valueOf(i));
    }
    const TBoxValues copy = box;
    box.Values.Set(c.Order.front(), 7);
    TBoxValues left = box;
    const TBoxValues taken = std::move(left);
    for (int32_t i = TBoxValues::First; i <= TBoxValues::Last; ++i) {
      const bool given = std::find(c.Order.begin(), c.Order.end(), i) != c.Order.end();
      EXPECT_TRUE(copy.Values.Get(i) == (given ? valueOf(i) : TPropValue())) << i;
      EXPECT_TRUE(box.Values.Get(i) == (i == c.Order.front() ? TPropValue(7) : copy.Values.Get(i))) << i;
      EXPECT_TRUE(taken.Values.Get(i) == box.Values.Get(i)) << i;
      EXPECT_FALSE(IsGiven(left.Values.Get(i))) << i;
    }
  }
}

// A slot given the value of another slot of the same box: giving it moves the slots into a new
// block and gives the old one back to the pool, so a value read from the slots must be the box's
// own before the write. Had reads handed out
// references into the slots, the value stored would be a moved or freed one: the sanitizer's
// poison on a pool block given back, or a value read as none.
TEST(PropertiesTest, ABoxSlotGivenFromAnotherKeepsTheValueWhereverTheSlotsMove) {
  const struct {
    const char* Name;
    std::vector<int32_t> Given;
    int32_t From, To;
  } cases[] = {
      {"below the source", {Prop::MarginTop, Prop::Width}, Prop::Width, Prop::BackgroundColor},
      {"above the source", {Prop::BackgroundColor, Prop::MarginTop}, Prop::BackgroundColor, Prop::Left},
      {"the fifth",
       {Prop::BackgroundColor, Prop::MarginTop, Prop::PaddingLeft, Prop::Width},
       Prop::PaddingLeft,
       Prop::MarginRight},
      {"the seventh",
       {Prop::BackgroundColor, Prop::MarginTop, Prop::MarginLeft, Prop::PaddingTop, Prop::Width, Prop::Height},
       Prop::Height,
       Prop::BorderTopColor},
      {"over a slot given", {Prop::MarginTop, Prop::Width}, Prop::Width, Prop::MarginTop},
  };
  // Texts, each the only holder of its copy once the box holds it.
  auto valueOf = [](int32_t i) { return TPropValue("a value long enough to be kept apart, " + std::to_string(i)); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoxValues box;
    for (int32_t i : c.Given) box.Values.Set(i, valueOf(i));
    box.Values.Set(c.To, box.Values.Get(c.From));
    for (int32_t i = TBoxValues::First; i <= TBoxValues::Last; ++i) {
      const bool given = std::find(c.Given.begin(), c.Given.end(), i) != c.Given.end();
      const TPropValue expected = i == c.To ? valueOf(c.From) : given ? valueOf(i) : TPropValue();
      EXPECT_TRUE(box.Values.Get(i) == expected) << i << ": " << TextOf(box.Values.Get(i));
    }
  }
}

// Boxes given the same values keep one copy of them once shared, and a write to one of them
// reaches no other: the copy is never changed once shared, the written box takes a copy of its
// own (shared again with any box alike). Three boxes of a margin, a padding and a border colour;
// the first is written, the other two keep what they had.
TEST(PropertiesTest, BoxValuesAlikeShareOneCopyAndAWriteReachesNoOther) {
  const TPropValue margin(8), padding(std::string("1em")), color(0xff);
  auto fill = [&](TBoxValues& box) {
    box.Values.Set(Prop::MarginTop, margin);
    box.Values.Set(Prop::PaddingLeft, padding);
    box.Values.Set(Prop::BorderTopColor, color);
  };
  auto given = [&](int32_t i) {
    return i == Prop::MarginTop        ? margin
           : i == Prop::PaddingLeft    ? padding
           : i == Prop::BorderTopColor ? color
                                       : TPropValue();
  };
  const struct {
    const char* Name;
    int32_t Slot;
    TPropValue Value;
    size_t Copies;  // kept for the three boxes after the write
  } cases[] = {
      {"a slot given, another value", Prop::MarginTop, TPropValue(0), 2},
      {"a slot given, another kind", Prop::PaddingLeft, TPropValue(4), 2},
      {"a slot not given", Prop::Width, TPropValue(std::string("50%")), 2},
      {"the value it has", Prop::BorderTopColor, TPropValue(0xff), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const size_t before = nodepool::LiveBlocks();
    TBoxValues boxes[3];
    for (TBoxValues& box : boxes) {
      fill(box);
      box.Values.Share();
    }
    EXPECT_EQ(nodepool::LiveBlocks() - before, 1u) << "copies of three boxes alike";
    boxes[0].Values.Set(c.Slot, c.Value);
    EXPECT_EQ(nodepool::LiveBlocks() - before, c.Copies);
    for (int32_t i = TBoxValues::First; i <= TBoxValues::Last; ++i) {
      EXPECT_TRUE(boxes[0].Values.Get(i) == (i == c.Slot ? c.Value : given(i))) << i;
      EXPECT_TRUE(boxes[1].Values.Get(i) == given(i)) << i;
      EXPECT_TRUE(boxes[2].Values.Get(i) == given(i)) << i;
    }
    // Written back, the first is alike the others again and shares their copy (a slot once given
    // stays given).
    if (c.Slot == Prop::Width) continue;
    boxes[0].Values.Set(c.Slot, given(c.Slot));
    EXPECT_EQ(nodepool::LiveBlocks() - before, 1u) << "written back";
  }
}

TEST(PropertiesTest, FontFamiliesAndFontInfo) {
  std::string list = " 'Helvetica' , helvetica, serif,monospace";
  EXPECT_EQ(NextFontFamily(list), "Helvetica");
  EXPECT_EQ(NextFontFamily(list), "Arial");
  EXPECT_EQ(NextFontFamily(list), "Times New Roman");
  EXPECT_EQ(NextFontFamily(list), "Courier New");
  EXPECT_EQ(list, "");
  EXPECT_EQ(FirstInstalledFont("NoSuchFace, \"Arial\", serif"), "Arial");
  EXPECT_EQ(FirstInstalledFont("NoSuchFace, AlsoMissing"), "");
  TProperties p;
  p.DefaultFontFamily = "Default";
  p.Values[Prop::FontFamily] = std::string("NoSuchFace");
  p.Values[Prop::FontWeight] = std::string("600");
  p.Values[Prop::TextDecoration] = std::string("underline line-through");
  p.Values[Prop::FontSize] = 10.5;
  ThtFontInfo info;
  p.GetFontInfo(info);
  EXPECT_EQ(info.Name, "Default");
  EXPECT_EQ(info.Style, fsBoldBit);
  EXPECT_DOUBLE_EQ(info.Size, 10.5);
  p.Values[Prop::FontWeight] = std::string("599");
  p.GetFontInfo(info);
  EXPECT_EQ(info.Style, 0);
}

// Pages leave thousands of elements open, each with a set on the stack. One alike the sets below
// it (nested in its own kind, or a few kinds in turn) takes their values, names and title rather
// than copies, and the stack lists it without a tree node an entry: what a set stands for then
// is a few hundred bytes, where it was over 500. Counted as the heap the second 10,000 of 20,000
// open elements of each kind take, all left open, so that blocks given back before serve only
// the first.
TEST_F(CascadeTest, AnElementLeftOpenKeepsAFewHundredBytes) {
#if !defined(HEAP_PEAK_ASAN)
  GTEST_SKIP() << "the heap is counted under the address sanitizer";
#endif
  struct TElement {
    std::string Tag, Class, Title;
  };
  struct TCase {
    const char* Name;
    std::vector<TElement> Kinds;  // opened in turn
  } const cases[] = {
      {"bold in bold", {{"b", "", ""}}},
      {"four kinds in turn", {{"b", "", ""}, {"i", "", ""}, {"u", "", ""}, {"font", "", ""}}},
      {"spans of a class, each with the title of the first", {{"span", "note", "a note"}}},
  };
  constexpr int kOpen = 10000;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    size_t next = 0;
    auto open = [&](int count) {
      for (int i = 0; i < count; ++i, next = (next + 1) % c.Kinds.size()) {
        const TElement& e = c.Kinds[next];
        TProperties* set = PropStack->NewSet(e.Tag, *PropStack->TopProp());
        PropStack->Add(set);
        set->Combine(Styles, e.Tag, e.Class, "", "", e.Title, nullptr);
      }
    };
    open(kOpen);
    int64_t bytes = 0;
    {
      const THeapPeak heap;
      open(kOpen);
      bytes = heap.Bytes();
    }
    EXPECT_LT(static_cast<double>(bytes) / kOpen, 320) << "bytes an open element";
    EXPECT_EQ(PropStack->TopProp()->Title, c.Kinds[0].Title);
  }
  EXPECT_EQ(PropStack->Count(), 1 + 2 * kOpen * static_cast<int32_t>(std::size(cases)));
}

// An element that changes nothing of its parent's values (a B in a B) makes no copy of them; one
// that does (an I in a B, a table, a B in a bordered span) has its own. A value written later
// (an attribute) reaches the element alone, never the parent it shared with.
TEST_F(CascadeTest, AnElementThatChangesNothingMakesNoCopyOfItsValues) {
  Sheet("span.box { border-style: solid }");
  struct TCase {
    std::vector<std::string> Parents;  // tags, the last with the class given
    std::string Class, Tag;
    bool Shares;
  } const cases[] = {
      {{"b"}, "", "b", true},  {{"b", "i"}, "", "b", true},  // B sets what it is given already
      {{"b"}, "", "i", false}, {{"b"}, "", "table", false}, {{"span"}, "box", "b", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag + " in " + c.Parents.back());
    for (size_t i = 0; i < c.Parents.size(); ++i) {
      TProperties* set = PropStack->NewSet(c.Parents[i], *PropStack->TopProp());
      PropStack->Add(set);
      set->Combine(Styles, c.Parents[i], i + 1 == c.Parents.size() ? c.Class : "", "", "", "", nullptr);
    }
    TProperties& parent = *PropStack->TopProp();
    TProperties* set = PropStack->NewSet(c.Tag, parent);
    PropStack->Add(set);
    set->Combine(Styles, c.Tag, "", "", "", "", nullptr);
    EXPECT_EQ(!set->Values.Alone(), c.Shares);
    const TPropValue parentColor = parent.Values[Prop::Color];
    set->SetFromAttribute(static_cast<int32_t>(Lime), Prop::Color);
    EXPECT_EQ(ColorOf(*set), Lime);
    EXPECT_EQ(parent.Values[Prop::Color], parentColor);
    while (PropStack->Count() > 1) PropStack->RemoveAt(PropStack->Count() - 1);
  }
}

TEST_F(CascadeTest, LinkFontsLeaveTheStackAsItWas) {
  Sheet("a:visited { color: green } a:hover { font-weight: bold }");
  Push("div");
  int32_t before = PropStack->Count();
  TProperties& a = Push("a", "", "", "link");
  EXPECT_EQ(PropStack->Count(), before + 1);
  ASSERT_TRUE(a.UseLinkFonts);
  ASSERT_NE(a.LinkFonts, nullptr);
  EXPECT_EQ(a.LinkFonts->Fonts[0].Color, 0x0000EEu);
  EXPECT_EQ(a.LinkFonts->Fonts[1].Color, Green);
  EXPECT_EQ(a.LinkFonts->Fonts[2].Style & fsBoldBit, fsBoldBit);
  EXPECT_EQ(a.LinkFonts->Fonts[0].Style & fsUnderlineBit, fsUnderlineBit);
}

// The four fonts of a link (link, visited, hover, hover over visited) under sheets that name no
// link state, which most pages are and which take a shorter road, and under those that do. The
// default sheet's links are 0x0000EE and underlined, visited links 0x800080, hovered ones
// OverColor; class rules reach the states through the link's own style, ID rules and the inline
// style are met again by each state.
TEST_F(CascadeTest, FontsOfTheLinkStates) {
  constexpr uint32_t Link = 0x0000EE, Visited = 0x800080;
  constexpr uint8_t U = fsUnderlineBit, B = fsBoldBit;
  struct Case {
    const char* name;
    const char* sheet;
    const char* cls;
    const char* id;
    bool inlineBlue;
    uint32_t colors[4];
    uint8_t styles[4];
  };
  const Case cases[] = {
      {"default sheet alone", "", "", "", false, {Link, Visited, OverColor, OverColor}, {U, U, U, U}},
      {"link colour given to every state",
       ":link { color: lime }",
       "",
       "",
       false,
       {Lime, Lime, Lime, Lime},
       {U, U, U, U}},
      {"tag rule",
       "a { color: red; text-decoration: none }",
       "",
       "",
       false,
       {Red, Visited, OverColor, OverColor},
       {0, 0, 0, 0}},
      {"class rule",
       ".x { font-weight: bold }",
       "x",
       "",
       false,
       {Link, Visited, OverColor, OverColor},
       {U | B, U | B, U | B, U | B}},
      {"ID rule", "#n { color: red }", "", "n", false, {Red, Red, Red, Red}, {U, U, U, U}},
      {"inline style", "", "", "", true, {Blue, Blue, Blue, Blue}, {U, U, U, U}},
      {"hover rule",
       "a:hover { color: red; font-weight: bold }",
       "",
       "",
       false,
       {Link, Visited, Red, Red},
       {U, U, U | B, U | B}},
      {"visited rule", "a:visited { color: green }", "", "", false, {Link, Green, OverColor, OverColor}, {U, U, U, U}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet(c.sheet);
    TProperties blue;
    blue.Values[Prop::Color] = static_cast<int32_t>(Blue);
    Push("div");
    const TProperties& a = Push("a", c.cls, c.id, "link", c.inlineBlue ? &blue : nullptr);
    ASSERT_NE(a.LinkFonts, nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(a.LinkFonts->Fonts[i].Color, c.colors[i]) << "font " << i;
      EXPECT_EQ(a.LinkFonts->Fonts[i].Style, c.styles[i]) << "font " << i;
      EXPECT_EQ(a.LinkFonts->Fonts[i].Name, a.LinkFonts->Fonts[0].Name) << "font " << i;
    }
    PropStack->Clear();
    SetUp();
  }
}

}  // namespace

namespace {

TEST(PropertiesTest, FontsAreMadeOnceAndHandedOutAsCopies) {
  TProperties p;
  p.DefaultFontFamily = "Arial";
  p.Values[Prop::FontFamily] = std::string("NoSuchFace, Courier New");
  p.Values[Prop::FontSize] = 12.0;
  p.Values[Prop::FontWeight] = std::string("bold");
  p.Values[Prop::Color] = 0x0000FF;
  p.Values[Prop::LetterSpacing] = std::string("0.5em");
  std::unique_ptr<TMyFont> a(p.GetFont()), b(p.GetFont());
  ASSERT_NE(a.get(), b.get());
  EXPECT_EQ(a->Name(), "Courier New");
  EXPECT_EQ(a->Height(), -16);  // 12 points at 96 pixels per inch
  EXPECT_TRUE(a->Style().Contains(fsBold));
  EXPECT_EQ(a->Color(), 0x0000FF);
  EXPECT_GT(a->tmHeight, 0);
  EXPECT_EQ(b->tmHeight, a->tmHeight);
  EXPECT_EQ(b->tmAveCharWidth, a->tmAveCharWidth);
  ASSERT_GT(p.EmSize, 0);
  EXPECT_EQ(p.ExSize, p.EmSize / 2);
  EXPECT_EQ(a->CharExtra, RoundInt(p.EmSize * 0.5));
  TProperties normal;
  normal.DefaultFontFamily = "Arial";
  normal.Values[Prop::FontSize] = 10.0;
  normal.Values[Prop::LetterSpacing] = std::string("normal");
  std::unique_ptr<TMyFont> c(normal.GetFont());
  EXPECT_EQ(c->CharExtra, 0);
  EXPECT_EQ(c->Name(), "Arial");
}

TEST(PropertiesTest, EverySizeYieldsAFontOfAtMost2048Pixels) {
  // At 96 pixels per inch a point is 4/3 pixels: 1536 points are 2048 pixels. Sizes beyond that,
  // however absurd (font-size: 1e30px, or past what 32 bits hold), give the tallest font.
  const struct {
    double Points;
    int32_t Height;
  } cases[] = {
      {12, -16}, {1535.25, -2047}, {1536, -2048}, {1e30, -2048}, {3e9, -2048}, {1099511627776.0, -2048}, {-1e30, 2048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Points);
    TProperties p;
    p.DefaultFontFamily = "Arial";
    p.Values[Prop::FontSize] = c.Points;
    std::unique_ptr<TMyFont> font;
    ASSERT_NO_THROW(font.reset(p.GetFont()));
    EXPECT_EQ(font->Height(), c.Height);
  }
}

}  // namespace
