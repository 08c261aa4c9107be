// Pages large in one way: what a table cell, a character of a long word and a picture cost, and
// that a page of many links is read without searching its links for each new one.
#include <malloc.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/NodePool.h"
#include "platform/runtime/TestProbes.h"
#include "tests/AllocationCount.h"
#include "tests/HeapPeak.h"
#include "tests/ProcessorTime.h"
#include "tests/html/GeneratedPage.h"
#include "tests/html/HtmlSections/ModelFixture.h"
#include "tests/html/TestGif.h"

#if defined(__SANITIZE_ADDRESS__)
#define PAGE_SIZE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGE_SIZE_ASAN 1
#endif
#endif
#if defined(PAGE_SIZE_ASAN)
// The sanitizer's count of the bytes in use (its allocator interface; not every compiler ships
// the header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;

// Bytes the program holds on the heap now (the address sanitizer counts what was asked for).
double HeapInUse() {
#if defined(PAGE_SIZE_ASAN)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}

// The table cells of a cell's sections, tables inside tables too.
int CountCells(TCellBasic* cell) {
  int count = 0;
  for (int32_t i = 0; i < cell->Count(); ++i) {
    TSectionBase* s = cell->Section(i);
    if (auto* block = dynamic_cast<TBlock*>(s)) count += CountCells(block->ContentCell);
    if (auto* table = dynamic_cast<ThtmlTable*>(s))
      for (int32_t r = 0; r < table->Rows->Count(); ++r)
        for (int32_t c = 0; c < table->Row(r)->Count(); ++c)
          if (TCellObj* cellObj = table->Row(r)->Cell(c)) count += 1 + CountCells(cellObj->Cell);
  }
  return count;
}

class ModelPageSizeTest : public ModelTest {
 protected:
  // A second root beside the fixture's, parsed and laid out at 600 pixels.
  std::unique_ptr<TSectionList> LoadApart(const std::string& page) {
    auto doc = std::make_unique<TSectionList>(TestView(), Panel);
    doc->ImageCache = Cache.get();
    TDocumentDefaults defaults;
    defaults.FontName = defaults.PreFontName = "Courier New";
    defaults.FontSize = 12;
    doc->SetDefaults(defaults);
    ParseHtmlDocument(page, doc.get(), {}, {}, TestView(), {}, {});
    TCanvasPicture picture(600, 400);
    int32_t max = 0, position = 0;
    doc->Layout(&picture.Canvas, 0, 600, 400, 0, max, position);
    return doc;
  }
  // What the probe counts while a page of the piece over and over is read and laid out, for each
  // piece.
  double CountedAPiece(const uint64_t& probe, const char* piece, int pieces) {
    std::string page;
    for (int i = 0; i < pieces; ++i) page += piece;
    const uint64_t before = probe;
    auto doc = LoadApart(page);
    return static_cast<double>(probe - before) / pieces;
  }
};

// A cell of a table holds its place in the grid, its spacing and borders, its content cell and
// that cell's text: the text section of a short number, its one run and its one line. Measured
// as what a page of 20,000 cells takes beyond one of 10,000, so that what every page takes once
// (and the reader's buffers) counts for nothing.
TEST_F(ModelPageSizeTest, ATableCellTakesWhatItHoldsAndNoMore) {
  constexpr int kCells = 10000;
  auto warm = LoadApart(TablePage(kCells, 100));
  const double before = HeapInUse();
  auto doc = LoadApart(TablePage(2 * kCells, 100));
  const double perCell = (HeapInUse() - before) / (2 * kCells);
  EXPECT_LT(perCell, 1700) << "bytes a cell";
  EXPECT_EQ(CountCells(doc.get()), 2 * kCells);
}

// In the program every request for memory passes the leak tracker, which walks the stack and
// puts some 600 bytes in front of the block. A cell keeps no block of its own (its objects come
// from the node pool, a row's list serves ten cells here), and laying the page out again at
// another width asks for nothing cell by cell.
TEST_F(ModelPageSizeTest, ACellAndItsLayoutAskTheHeapForNothingOfTheirOwn) {
  constexpr int kCells = 20000;
  auto warm = LoadApart(TablePage(100, 10));
  std::unique_ptr<TSectionList> doc;
  ptrdiff_t kept = 0;
  {
    TAllocationCount count;
    doc = LoadApart(TablePage(kCells, 10));
    kept = count.Kept();
  }
  EXPECT_LT(static_cast<double>(kept) / kCells, 0.15) << "blocks kept a cell";
  TCanvasPicture picture(500, 400);
  int32_t max = 0, position = 0;
  TAllocationCount count;
  doc->Layout(&picture.Canvas, 0, 500, 400, 0, max, position);
  EXPECT_LT(count.Requests(), 100u) << "requests of a layout of " << kCells << " cells";
  EXPECT_EQ(CountCells(doc.get()), kCells);
}

// What the model does with a page (the steps it counts) and keeps of it: the blocks of the node
// pool it holds and those it asked the heap for, counted so that blocks given back before (by an
// earlier page or test) and taken again count too.
struct TWork {
  double Steps, Blocks;
};

// Pages of one shape at two sizes, the second twice the first: what the model does and keeps grows
// as the page does, however the page is made. Each shape once cost far more: a spanned table slot
// was a cell of its own (a thousand a row of COLSPAN=1000, made and then dropped column by column,
// and a staircase of row spans holds half a square of them); a block ordered its sections for painting by looking
// through those it had for each new one; a paragraph's runs were looked through from one end for every measuring step,
// and its finished text lost each soft hyphen by moving all that followed. Elements left open
// piled up on the parser's stack: an end tag made every set above its element inherit again, a
// rule on an element's ancestors looked at every open one for each element, and each open element
// kept a whole style set and a font of its own, even where it was alike one opened a few tags
// before (tags of a few kinds in turn); the most the heap holds while such a page is read is
// bounded too, in bytes for each byte of the page. A block of a paragraph or item left open kept
// its own copy of the twenty-odd box values the default sheet gives every one, and an item its
// own copy of its marker's font.
TEST_F(ModelPageSizeTest, WorkAndMemoryGrowAsThePageWhateverItsShape) {
  auto links = [](size_t bytes) { return LinksPage(bytes, 0); };
  struct TCase {
    const char* Name;
    std::function<std::string(size_t)> Make;
    size_t Bytes;
    double BlocksPerKB;         // of the page, how many blocks the model may keep; it takes up to 10,000 steps
    double PeakPerByte = 1000;  // heap held at most while the larger page is read, for each of its bytes
  } const cases[] = {
      // About 32 rows a kilobyte: a cell, its row, its content and its text take some eight.
      {"rows of a cell spanning a thousand columns", ColSpanRowsPage, 16 << 10, 600},
      {"a staircase of row spans", RowSpanStairsPage, 16 << 10, 600},
      {"short paragraphs", ParagraphsPage, 64 << 10, 1000},
      {"one paragraph of links", links, 64 << 10, 500},
      {"one paragraph of bold words", BoldWordsPage, 64 << 10, 700},
      {"one paragraph of soft hyphens", SoftHyphensPage, 64 << 10, 100},
      {"end tags closed out of order", EndsOutOfOrderPage, 32 << 10, 20, 150},
      {"fonts of two colours closed out of order", FontEndsOutOfOrderPage, 32 << 10, 20, 60},
      {"bold words left open in nested blocks", UnclosedInDivsPage, 32 << 10, 800, 40},
      {"bold words left open", UnclosedBoldPage, 32 << 10, 800, 40},
      {"a font left open in each paragraph", FontPerParagraphPage, 64 << 10, 600, 40},
      {"ten kinds of tags left open", TenKindsUnclosedPage, 32 << 10, 800, 12},
      {"spans, fonts, links and underlines left open", OtherInlineUnclosedPage, 32 << 10, 700, 120},
      {"blocks closing what was opened in them", BlocksClosingInlinePage, 64 << 10, 700, 40},
      {"tables inside fonts left open", TablesInOpenInlinePage, 64 << 10, 900, 100},
      {"lists left open", ListsLeftOpenPage, 64 << 10, 300, 40},
      // Every DIV and list item nests the blocks after it, up to the depth limit; each paragraph
      // and item is a block of its own.
      {"ten kinds of tags left open, blocks and items among them", NestingTenKindsPage, 32 << 10, 900, 90},
      {"quotations nested deep", DeepQuotesPage, 32 << 10, 800, 40},
      {"paragraphs left open", OpenParagraphsPage, 32 << 10, 1600, 21},
      {"list items left open", OpenListItemsPage, 32 << 10, 1600, 53},
      {"text areas", TextAreasPage, 32 << 10, 800, 100},
      {"tables ten deep", DeepTablesPage, 64 << 10, 800, 40},
  };
  std::vector<std::unique_ptr<TSectionList>> kept;
  double peak = 0;
  auto workOf = [&](const std::string& page) {
    const uint64_t steps = TProbes::ModelSteps;
    const double pooled = static_cast<double>(nodepool::LiveBlocks());
    TAllocationCount count;
    THeapPeak held;
    kept.push_back(LoadApart(page));
    peak = static_cast<double>(held.Bytes());
    TCanvasPicture picture(600, 400);
    kept.back()->Paint(&picture.Canvas, Rect(0, 0, 600, 400), 6000, 0, 0, 0, 0);
    return TWork{static_cast<double>(TProbes::ModelSteps - steps),
                 static_cast<double>(nodepool::LiveBlocks()) - pooled + static_cast<double>(count.Kept())};
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string smaller = c.Make(c.Bytes), larger = c.Make(2 * c.Bytes);
    // The larger page first: the blocks the smaller one's parse gives back to the pool would hide
    // half of the larger one's peak.
    const TWork twice = workOf(larger);
    const double largerPeak = peak;
    const TWork once = workOf(smaller);
    peak = largerPeak;
    EXPECT_LT(twice.Steps / once.Steps, 2.3) << once.Steps << " steps, then " << twice.Steps;
    EXPECT_LT(twice.Blocks / once.Blocks, 2.3) << once.Blocks << " blocks, then " << twice.Blocks;
    EXPECT_LT(twice.Blocks / (static_cast<double>(larger.size()) / 1024), c.BlocksPerKB);
    EXPECT_LT(twice.Steps / (static_cast<double>(larger.size()) / 1024), 10000);
    EXPECT_LT(peak / static_cast<double>(larger.size()), c.PeakPerByte) << "bytes of heap at most";
    kept.clear();
  }
}

// A paragraph left open is a block with its content cell and a text section with its run and line,
// all from the node pool (list items outside a list nest, and share more): a page of nothing else
// keeps them by the hundred thousand. Measured as what a page of 2N takes beyond one of N, with the
// sanitizer's guards between pool blocks. A block once kept a slot for each of its 28 box values,
// given or not: 440 bytes more a block, some 90 bytes of memory for each byte of such a page.
TEST_F(ModelPageSizeTest, AParagraphOrItemLeftOpenTakesWhatItHolds) {
  constexpr int kPieces = 10000;
  const struct {
    const char* Piece;
    double Bytes;  // at most, for each
  } cases[] = {{"<p>x ", 1900}, {"<li>x ", 750}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Piece);
    auto page = [&](int count) {
      std::string text;
      for (int i = 0; i < count; ++i) text += c.Piece;
      return text;
    };
    auto warm = LoadApart(page(kPieces));
    const double before = HeapInUse();
    auto doc = LoadApart(page(2 * kPieces));
    const double after = HeapInUse();
    auto once = LoadApart(page(kPieces));
    const double perPiece = (after - before - (HeapInUse() - after)) / kPieces;
    EXPECT_LT(perPiece, c.Bytes) << "bytes a piece";
  }
}

