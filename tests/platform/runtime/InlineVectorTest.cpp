#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/InlineVector.h"

namespace {

// An element that knows how many of its kind are alive and notices being used after its end: a
// lost element leaves the count high, a doubled one low, a moved-from one reads -1.
struct TCounted {
  static constexpr uint32_t kAlive = 0xA11CE, kDead = 0xDEAD;
  static inline int Live = 0;
  int Value;
  uint32_t Mark = kAlive;

  TCounted(int value) : Value(value) { ++Live; }  // implicit: tables and pushes give plain ints
  TCounted(const TCounted& other) : Value(other.Value) {
    EXPECT_EQ(other.Mark, kAlive);
    ++Live;
  }
  TCounted(TCounted&& other) noexcept : Value(other.Value) {
    EXPECT_EQ(other.Mark, kAlive);
    other.Value = -1;
    ++Live;
  }
  TCounted& operator=(const TCounted& other) {
    EXPECT_EQ(Mark, kAlive);
    EXPECT_EQ(other.Mark, kAlive);
    Value = other.Value;
    return *this;
  }
  TCounted& operator=(TCounted&& other) noexcept {
    EXPECT_EQ(Mark, kAlive);
    EXPECT_EQ(other.Mark, kAlive);
    Value = other.Value;
    other.Value = -1;
    return *this;
  }
  ~TCounted() {
    EXPECT_EQ(Mark, kAlive) << "destroyed twice";
    Mark = kDead;
    --Live;
  }
  friend bool operator==(const TCounted& a, const TCounted& b) { return a.Value == b.Value; }
};

template <size_t N>
using TVector = TInlineVector<TCounted, N>;

template <size_t N>
std::vector<int> Values(const TVector<N>& v) {
  std::vector<int> values;
  for (const TCounted& c : v) values.push_back(c.Value);
  return values;
}

// Whether the elements sit inside the vector object itself.
template <size_t N>
bool Inside(const TVector<N>& v) {
  const auto* at = reinterpret_cast<const char*>(v.data());
  return at >= reinterpret_cast<const char*>(&v) && at < reinterpret_cast<const char*>(&v + 1);
}

template <size_t N>
TVector<N> Filled(int count, int first = 0) {
  TVector<N> v;
  for (int i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

std::vector<int> Range(int count, int first = 0) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(first + i);
  return values;
}

enum class TOp { Push, PushOwnFront, Insert, InsertOwnBack, Erase, EraseRange, PopBack, Clear };
struct TStep {
  TOp Op;
  int At = 0;     // where, counted from the front (Insert, Erase...), or the value pushed
  int Count = 0;  // EraseRange: how many; Push: how many values from At on
};

// Applies the step to the vector and to a std::vector of the same values alike.
template <size_t N>
void Apply(const TStep& s, TVector<N>& v, std::vector<int>& model) {
  switch (s.Op) {
    case TOp::Push:
      for (int i = 0; i < s.Count; ++i) {
        v.push_back(s.At + i);
        model.push_back(s.At + i);
      }
      break;
    case TOp::PushOwnFront:
      v.push_back(v.front());
      model.push_back(model.front());
      break;
    case TOp::Insert:
      v.insert(v.begin() + s.At, TCounted(s.Count));
      model.insert(model.begin() + s.At, s.Count);
      break;
    case TOp::InsertOwnBack:
      v.insert(v.begin() + s.At, v.back());
      model.insert(model.begin() + s.At, model.back());
      break;
    case TOp::Erase:
      EXPECT_EQ(v.erase(v.begin() + s.At) - v.begin(), s.At);
      model.erase(model.begin() + s.At);
      break;
    case TOp::EraseRange:
      EXPECT_EQ(v.erase(v.begin() + s.At, v.begin() + s.At + s.Count) - v.begin(), s.At);
      model.erase(model.begin() + s.At, model.begin() + s.At + s.Count);
      break;
    case TOp::PopBack:
      v.pop_back();
      model.pop_back();
      break;
    case TOp::Clear:
      v.clear();
      model.clear();
      break;
  }
}

// Step lists written for any N >= 1; sizes cross N both ways. Pushes of 9 pass every N tried.
const struct TSequence {
  const char* Name;
  std::vector<TStep> Steps;
} kSequences[] = {
    {"grow one by one", {{TOp::Push, 0, 9}}},
    {"insert at the front while growing",
     {{TOp::Insert, 0, 1},
      {TOp::Insert, 0, 2},
      {TOp::Insert, 0, 3},
      {TOp::Insert, 0, 4},
      {TOp::Insert, 0, 5},
      {TOp::Insert, 0, 6}}},
    {"insert in the middle while growing",
     {{TOp::Push, 0, 2},
      {TOp::Insert, 1, 10},
      {TOp::Insert, 2, 11},
      {TOp::Insert, 1, 12},
      {TOp::Insert, 3, 13},
      {TOp::Insert, 2, 14},
      {TOp::Insert, 6, 15}}},
    {"insert at the end", {{TOp::Insert, 0, 7}, {TOp::Insert, 1, 8}, {TOp::Insert, 2, 9}, {TOp::Insert, 3, 10}}},
    {"push an own element when full",
     {{TOp::Push, 5, 1}, {TOp::PushOwnFront}, {TOp::PushOwnFront}, {TOp::PushOwnFront}, {TOp::PushOwnFront}}},
    {"insert an own element when full",
     {{TOp::Push, 20, 1},
      {TOp::InsertOwnBack, 0},
      {TOp::Push, 30, 1},
      {TOp::InsertOwnBack, 1},
      {TOp::InsertOwnBack, 2},
      {TOp::InsertOwnBack, 0}}},
    {"erase back below and grow again",
     {{TOp::Push, 0, 9},
      {TOp::Erase, 4},
      {TOp::Erase, 0},
      {TOp::Erase, 6},
      {TOp::EraseRange, 1, 5},
      {TOp::Push, 40, 6},
      {TOp::EraseRange, 0, 7},
      {TOp::Push, 50, 9}}},
    {"erase nothing, erase all",
     {{TOp::Push, 0, 9}, {TOp::EraseRange, 3, 0}, {TOp::EraseRange, 0, 9}, {TOp::Push, 60, 3}}},
    {"pop and clear, then refill",
     {{TOp::Push, 0, 9},
      {TOp::PopBack},
      {TOp::PopBack},
      {TOp::Clear},
      {TOp::Push, 70, 9},
      {TOp::Clear},
      {TOp::Push, 80, 1}}},
};

template <size_t N>
void RunSequences() {
  for (const TSequence& sequence : kSequences) {
    SCOPED_TRACE(testing::Message() << "N=" << N << ": " << sequence.Name);
    {
      TVector<N> v;
      std::vector<int> model;
      size_t most = 0;
      for (size_t i = 0; i < sequence.Steps.size(); ++i) {
        Apply(sequence.Steps[i], v, model);
        most = std::max(most, model.size());
        ASSERT_EQ(Values(v), model) << "after step " << i;
        EXPECT_EQ(TCounted::Live, static_cast<int>(model.size())) << "after step " << i;
        EXPECT_EQ(v.size(), model.size());
        EXPECT_EQ(v.empty(), model.empty());
        if (!model.empty()) {
          EXPECT_EQ(v.front().Value, model.front());
          EXPECT_EQ(v.back().Value, model.back());
        }
        // Inside until the first time it outgrows N; a vector keeps the block it got.
        EXPECT_EQ(Inside(v), most <= N) << "after step " << i << ", " << model.size() << " elements";
      }
    }
    EXPECT_EQ(TCounted::Live, 0);
  }
}

TEST(TInlineVectorTest, KeepsEveryElementAcrossItsInsideRoom) {
  RunSequences<1>();
  RunSequences<2>();
  RunSequences<4>();
}

// Worked by hand for N = 2: the values after each step, and where they are.
TEST(TInlineVectorTest, InsertsAndErasesInPlaceWithTwoInside) {
  TVector<2> v;
  v.push_back(1);
  v.push_back(3);
  EXPECT_TRUE(Inside(v));
  v.insert(v.begin() + 1, TCounted(2));
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(Inside(v));
  v.emplace_back(4);
  v.insert(v.begin(), TCounted(0));
  EXPECT_EQ(Values(v), (std::vector<int>{0, 1, 2, 3, 4}));
  v.erase(v.begin() + 1, v.begin() + 4);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 4}));
  EXPECT_EQ(TCounted::Live, 2);
  v.reserve(100);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 4}));
  EXPECT_GE(v.capacity(), 100u);
  v.clear();
  EXPECT_EQ(TCounted::Live, 0);
  TVector<2> fresh;
  fresh.reserve(2);
  EXPECT_TRUE(Inside(fresh));
}

