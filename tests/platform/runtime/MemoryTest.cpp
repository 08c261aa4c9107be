#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/Memory.h"

namespace {

__attribute__((noinline)) int SomeCode(int x) { return x * 2; }
const char kConstantText[] = "constant";

// Two fresh pages: the first readable and writable, the second inaccessible.
class TwoPages : public ::testing::Test {
 protected:
  void SetUp() override {
    FPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* memory = mmap(nullptr, 2 * FPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    FBase = static_cast<uint8_t*>(memory);
    ASSERT_EQ(mprotect(FBase + FPage, FPage, PROT_NONE), 0);
    std::memset(FBase, 0x5A, FPage);
  }
  void TearDown() override {
    if (FBase) munmap(FBase, 2 * FPage);
  }
  uint8_t* FBase = nullptr;
  size_t FPage = 0;
};

TEST_F(TwoPages, RegionsTellWhatTheyAllow) {
  int local = 1;
  struct Case {
    const char* Label;
    const void* Address;
    bool Found, Readable, Writable, Executable;
  };
  const Case cases[] = {
      {"the stack", &local, true, true, true, false},
      {"code", reinterpret_cast<const void*>(&SomeCode), true, true, false, true},
      {"constant data", kConstantText, true, true, false, false},
      {"a fresh page", FBase, true, true, true, false},
      {"an inaccessible page", FBase + FPage, true, false, false, false},
      {"the first page", reinterpret_cast<const void*>(16), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TMemoryRegion region;
    ASSERT_EQ(VirtualQuery(c.Address, region), c.Found);
    if (!c.Found) continue;
    const auto at = reinterpret_cast<uintptr_t>(c.Address);
    EXPECT_LE(region.Start, at);
    EXPECT_GT(region.End, at);
    EXPECT_EQ(region.Readable, c.Readable);
    EXPECT_EQ(region.Writable, c.Writable);
    EXPECT_EQ(region.Executable, c.Executable);
  }
}

TEST_F(TwoPages, ReadProbesCoverEveryByteAsked) {
  int local = 1;
  struct Case {
    const char* Label;
    const void* Address;
    size_t Count;
    bool Bad;
  };
  const Case cases[] = {
      {"a local", &local, sizeof local, false},
      {"code", reinterpret_cast<const void*>(&SomeCode), 16, false},
      {"a whole readable page", FBase, FPage, false},
      {"up to the last readable byte", FBase + FPage - 4, 4, false},
      {"one byte over into the inaccessible page", FBase + FPage - 4, 5, true},
      {"the inaccessible page", FBase + FPage, 1, true},
      {"nothing at a readable address", FBase, 0, false},
      {"nothing at an inaccessible address", FBase + FPage, 0, true},
      {"the first page", reinterpret_cast<const void*>(16), 1, true},
      {"past the end of the address space", reinterpret_cast<const void*>(UINTPTR_MAX - 1), 4, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBadReadPtr(c.Address, c.Count), c.Bad) << c.Label;

  uint8_t copy[8] = {};
  EXPECT_TRUE(ReadProcessMemory(FBase + FPage - 8, copy, 8));
  EXPECT_EQ(copy[0], 0x5A);
  EXPECT_EQ(copy[7], 0x5A);
  EXPECT_FALSE(ReadProcessMemory(FBase + FPage - 4, copy, 8));
  EXPECT_FALSE(ReadProcessMemory(reinterpret_cast<const void*>(16), copy, 1));
  // Words of text or numbers taken for pointers: no process memory lies there.
  EXPECT_FALSE(ReadProcessMemory(reinterpret_cast<const void*>(0x1234567812345678ull), copy, 8));
  EXPECT_FALSE(ReadProcessMemory(reinterpret_cast<const void*>(UINTPTR_MAX - 3), copy, 8));
}

TEST_F(TwoPages, ProbesReadTheMapAgainOnlyWhenItNoLongerFits) {
  int local = 1;
  TMemoryRegion region;
  // A query reads the map afresh, so that no probe below meets a region that earlier tests
  // unmapped.
  ASSERT_TRUE(VirtualQuery(&local, region));
  const uint32_t reads = MemoryMapReadCount();
  for (int i = 0; i < 50; ++i) {
    ASSERT_FALSE(IsBadReadPtr(&local, sizeof local));
    ASSERT_FALSE(IsBadReadPtr(FBase, 64));
    ASSERT_TRUE(IsBadReadPtr(FBase + FPage, 1));
  }
  EXPECT_EQ(MemoryMapReadCount(), reads) << "known regions are answered from the copy";

  // Memory mapped since the last reading is a miss, and readable after one more.
  void* fresh = mmap(nullptr, FPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(fresh, MAP_FAILED);
  EXPECT_FALSE(IsBadReadPtr(fresh, FPage));
  EXPECT_EQ(MemoryMapReadCount(), reads + 1);

  // Memory unmapped since: the kernel disagrees with the copy, and the map is read again.
  ASSERT_EQ(munmap(fresh, FPage), 0);
  EXPECT_TRUE(IsBadReadPtr(fresh, 1));
  EXPECT_EQ(MemoryMapReadCount(), reads + 2);

  // Protections change without a probe noticing, so queries always read the map.
  ASSERT_EQ(mprotect(FBase, FPage, PROT_READ), 0);
  ASSERT_TRUE(VirtualQuery(FBase, region));
  EXPECT_FALSE(region.Writable);
  EXPECT_EQ(MemoryMapReadCount(), reads + 3);
}

// The copies go through the kernel by process id: a child made by fork reads its own memory,
// not its parent's, even when the parent had copied before.
TEST(ReadProcessMemoryTest, AChildAfterAForkReadsItsOwnMemory) {
  static volatile uint64_t value = 1;
  uint64_t copy = 0;
  ASSERT_TRUE(ReadProcessMemory(const_cast<const uint64_t*>(&value), &copy, sizeof copy));
  ASSERT_EQ(copy, 1u);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    value = 2;  // the child's page now differs from the parent's
    uint64_t seen = 0;
    const bool read = ReadProcessMemory(const_cast<const uint64_t*>(&value), &seen, sizeof seen);
    _exit(!read ? 1 : seen == 2 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the copy failed, 2: it read the parent's memory";
}

TEST(FileMappingTest, ABlockIsSharedByItsName) {
  const std::string name = "/tv_mapping_" + std::to_string(getpid());
  TFileMapping::Remove(name);
  TFileMapping writer;
  EXPECT_FALSE(writer.Active());
  ASSERT_TRUE(writer.Create(name, 64));
  ASSERT_TRUE(writer.Active());
  EXPECT_EQ(writer.Size(), 64u);
  std::memcpy(writer.Memory(), "shared", 7);

  TFileMapping reader;
  ASSERT_TRUE(reader.Open(name));
  EXPECT_EQ(reader.Size(), 64u);
  EXPECT_STREQ(reinterpret_cast<const char*>(reader.Memory()), "shared");
  TMemoryRegion region;
  ASSERT_TRUE(VirtualQuery(reader.Memory(), region));
  EXPECT_FALSE(region.Writable) << "an opened block is mapped for reading only";
  writer.Memory()[0] = 'S';
  EXPECT_EQ(reader.Memory()[0], 'S');  // one block, not a copy

  // Creating again resizes; moving hands the mapping over.
  TFileMapping larger;
  ASSERT_TRUE(larger.Create(name, 8192));
  EXPECT_EQ(larger.Size(), 8192u);
  TFileMapping moved(std::move(larger));
  EXPECT_FALSE(larger.Active());
  EXPECT_EQ(moved.Size(), 8192u);
  EXPECT_EQ(moved.Memory()[0], 'S');

  // The block outlives its name for those who map it.
  EXPECT_TRUE(TFileMapping::Remove(name));
  EXPECT_FALSE(TFileMapping::Remove(name));
  EXPECT_EQ(reader.Memory()[0], 'S');
  TFileMapping late;
  EXPECT_FALSE(late.Open(name));
  EXPECT_FALSE(late.Active());
  reader.Close();
  EXPECT_FALSE(reader.Active());
  EXPECT_EQ(reader.Size(), 0u);
}

TEST(FileMappingTest, EmptyOrUnnamableBlocksAreRefused) {
  const std::string name = "/tv_mapping_empty_" + std::to_string(getpid());
  TFileMapping mapping;
  EXPECT_FALSE(mapping.Create(name, 0));
  EXPECT_FALSE(mapping.Open(name));  // made, but empty
  EXPECT_FALSE(mapping.Active());
  TFileMapping::Remove(name);
  EXPECT_FALSE(mapping.Create("/a/b", 16));  // a name is one path part
  EXPECT_FALSE(mapping.Open("/tv_no_such_block"));
}

// A reservation of 5 MB and one byte: whole pages, none of them accessible or resident, and
// after the release no longer mapped. A size of 0 reserves nothing.
TEST(AddressReservationTest, SpaceIsSetAsideWithoutMemoryAndGivenBack) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  TAddressReservation reserve;
  EXPECT_FALSE(reserve.Reserve(0));
  EXPECT_FALSE(reserve.Active());
  ASSERT_TRUE(reserve.Reserve(0x500001));
  ASSERT_TRUE(reserve.Active());
  EXPECT_EQ(reserve.Size(), 0x500000 + page);
  const auto at = reinterpret_cast<uintptr_t>(reserve.Address());
  TMemoryRegion region;
  ASSERT_TRUE(VirtualQuery(reserve.Address(), region));
  EXPECT_FALSE(region.Readable || region.Writable || region.Executable);
  EXPECT_LE(region.Start, at);
  EXPECT_GE(region.End, at + reserve.Size());
  EXPECT_TRUE(IsBadReadPtr(reserve.Address(), 1));
  std::vector<unsigned char> resident(reserve.Size() / page, 1);
  void* start = const_cast<void*>(reserve.Address());
  const size_t size = reserve.Size();
  ASSERT_EQ(mincore(start, size, resident.data()), 0);
  EXPECT_EQ(std::count(resident.begin(), resident.end(), 0), static_cast<long>(resident.size()));
  reserve.Release();
  EXPECT_FALSE(reserve.Active());
  EXPECT_NE(mincore(start, size, resident.data()), 0) << "the space is still mapped";
}

}  // namespace

// Large blocks start on a 2 MB boundary, so that the kernel can back them with large pages, and
// every byte asked for is there, zero and writable, up to the last one.
TEST(LargeBlockTest, BlocksAreAlignedZeroAndWholeToTheirLastByte) {
  const size_t twoMb = size_t(2) << 20;
  for (const size_t size : {size_t(1), size_t(1) << 20, twoMb, twoMb + 1, 3 * twoMb + 4095}) {
    auto* block = static_cast<uint8_t*>(AllocateLargeBlock(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % twoMb, 0u) << size;
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[size - 1], 0);
    block[size - 1] = 0xA5;
    TMemoryRegion region;
    ASSERT_TRUE(VirtualQuery(block + size - 1, region));
    EXPECT_TRUE(region.Writable);
    FreeLargeBlock(block, size);
    EXPECT_TRUE(IsBadReadPtr(block, 1)) << "the whole block is given back: " << size;
  }
  EXPECT_EQ(AllocateLargeBlock(0), nullptr);
  EXPECT_EQ(AllocateLargeBlock(SIZE_MAX), nullptr);
}

// A reserve of two blocks of 3 MB keeps two spans of 4 MB, 8 MB in all. Blocks come from it
// cleared even after their owner wrote over them; a block given back is handed out again; a
// third block comes fresh, and giving it back beyond the reserve returns it to the system. A
// smaller reserve keeps less; none gives everything back.
TEST(LargeBlockTest, AReserveKeepsBlocksReadyAndHandsThemOutClearedAgain) {
  const size_t mb = size_t(1) << 20, size = 3 * mb;
  ReserveLargeBlocks(size, 2);
  EXPECT_EQ(LargeBlockBytesKept(), 8 * mb);
  auto cleared = [](const uint8_t* block, size_t count) {
    return std::all_of(block, block + count, [](uint8_t b) { return b == 0; });
  };
  uint8_t* blocks[3] = {};
  for (uint8_t*& block : blocks) {
    block = static_cast<uint8_t*>(AllocateLargeBlock(size));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(cleared(block, size));
    std::memset(block, 0xA5, size);
  }
  EXPECT_EQ(LargeBlockBytesKept(), 0u);
  FreeLargeBlock(blocks[0], size);
  EXPECT_EQ(LargeBlockBytesKept(), 4 * mb);
  auto* again = static_cast<uint8_t*>(AllocateLargeBlock(size));
  EXPECT_EQ(again, blocks[0]) << "the block given back is the one handed out";
  EXPECT_TRUE(cleared(again, size)) << "a kept block is cleared before it is handed out again";
  FreeLargeBlock(again, size);
  FreeLargeBlock(blocks[1], size);
  EXPECT_EQ(LargeBlockBytesKept(), 8 * mb);
  FreeLargeBlock(blocks[2], size);
  EXPECT_EQ(LargeBlockBytesKept(), 8 * mb);
  EXPECT_TRUE(IsBadReadPtr(blocks[2], 1)) << "a block beyond the reserve goes back to the system";
  // Two kept spans of 4 MB serve a 1 MB block (one 2 MB span) and then a 5 MB one (6 MB).
  auto* small = static_cast<uint8_t*>(AllocateLargeBlock(mb));
  auto* large = static_cast<uint8_t*>(AllocateLargeBlock(5 * mb));
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(LargeBlockBytesKept(), 0u);
  EXPECT_TRUE(cleared(small, mb));
  EXPECT_TRUE(cleared(large, 5 * mb));
  FreeLargeBlock(small, mb);
  FreeLargeBlock(large, 5 * mb);
  ReserveLargeBlocks(mb, 1);
  EXPECT_EQ(LargeBlockBytesKept(), 2 * mb);
  ReserveLargeBlocks(0, 0);
  EXPECT_EQ(LargeBlockBytesKept(), 0u);
  EXPECT_TRUE(IsBadReadPtr(blocks[0], 1)) << "no reserve keeps nothing";
  EXPECT_TRUE(IsBadReadPtr(large, 1));
}

// A block asked for at once after a reserve of its size is the reserve's own, even while its pages
// are still being made present: nothing stays kept beside it, and what it is handed is zero. Two
// blocks taken from a reserve of one leave the second fresh, and nothing kept afterwards.
TEST(LargeBlockTest, ABlockAskedForWhileItsReserveIsMadeReadyWaitsForIt) {
  const size_t mb = size_t(1) << 20, size = 8 * mb;
  for (int round = 0; round < 3; ++round) {
    ReserveLargeBlocks(size, 1);
    auto* block = static_cast<uint8_t*>(AllocateLargeBlock(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LargeBlockBytesKept(), 0u) << "round " << round << ": a fresh block was taken beside the reserve";
    EXPECT_TRUE(std::all_of(block, block + size, [](uint8_t b) { return b == 0; }));
    auto* second = static_cast<uint8_t*>(AllocateLargeBlock(mb));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LargeBlockBytesKept(), 0u);
    FreeLargeBlock(second, mb);
    FreeLargeBlock(block, size);
    ReserveLargeBlocks(0, 0);
  }
}

// A shareable block is what a display server maps by its id: another mapping made by id, as the
// server makes it after the block was marked removed, sees the same bytes both ways, and still
// holds them after this process gave its own mapping back. Nothing for an empty size.
TEST(ShareableBlockTest, AnotherMappingByIdSharesTheBytesAndOutlivesTheBlock) {
  const size_t size = 3 * 4096 + 100;
  int id = -1;
  auto* block = static_cast<uint8_t*>(AllocateShareableBlock(size, id));
  ASSERT_NE(block, nullptr);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(std::all_of(block, block + size, [](uint8_t b) { return b == 0; }));
  auto* other = static_cast<uint8_t*>(shmat(id, nullptr, 0));
  ASSERT_NE(other, reinterpret_cast<uint8_t*>(-1)) << "the id no longer maps once marked removed";
  block[0] = 0x11;
  block[size - 1] = 0x22;
  other[4096] = 0x33;
  EXPECT_EQ(other[0], 0x11);
  EXPECT_EQ(other[size - 1], 0x22);
  EXPECT_EQ(block[4096], 0x33);
  FreeShareableBlock(block);
  EXPECT_EQ(other[size - 1], 0x22);
  shmdt(other);
  EXPECT_EQ(shmat(id, nullptr, 0), reinterpret_cast<void*>(-1)) << "the block outlived its last mapping";

  int none = 7;
  EXPECT_EQ(AllocateShareableBlock(0, none), nullptr);
  EXPECT_EQ(none, -1);
}