// In the program every request for memory passes the leak tracker (a stack walk, and some 600
// bytes in front of a block it keeps). Pages of tags left open make a section for nearly every
// word, by the hundred thousand: finishing a section's text once asked for a list of every unit
// it kept (and more for the blanks it dropped), and a control's or a list marker's one character
// came in a token of its own. Counted per tag, parse and layout, with what the parser asks for as
// it reads.
TEST_F(ModelPageSizeTest, TagsLeftOpenAskTheHeapForLittle) {
  constexpr int kPieces = 4000;
  const struct {
    const char* Name;
    const char* Piece;
    int Tags;         // in a piece
    double Requests;  // at most, a tag
  } cases[] = {
      {"paragraphs", "<p>x ", 1, 2.5},
      {"list items", "<li>x ", 1, 1.5},
      {"quotations", "<blockquote>x ", 1, 0.5},
      // Two blanks and a soft hyphen: finishing drops a unit for each rule.
      {"short paragraphs with blanks and hyphens", "<p>a  b&shy;c", 1, 6.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string page;
    for (int i = 0; i < kPieces; ++i) page += c.Piece;
    auto warm = LoadApart(page);
    warm.reset();
    std::unique_ptr<TSectionList> doc;
    double requests = 0;
    {
      TAllocationCount count;
      doc = LoadApart(page);
      requests = static_cast<double>(count.Requests());
    }
    EXPECT_LT(requests / (static_cast<double>(kPieces) * c.Tags), c.Requests) << requests << " requests";
  }
}

// A paragraph or an item left open changes its margins, not its font: its style set takes the
// font of the set below it. Each once made a font of its own, alike the one below in all but the
// object, and measured it on the screen: a page of such tags made a font a tag.
TEST_F(ModelPageSizeTest, BlocksLeftOpenThatKeepTheFontMakeNoneOfTheirOwn) {
  constexpr int kPieces = 2000;
  for (const char* piece : {"<p>x ", "<li>x ", "<blockquote>x ", "<p style=\"margin-top:3px\">x "}) {
    SCOPED_TRACE(piece);
    // A few for the page, not one for each piece.
    EXPECT_LE(CountedAPiece(TProbes::FontsMade, piece, kPieces), 4.0 / kPieces);
  }
}

// Laying out a paragraph asks for the widest of its lines and of its words: a paragraph of one
// word (a page of short paragraphs or table cells) measured that word twice, once for each. Text
// is measured run by run (here one run a paragraph); each stretch measured is counted, in the
// parse and layout of the page. Lines are broken without this count.
TEST_F(ModelPageSizeTest, AParagraphOfOneWordIsMeasuredOnceForItsWidths) {
  const struct {
    const char* Piece;
    double Measures;  // a paragraph's
  } cases[] = {
      {"<p>x ", 1},
      {"<li>x ", 1},
      // The line, then each word.
      {"<p>two words ", 3},
      // A break ends the text there: two texts of a word each.
      {"<p>two<br>lines ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Piece);
    EXPECT_EQ(CountedAPiece(TProbes::TextMeasures, c.Piece, 2000), c.Measures);
  }
}

// Paragraphs alike share one set of box values, and at one width convert it to the same pixels:
// a page of them converted it once for each paragraph at each layout. List items outside a list
// nest, each narrower than the one it is in, and are given no box values of their own. Counted in
// the parse and layout of the page.
TEST_F(ModelPageSizeTest, ParagraphsAlikeConvertTheirBoxValuesOnce) {
  constexpr int kPieces = 2000;
  for (const char* piece : {"<p>x ", "<p style=\"margin-left:3px;padding-top:1em\">x ", "<li>x "}) {
    SCOPED_TRACE(piece);
    // A few for the page (its body and the first paragraph), not one for each paragraph.
    EXPECT_LE(CountedAPiece(TProbes::BoxConversions, piece, kPieces), 4.0 / kPieces);
  }
}

// Blocks left open nest one in another, up to the parser's depth limit: each block's layout asks
// for the width range of what it holds, which takes in the ranges of all the blocks inside it, and
// once asked them all again, the innermost as often as it was deep. A layout takes a few steps
// for each element, and twice the steps for twice the elements.
TEST_F(ModelPageSizeTest, BlocksNestedDeepAreMeasuredOnceALayout) {
  const struct {
    const char* Name;
    const char* Piece;
    int Count;  // the pieces of the smaller page
    int Tags;   // in a piece
  } cases[] = {
      {"divisions, all nested", "<div>x ", 90, 1},
      {"quotations, past the depth limit", "<blockquote>x ", 1500, 1},
      {"ten kinds in turn", "<b>x <i>x <u>x <span>x <font color=red>x <div>x <a href=\"#x\">x <td>x <li>x <p>x ", 300,
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto layoutSteps = [&](int count) {
      std::string page;
      for (int i = 0; i < count; ++i) page += c.Piece;
      auto doc = LoadApart(page);
      TCanvasPicture picture(500, 400);
      int32_t max = 0, position = 0;
      const uint64_t steps = TProbes::ModelSteps;
      doc->Layout(&picture.Canvas, 0, 500, 400, 0, max, position);
      return static_cast<double>(TProbes::ModelSteps - steps);
    };
    const double once = layoutSteps(c.Count), twice = layoutSteps(2 * c.Count);
    EXPECT_LT(twice / once, 2.3) << once << " steps, then " << twice;
    EXPECT_LT(twice / (2 * c.Count * c.Tags), 10.0) << "steps an element";
  }
}

// Elements left open by the thousand, each alike the one below it in all that its text is drawn
// and measured with, keep no run of their own once the page is read: the text under them goes on
// in the run below, and a paragraph keeps one list of the places where their text began (each
// element once kept a run, and one whose set was not the one below it a font too). A page of such
// words keeps about as many objects as the same words without the elements, and as much text.
TEST_F(ModelPageSizeTest, WordsUnderElementsThatChangeNoFontKeepNoRunsOfTheirOwn) {
  constexpr int kWords = 20000;
  std::string divs;
  for (int i = 0; i < 200; ++i) divs += "<div>";
  struct TCase {
    const char* Name;
    std::string Head;
    const char* Word;
    const char* Plain = "x ";  // the word without its elements
    int Words = kWords;        // how many
    int Elements = 1;          // in a word
  } const cases[] = {
      {"bold words", "<p><b>", "<b>x "},
      {"bold words in nested blocks", divs + "<b>", "<b>x "},
      {"italic words", "<p><i>", "<i>x "},
      {"spans that set nothing", "<p>", "<span>x "},
      {"fonts of one colour", "<p><font color=red>", "<font color=red>x "},
      {"underlined words under one another", "<p><u>", "<u>x "},
      {"emphasis in bold italics", "<p><b><i>", "<em><strong>x "},
      // Eight kinds in turn, each paragraph's sets with fonts of their own, all bold italics once
      // the first eight are open.
      {"eight kinds left open", "<p>", "<p>x <font>x <b>x <i>x <em>x <strong>x <span>x <cite>x ", "<p>x x x x x x x x ",
       kWords / 8, 8},
  };
  std::vector<std::unique_ptr<TSectionList>> kept;
  auto objectsKept = [&](const std::string& page) {
    const double pooled = static_cast<double>(nodepool::LiveBlocks());
    TAllocationCount count;
    kept.push_back(LoadApart(page));
    return static_cast<double>(nodepool::LiveBlocks()) - pooled + static_cast<double>(count.Kept());
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string plain = c.Head, tagged = c.Head;
    for (int i = 0; i < c.Words; ++i) {
      plain += c.Plain;
      tagged += c.Word;
    }
    const double plainObjects = objectsKept(plain), taggedObjects = objectsKept(tagged);
    EXPECT_LT((taggedObjects - plainObjects) / (c.Words * c.Elements), 0.2)
        << plainObjects << " objects, then " << taggedObjects;
    EXPECT_EQ(kept[1]->DocumentPositions(), kept[0]->DocumentPositions());
    kept.clear();
  }
}

// One word of a million letters: once laid out and painted, the page holds its text (two bytes
// a letter) and a break flag a letter; the reader's buffers and the text layer's working copies
// are given back. The visible start is drawn as a short word's is.
TEST_F(ModelPageSizeTest, ALongWordTakesAFewBytesALetterAndShowsItsStart) {
  constexpr size_t kLetters = 1000000;
  Load(LongWordPage(200));
  Layout(600);
  Paint();
  const TCanvasPicture& shortWord = *Picture;
  const double before = HeapInUse();
  auto doc = LoadApart(LongWordPage(kLetters));
  TCanvasPicture longWord(600, 300);
  doc->Paint(&longWord.Canvas, Rect(0, 0, 600, 300), 6000, 0, 0, 0, 0);
  EXPECT_LT((HeapInUse() - before) / kLetters, 5.0) << "bytes a letter";
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x) differing += shortWord.Pixel(x, y) != longWord.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// The document's link runs are many on a long page: a new link run was looked for among all of
// them before it was added. With a million runs listed already, two thousand links are read in
// the time of two thousand links, not of two billion comparisons.
TEST_F(ModelPageSizeTest, ANewLinkRunIsNotLookedForAmongTheDocumentsLinkRuns) {
  Load("<p>x</p>");
  TFontObj* plain = Text(u"x")->Fonts->Run(0);
  for (int i = 0; i < 1000000; ++i) Doc->LinkFonts->Add(plain);
  const std::string page = LinksPage(60000);
  int32_t links = 0;
  for (size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1)) ++links;
  const double start = ThreadSeconds();
  ParseHtmlDocument(page, Doc.get(), {}, {}, TestView(), {}, {});
  const double seconds = ThreadSeconds() - start;
  EXPECT_GT(links, 1500);
  EXPECT_EQ(Doc->LinkFonts->Count(), 1000000 + links);
  EXPECT_LT(seconds, 1.0);
  Doc->LinkFonts->Clear();
}

// A link run that is made a link again stays once in the list; a run dropped with an empty
// section leaves it.
TEST_F(ModelPageSizeTest, LinkRunsStandOnceInTheListAndLeaveItWhenDropped) {
  Load("<p><a href=#a>one <b>two</b></a> <a href=#b></a></p><p><a href=#c></a></p>");
  std::vector<TFontObj*> runs;
  for (int32_t i = 0; i < Doc->LinkFonts->Count(); ++i)
    runs.push_back(static_cast<TFontObj*>(Doc->LinkFonts->Items(i)));
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(std::adjacent_find(runs.begin(), runs.end()), runs.end());
  for (TFontObj* run : runs) {
    EXPECT_TRUE(run->InLinkFonts);
    EXPECT_EQ(run->Section, Text(u"one"));
  }
}

// Pictures whose screens are 65535 x 767 take about 201 MB each decoded: two fit the budget of
// 512 MB, the third and fourth show as the missing picture. The next page's pictures find room,
// since the first page's are no longer used.
TEST_F(ModelPageSizeTest, PicturesPastTheBudgetShowAsMissing) {
  using namespace testgif;
  const std::string folder = CreateTempDir("html-page-size-");
  ModelViewer().Folder = folder;
  for (int i = 0; i < 6; ++i) {
    // A large screen, each of its own colour, under a row across it: data enough to fill the
    // screen, which a screen larger than its data could fill would not be.
    const Bytes gif = MakeGif(65535, 767, {{0, 0, 65535, 1, Uncompressed(Bytes(65535, static_cast<uint8_t>(i % 4)))}});
    std::ofstream(folder + "/big" + std::to_string(i) + ".gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  }
  auto shown = [this](int count) {
    std::vector<bool> result;
    TSection* section = OfClass<TSection>().at(0);
    for (int i = 0; i < count; ++i)
      result.push_back(static_cast<TImageObj*>(section->Images->Obj(i))->Image != MissingImageBitmap);
    return result;
  };
  Load("<p><img src=big0.gif><img src=big1.gif><img src=big2.gif><img src=big3.gif></p>");
  Layout(600);
  EXPECT_EQ(shown(4), (std::vector<bool>{true, true, false, false}));
  EXPECT_LE(Cache->HeldBytes(), PictureBudget);
  Doc->ClearDocument();
  Cache->PurgeCache();
  Load("<p><img src=big4.gif><img src=big5.gif></p>");
  Layout(600);
  EXPECT_EQ(shown(2), (std::vector<bool>{true, true}));
  EXPECT_LE(Cache->HeldBytes(), PictureBudget);
  Doc->ClearDocument();
  fs::remove_all(folder);
}

// Text is measured word by word on the one device context of the layout: finding that DC
// behind its handle once per word (a search of the table of drawing objects under its lock)
// cost a page of a hundred thousand words as much again as measuring them. A page of twice the
// words finds the DC as often as the smaller one.
TEST_F(ModelPageSizeTest, TheDcIsFoundOnceForAPagesWordsNotOnceAWord) {
  const struct {
    const char* Name;
    std::string (*Make)(size_t);
  } cases[] = {
      {"one table cell holding all the text", HugeCellPage},
      {"short paragraphs", ParagraphsPage},
      {"one paragraph of bold words", BoldWordsPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto lookups = [&](size_t bytes) {
      const std::string page = c.Make(bytes);
      const uint64_t before = TProbes::DcTableLookups;
      LoadApart(page);
      return TProbes::DcTableLookups - before;
    };
    // Some 2,000 words, then 4,000.
    const uint64_t once = lookups(16 << 10), twice = lookups(32 << 10);
    EXPECT_LE(twice, once + 2) << once << " lookups, then " << twice;
  }
}

}  // namespace