// Copies and moves between every pair of sizes round N: the target's own elements go, the
// source's arrive once, a moved-from vector is empty, and nothing is left alive at the end.
template <size_t N>
void RunCopiesAndMoves() {
  const int sizes[] = {0, 1, static_cast<int>(N), static_cast<int>(N) + 1, 2 * static_cast<int>(N) + 3};
  for (int from : sizes) {
    for (int to : sizes) {
      SCOPED_TRACE(testing::Message() << "N=" << N << ", " << from << " onto " << to);
      const std::vector<int> source = Range(from, 100), target = Range(to, 200);
      {
        const TVector<N> original = Filled<N>(from, 100);
        TVector<N> copied(original);
        EXPECT_EQ(Values(copied), source);
        EXPECT_EQ(Inside(copied), from <= static_cast<int>(N));
        EXPECT_TRUE(copied == original);
        TVector<N> assigned = Filled<N>(to, 200);
        assigned = original;
        EXPECT_EQ(Values(assigned), source);
        EXPECT_EQ(Values(original), source);
        EXPECT_EQ(TCounted::Live, 3 * from);

        // `copied` holds its elements inside when they fit, `assigned` kept the target's block.
        TVector<N> moveAssigned = Filled<N>(to, 200);
        moveAssigned = std::move(copied);
        EXPECT_EQ(Values(moveAssigned), source);
        EXPECT_TRUE(copied.empty());
        TVector<N> moved(std::move(assigned));
        EXPECT_EQ(Values(moved), source);
        EXPECT_TRUE(assigned.empty());
        EXPECT_EQ(TCounted::Live, 3 * from);

        // The moved-from vectors are whole vectors again.
        copied.push_back(7);
        assigned = Filled<N>(to, 200);
        EXPECT_EQ(Values(copied), std::vector<int>{7});
        EXPECT_EQ(Values(assigned), target);
        EXPECT_EQ(TCounted::Live, 3 * from + 1 + to);
      }
      EXPECT_EQ(TCounted::Live, 0);
    }
  }
}

