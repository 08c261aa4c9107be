#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/runtime/NodePool.h"

namespace {

// Blocks of one size class; released in the destructor so that a failed check leaks nothing.
struct TBlocks {
  explicit TBlocks(size_t size) : Size(size) {}
  ~TBlocks() {
    for (void* block : Blocks) nodepool::Release(block, Size);
  }
  void* Add() { return Blocks.emplace_back(nodepool::Allocate(Size)); }
  size_t Size;
  std::vector<void*> Blocks;
};

// Each block is aligned, and filling it whole touches no other block: sizes at and beside the
// 16-byte class borders, the smallest and the largest pooled size.
TEST(NodePoolTest, BlocksAreAlignedAndDisjoint) {
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{100}, nodepool::kLargestPooled}) {
    SCOPED_TRACE(size);
    TBlocks blocks(size);
    for (int i = 0; i < 300; ++i) {
      auto* block = static_cast<unsigned char*>(blocks.Add());
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
      std::memset(block, i & 0xFF, size);
    }
    for (int i = 0; i < 300; ++i) {
      const auto* block = static_cast<const unsigned char*>(blocks.Blocks[static_cast<size_t>(i)]);
      EXPECT_EQ(std::count(block, block + size, static_cast<unsigned char>(i & 0xFF)), static_cast<ptrdiff_t>(size));
    }
  }
}

// 10,000 blocks of 48 bytes need several 64 KB chunks; when the last block goes, so do they.
TEST(NodePoolTest, ManySmallBlocksSpanChunksThatGoWithTheLast) {
  ASSERT_EQ(nodepool::LiveBlocks(), 0u);
  {
    TBlocks blocks(48);
    for (int i = 0; i < 10000; ++i) blocks.Add();
    EXPECT_EQ(nodepool::LiveBlocks(), 10000u);
    EXPECT_GE(nodepool::ChunksHeld(), 8u);
    std::vector<uintptr_t> sorted;
    for (void* block : blocks.Blocks) sorted.push_back(reinterpret_cast<uintptr_t>(block));
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], 48u) << i;
  }
  EXPECT_EQ(nodepool::LiveBlocks(), 0u);
  EXPECT_EQ(nodepool::ChunksHeld(), 0u);
}

// A released block serves the next request of its size class, and only of its class.
TEST(NodePoolTest, ReleasedBlockIsReusedBySameClass) {
  TBlocks keep(64);  // keeps the chunk alive across the releases
  keep.Add();
  void* block = nodepool::Allocate(40);
  nodepool::Release(block, 40);
  void* other = nodepool::Allocate(80);
  EXPECT_NE(other, block);
  void* same = nodepool::Allocate(48);  // 40 and 48 share the class up to 48
  EXPECT_EQ(same, block);
  nodepool::Release(same, 48);
  nodepool::Release(other, 80);
}

// A request past the largest class is a block of its own, outside the chunks' counts.
TEST(NodePoolTest, LargeRequestIsServedOnItsOwn) {
  const size_t live = nodepool::LiveBlocks(), chunks = nodepool::ChunksHeld();
  const size_t size = 256 * 1024;
  auto* block = static_cast<unsigned char*>(nodepool::Allocate(size));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
  std::memset(block, 0xAB, size);
  EXPECT_EQ(nodepool::LiveBlocks(), live);
  EXPECT_EQ(nodepool::ChunksHeld(), chunks);
  nodepool::Release(block, size);
}

struct TNode : TPooledStorage {
  explicit TNode(int* destroyed) : Destroyed(destroyed) {}
  virtual ~TNode() { ++*Destroyed; }
  int* Destroyed;
};
struct TBigNode : TNode {
  using TNode::TNode;
  char Payload[200] = {};
};

// Deleting through the base runs the destructor and gives the block back under the size of the
// object as made: the next object of that size gets it, one of the base's size does not.
TEST(NodePoolTest, PooledClassReleasesUnderItsMadeSize) {
  int destroyed = 0;
  TBlocks keep(16);
  keep.Add();
  TNode* node = new TBigNode(&destroyed);
  void* was = node;
  delete node;
  EXPECT_EQ(destroyed, 1);
  auto* small = new TNode(&destroyed);
  EXPECT_NE(static_cast<void*>(small), was);
  auto* big = new TBigNode(&destroyed);
  EXPECT_EQ(static_cast<void*>(big), was);
  delete small;
  delete big;
  EXPECT_EQ(destroyed, 3);
}

// A container's buffer comes from the pool while it fits a size class, from operator new past
// that, and goes back as the container grows and when it dies.
TEST(NodePoolTest, ContainerBuffersComeFromThePoolAndGoBack) {
  const size_t live = nodepool::LiveBlocks();
  {
    std::vector<int32_t, TPoolAllocator<int32_t>> values;
    values.reserve(8);
    EXPECT_EQ(nodepool::LiveBlocks(), live + 1);
    for (int32_t i = 0; i < 400; ++i) values.push_back(i);  // 1,600 bytes: still pooled
    EXPECT_EQ(nodepool::LiveBlocks(), live + 1);
    values.resize(1000);  // 4,000 bytes: a block of its own
    EXPECT_EQ(nodepool::LiveBlocks(), live);
    EXPECT_EQ(values[399], 399);
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(nodepool::LiveBlocks(), live + 1);
  }
  EXPECT_EQ(nodepool::LiveBlocks(), live);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer still sees misuse of pooled memory: a read after release and a write past a
// block's end.
TEST(NodePoolDeathTest, SanitizerSeesMisuse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TBlocks keep(32);
  keep.Add();
  EXPECT_DEATH(
      {
        auto* block = static_cast<volatile char*>(nodepool::Allocate(32));
        nodepool::Release(const_cast<char*>(block), 32);
        (void)block[0];
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        auto* block = static_cast<volatile char*>(nodepool::Allocate(32));
        block[32] = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace
