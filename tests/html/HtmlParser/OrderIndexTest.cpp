// The list of the stack's sets by their place: every answer as an ordered map of the same entries
// gives it, through appends, entries put in and taken out in the middle of long runs, and runs
// split and emptied; what a long list asks of the node pool, and the work of a long list whose
// entries come and go at its lower end.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "html/HtmlParser.h"
#include "platform/runtime/NodePool.h"
#include "platform/runtime/TestProbes.h"

namespace {

struct TItem {
  uint64_t Order;
};

class OrderIndexTest : public ::testing::Test {
 protected:
  // Checks every question at the place against the map.
  void ExpectAnswersAt(uint64_t order) {
    SCOPED_TRACE(order);
    auto below = Reference.lower_bound(order);
    EXPECT_EQ(Index.Below(order), below == Reference.begin() ? nullptr : std::prev(below)->second);
    auto above = Reference.upper_bound(order);
    const TOrderIndex<TItem>::TEntry* entry = Index.Above(order);
    if (above == Reference.end()) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->Order, above->first);
      EXPECT_EQ(entry->Set, above->second);
    }
    // Walking down from the place meets every entry at or below it, nearest first; stopping
    // after three ends the walk.
    std::vector<TItem*> walked, expected;
    Index.WalkDown(order, [&](TItem* item) {
      walked.push_back(item);
      return walked.size() == 3;
    });
    for (auto it = Reference.upper_bound(order); it != Reference.begin() && expected.size() < 3;)
      expected.push_back((--it)->second);
    EXPECT_EQ(walked, expected);
  }
  void ExpectSameEnds() {
    ASSERT_EQ(Index.Empty(), Reference.empty());
    if (!Reference.empty()) {
      EXPECT_EQ(Index.Last().Order, Reference.rbegin()->first);
      EXPECT_EQ(Index.Last().Set, Reference.rbegin()->second);
    }
  }

  TOrderIndex<TItem> Index;
  std::map<uint64_t, TItem*> Reference;
};

// Places 10 apart, as the stack's sets stand apart: the probes fall on entries and between them.
TEST_F(OrderIndexTest, AnswersAsAnOrderedMapThroughEveryChange) {
  std::vector<TItem> items(3000);
  for (size_t i = 0; i < items.size(); ++i) items[i].Order = 10 * (i + 1);
  std::mt19937 random(7);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  auto check = [&](const TItem& item) {
    ExpectSameEnds();
    ExpectAnswersAt(item.Order);
    ExpectAnswersAt(item.Order + 5);
    ExpectAnswersAt(item.Order - 5);
    ExpectAnswersAt(10 * (pick(items.size()) + 1));
  };
  auto insert = [&](size_t i) {
    Index.Insert(items[i].Order, &items[i]);
    Reference.emplace(items[i].Order, &items[i]);
    check(items[i]);
  };
  auto erase = [&](size_t i) {
    Index.Erase(items[i].Order);
    Reference.erase(items[i].Order);
    Index.Erase(items[i].Order + 5);  // nothing listed there
    check(items[i]);
  };
  // Three runs, 64, 64 and 2. The last of the first run, taken out and put back, falls to the
  // full second run, which splits; the second run's entries all taken out, the runs around it
  // meet; one put back below the top.
  for (size_t i = 0; i < 130; ++i) insert(i);
  erase(63);
  insert(63);
  for (size_t i = 64; i < 128; ++i) erase(i);
  insert(100);
  insert(99);
  size_t appended = 130;
  for (int step = 0; step < 6000 && !HasFailure(); ++step) {
    switch (pick(4)) {
      case 0:  // the next place up, as an element opened
      case 1:
        if (appended < items.size()) insert(appended++);
        break;
      case 2:  // a place below the top put in again (or, listed, left as it is)
        insert(pick(appended));
        break;
      default:  // anywhere taken out, or nothing where nothing is listed
        erase(pick(appended));
        break;
    }
  }
  ExpectAnswersAt(0);
  ExpectAnswersAt(UINT64_MAX);
  for (const auto& [order, item] : Reference) Index.Erase(order);
  EXPECT_TRUE(Index.Empty());
  EXPECT_EQ(Index.Below(UINT64_MAX), nullptr);
  EXPECT_EQ(Index.Above(0), nullptr);
}

// Ten thousand sets opened in order take a block of the pool for each 64, not one each.
TEST_F(OrderIndexTest, AppendsTakeABlockForEachRun) {
  std::vector<TItem> items(10000);
  const size_t before = nodepool::LiveBlocks();
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].Order = 10 * (i + 1);
    Index.Insert(items[i].Order, &items[i]);
  }
  EXPECT_LE(nodepool::LiveBlocks() - before, items.size() / 64 + 2);
  EXPECT_EQ(Index.Below(15)->Order, 10u);
  EXPECT_EQ(Index.Last().Set, &items.back());
}

// Sets put in below all the others one after another (those above an end tag made stale, from
// the top down) split the lowest run again and again, and sets taken out from the bottom up empty
// it again and again: each such split or emptied run once moved every run above it, so that the
// work grew as the square of the entries. It grows as the entries do: four times as many, about
// four times the steps.
TEST_F(OrderIndexTest, WorkAtTheLowerEndGrowsAsTheEntries) {
  auto work = [](size_t n) {
    std::vector<TItem> items(n);
    TOrderIndex<TItem> index;
    const uint64_t before = TProbes::ModelSteps;
    for (size_t i = n; i-- > 0;) {
      items[i].Order = 10 * (i + 1);
      index.Insert(items[i].Order, &items[i]);
    }
    EXPECT_EQ(index.Below(UINT64_MAX), &items.back());
    const TOrderIndex<TItem>::TEntry* lowest = index.Above(0);
    EXPECT_TRUE(lowest && lowest->Set == &items.front());
    for (const TItem& item : items) index.Erase(item.Order);
    EXPECT_TRUE(index.Empty());
    return static_cast<double>(TProbes::ModelSteps - before);
  };
  const double once = work(20000), fourTimes = work(80000);
  EXPECT_LT(fourTimes / once, 4.6) << once << " steps, then " << fourTimes;
}

}  // namespace