TEST(TInlineVectorTest, CopiesAndMovesKeepEachElementOnce) {
  RunCopiesAndMoves<1>();
  RunCopiesAndMoves<2>();
  RunCopiesAndMoves<4>();
}

// A vector that outgrew its room and shrank again copies into the room of the copy; assigning a
// vector to itself changes nothing.
TEST(TInlineVectorTest, ACopyOfAShrunkVectorIsInsideAndSelfAssignmentKeepsAll) {
  TVector<3> v = Filled<3>(8);
  v.erase(v.begin() + 2, v.end());
  ASSERT_FALSE(Inside(v));
  const TVector<3> copy(v);
  EXPECT_TRUE(Inside(copy));
  EXPECT_EQ(Values(copy), (std::vector<int>{0, 1}));
  TVector<3>& self = v;
  v = self;
  EXPECT_EQ(Values(v), (std::vector<int>{0, 1}));
  v = std::move(self);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 1}));
  EXPECT_EQ(TCounted::Live, 4);
}

TEST(TInlineVectorTest, EqualityComparesSizesAndElementsInOrder) {
  using TInts = TInlineVector<int, 2>;
  struct TCase {
    TInts A, B;
    bool Equal;
  } const cases[] = {
      {{}, {}, true},          {{1}, {1}, true},
      {{1, 2}, {1, 2}, true},  {{1, 2, 3}, {1, 2, 3}, true},  // both on the heap
      {{1, 2}, {2, 1}, false}, {{1, 2}, {1, 2, 3}, false},    // a prefix
      {{}, {0}, false},        {{1, 2, 3}, {1, 2, 4}, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.A == c.B, c.Equal) << c.A.size() << " against " << c.B.size();
    EXPECT_EQ(c.B == c.A, c.Equal);
  }
}

// Elements that own memory themselves (strings past the short-string room) move with growing,
// inserting and erasing without losing what they own.
TEST(TInlineVectorTest, StringsSurviveGrowingAndErasing) {
  const std::string longer(40, 'x');
  TInlineVector<std::string, 2> v{longer + "a", longer + "b"};
  v.insert(v.begin() + 1, longer + "c");
  v.emplace_back(longer + "d");
  v.erase(v.begin());
  const TInlineVector<std::string, 2> expected{longer + "c", longer + "b", longer + "d"};
  EXPECT_TRUE(v == expected);
}

}  // namespace
