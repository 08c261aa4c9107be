// A list of objects by a place number (the style sets of the parser's stack by their place on
// it), each place once, in runs of at most 128 entries: elements open in the order of the page,
// so an object is nearly always listed after every other one, which only appends to the last run,
// and an entry costs its 16 bytes rather than a tree node of its own. The runs stand in a tree by
// the lowest place each may hold, so that a run split or emptied anywhere (end tags out of order,
// sets put in below the top in a row) costs the tree's few steps, never a move of the runs after
// it; finding a place takes the tree's search and a binary search of one run. An entry put in or
// taken out below the top, and a run made or let go, count as the document model's steps (the
// ModelSteps probe).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "platform/runtime/NodePool.h"
#include "platform/runtime/TestProbes.h"

template <typename T>
class TOrderIndex {
 public:
  struct TEntry {
    uint64_t Order;
    T* Set;
  };
  bool Empty() const { return FRuns.empty(); }
  // The entry furthest up; the index is not empty.
  const TEntry& Last() const { return std::prev(FRuns.end())->second.back(); }
  // Lists the set at its place, unless its place is listed already.
  void Insert(uint64_t order, T* set) {
    if (FRuns.empty() || order > Last().Order) {
      TV_PROBE(OrderIndexEntries, 1);
      if (FRuns.empty() || std::prev(FRuns.end())->second.size() >= kRun) {
        // A run after a full one: the index is long, so the run will fill too.
        const bool full = !FRuns.empty();
        TV_PROBE(ModelSteps, 1);
        TRun& run = FRuns.emplace_hint(FRuns.end(), full ? order : 0, TRun())->second;
        if (full) run.reserve(kRun);
      }
      std::prev(FRuns.end())->second.push_back({order, set});
      return;
    }
    const auto r = RunOf(order);
    TRun& run = r->second;
    auto at = LowerBound(run, order);
    if (at != run.end() && at->Order == order) return;
    TV_PROBE(ModelSteps, 1);
    TV_PROBE(OrderIndexEntries, 1);
    run.insert(at, {order, set});
    if (run.size() <= kRun) return;
    // The upper half becomes a run of its own, which holds the places from its first one up.
    const auto half = run.begin() + static_cast<ptrdiff_t>(kRun / 2);
    TRun upper;
    upper.reserve(kRun);
    upper.assign(half, run.end());
    run.erase(half, run.end());
    TV_PROBE(ModelSteps, 1);
    const uint64_t from = upper.front().Order;
    FRuns.emplace_hint(std::next(r), from, std::move(upper));
  }
  void Erase(uint64_t order) {
    if (FRuns.empty()) return;
    const auto r = RunOf(order);
    TRun& run = r->second;
    auto at = LowerBound(run, order);
    if (at == run.end() || at->Order != order) return;
    TV_PROBE(ModelSteps, 1);
    run.erase(at);
    if (!run.empty()) return;
    TV_PROBE(ModelSteps, 1);
    const bool first = r == FRuns.begin();
    FRuns.erase(r);
    // The run after it holds every place below its own from now on.
    if (first && !FRuns.empty()) {
      auto next = FRuns.extract(FRuns.begin());
      next.key() = 0;
      FRuns.insert(std::move(next));
    }
  }
  // The set listed nearest below the place, or nullptr.
  T* Below(uint64_t order) const {
    if (FRuns.empty()) return nullptr;
    const auto r = RunOf(order);
    const TRun& run = r->second;
    auto at = LowerBound(run, order);
    if (at != run.begin()) return std::prev(at)->Set;
    // Every run before this one holds only places below the lowest this one may hold.
    return r == FRuns.begin() ? nullptr : std::prev(r)->second.back().Set;
  }
  // The entry listed nearest above the place, or nullptr.
  const TEntry* Above(uint64_t order) const {
    if (FRuns.empty()) return nullptr;
    auto r = RunOf(order);
    auto at = UpperBound(r->second, order);
    if (at != r->second.end()) return &*at;
    return ++r == FRuns.end() ? nullptr : &r->second.front();
  }
  // Visits the sets listed at the place and below it, nearest first, until the visit says stop.
  template <typename TVisit>
  void WalkDown(uint64_t order, TVisit visit) const {
    if (FRuns.empty()) return;
    auto r = RunOf(order);
    auto i = static_cast<size_t>(UpperBound(r->second, order) - r->second.begin());
    for (;;) {
      while (i > 0)
        if (visit(r->second[--i].Set)) return;
      if (r == FRuns.begin()) return;
      --r;
      i = r->second.size();
    }
  }

 private:
  static constexpr size_t kRun = 128;
  // Runs and the tree's nodes come from the node pool, as the sets do.
  using TRun = std::vector<TEntry, TPoolAllocator<TEntry>>;
  // Each run by the lowest place it may hold: every entry of a run stands at or above its key and
  // below the next run's key; the first run's key is 0. None is empty.
  using TRuns = std::map<uint64_t, TRun, std::less<>, TPoolAllocator<std::pair<const uint64_t, TRun>>>;
  static typename TRun::const_iterator LowerBound(const TRun& run, uint64_t order) {
    return std::lower_bound(run.begin(), run.end(), order, [](const TEntry& e, uint64_t o) { return e.Order < o; });
  }
  static typename TRun::iterator LowerBound(TRun& run, uint64_t order) {
    return std::lower_bound(run.begin(), run.end(), order, [](const TEntry& e, uint64_t o) { return e.Order < o; });
  }
  static typename TRun::const_iterator UpperBound(const TRun& run, uint64_t order) {
    return std::upper_bound(run.begin(), run.end(), order, [](uint64_t o, const TEntry& e) { return o < e.Order; });
  }
  // The run that holds the place, or would: the last whose key is not above it. The index is not
  // empty.
  typename TRuns::iterator RunOf(uint64_t order) { return std::prev(FRuns.upper_bound(order)); }
  typename TRuns::const_iterator RunOf(uint64_t order) const { return std::prev(FRuns.upper_bound(order)); }
  TRuns FRuns;
};
