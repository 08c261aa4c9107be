#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "platform/classlib/Filer.h"
#include "skin/skSkinData.h"
#include "tests/skin/SkinFixture.h"

namespace {

std::vector<uint8_t> Bytes(TMemoryStream& s) {
  auto* p = static_cast<const uint8_t*>(s.Memory());
  return std::vector<uint8_t>(p, p + s.Size());
}

void Put(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.Clear();
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s.SetPosition(0);
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> data(n);
  uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>((x >> 16) % 7 + 'a');  // compressible, not trivial
  }
  return data;
}

TEST(CompressedStreams, RoundTripsIncludingEmptyAndIndependentZlibAgrees) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{10000}, size_t{70000}}) {
    TMemoryStream source, packed, unpacked;
    Put(source, Pattern(n));
    CompressStream(source, packed);
    auto z = Bytes(packed);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0xDA) << "maximum compression";
    // zlib's own one-shot inflate must read what the adapter wrote.
    std::vector<uint8_t> check(n + 1);
    uLongf checkSize = static_cast<uLongf>(check.size());
    ASSERT_EQ(uncompress(check.data(), &checkSize, z.data(), static_cast<uLong>(z.size())), Z_OK);
    check.resize(checkSize);
    EXPECT_EQ(check, Pattern(n));
    DecompressStream(unpacked, packed);
    EXPECT_EQ(Bytes(unpacked), Pattern(n)) << n;
  }
}

TEST(CompressedStreams, InflatingStopsAtTheEndOfTheZlibStream) {
  TMemoryStream source, packed, unpacked;
  Put(source, Pattern(5000));
  CompressStream(source, packed);
  const char trailer[] = "bytes that belong to something else";
  packed.Seek(0, soEnd);
  packed.WriteBuffer(trailer, sizeof trailer);
  DecompressStream(unpacked, packed);
  EXPECT_EQ(Bytes(unpacked), Pattern(5000));
}

TEST(CompressedStreams, SeekingAndWrongDirectionsFollowTheAdapterRules) {
  TMemoryStream source, packed;
  Put(source, Pattern(9000));
  CompressStream(source, packed);
  packed.SetPosition(0);
  TDecompressionStream in(packed);
  std::vector<uint8_t> first(100);
  EXPECT_EQ(in.Read(first.data(), 100), 100);
  EXPECT_EQ(in.Position(), 100);
  EXPECT_EQ(in.Seek(5000, soBeginning), 5000) << "forward skips by reading";
  uint8_t b = 0;
  in.ReadBuffer(&b, 1);
  EXPECT_EQ(b, Pattern(9000)[5000]);
  EXPECT_EQ(in.Seek(0, soBeginning), 0);
  in.ReadBuffer(&b, 1);
  EXPECT_EQ(b, Pattern(9000)[0]);
  EXPECT_THROW(in.Seek(-1, soCurrent), EDecompressionError);
  EXPECT_THROW(in.Seek(0, soEnd), EDecompressionError);
  EXPECT_THROW(in.Write(&b, 1), EDecompressionError);

  TMemoryStream target;
  TCompressionStream out(2, target);
  out.WriteBuffer("abc", 3);
  EXPECT_EQ(out.Seek(0, soCurrent), 3);
  EXPECT_THROW(out.Read(&b, 1), ECompressionError);
  EXPECT_THROW(out.Seek(1, soBeginning), ECompressionError);
}

// Damaged blocks, and a header asking for a preset dictionary (0x78BB: FDICT set, a multiple of
// 31), which a package never has: inflating such data makes no progress, so it must raise rather
// than be asked again and again.
TEST(CompressedStreams, DamagedDataRaisesTheDecompressionError) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0x78, 0xDA, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00},
  };
  for (const auto& bytes : cases) {
    TMemoryStream damaged, unpacked;
    Put(damaged, bytes);
    EXPECT_THROW(DecompressStream(unpacked, damaged), EDecompressionError) << int(bytes[1]);
  }
}

TEST(StoredSkins, PackageHeadersAreReadByTheirVersion) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> held;
  } cases[] = {
      {{3, 0, 0, 0, 0, 0, 0, 0}, {}},
      {{3, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD, 0xEF}, {0xAB, 0xCD}},
      {{2, 0, 0, 0, 1, 0, 0, 0, 0x11}, {0x11}},
      {{4, 0, 0, 0, 1, 0, 0, 0, 0x11}, {}},
  };
  for (const Case& c : cases) {
    TskCompressedStoredSkin skin(nullptr);
    TMemoryStream in;
    Put(in, c.bytes);
    in.SetPosition(3);  // reading starts at the beginning whatever the position
    skin.LoadFromCompressedStream(in);
    EXPECT_EQ(Bytes(skin.CompressedStream()), c.held);
    EXPECT_EQ(skin.IsEmpty(), c.held.empty());
  }
  TskCompressedStoredSkin skin(nullptr);
  TMemoryStream cut;
  Put(cut, {3, 0, 0, 0, 9, 0, 0, 0, 1, 2});
  EXPECT_THROW(skin.LoadFromCompressedStream(cut), EReadError);
}

TEST(StoredSkins, ASkinFolderBecomesThePackageOfThePicturesAndTheText) {
  TTempFolder folder("skin-package");
  std::string ini = WriteSmallSkin(folder.Path());
  TskCompressedStoredSkin skin(nullptr);
  ASSERT_TRUE(skin.LoadFromSkinFile(ini));
  TMemoryStream payload;
  DecompressStream(payload, skin.CompressedStream());
  auto p = Bytes(payload);
  // Worked out from the format: BMP sizes are 54 header bytes plus padded 24-bit rows.
  const size_t main = 54 + 32 * 96, mask = main, controls = 54 + 8 * 48, layer = 54 + 4 * 12;
  size_t at = 0;
  auto int32At = [&](size_t i) { return static_cast<int32_t>(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | p[i + 3] << 24); };
  EXPECT_EQ(int32At(at), 3);
  at += 4;
  EXPECT_EQ(p[at], 0) << "main picture follows";
  EXPECT_EQ(p[at + 1], 'B');
  at += 1 + main;
  EXPECT_EQ(p[at], 1) << "no inactive picture";
  at += 1;
  EXPECT_EQ(p[at], 0) << "mask follows";
  at += 1 + mask;
  EXPECT_EQ(int32At(at), 2);
  at += 4 + controls + layer;
  std::string text(p.begin() + static_cast<long>(at), p.end());
  EXPECT_EQ(text, SmallSkinText());

  TskCompressedStoredSkin refused(nullptr);
  Put(refused.CompressedStream(), {1, 2, 3});
  WriteTextFile(folder.Path() / "bad.ini", "[VERSION]\nskinname=x\n");
  EXPECT_FALSE(refused.LoadFromSkinFile((folder.Path() / "bad.ini").string()));
  EXPECT_EQ(Bytes(refused.CompressedStream()), (std::vector<uint8_t>{1, 2, 3})) << "kept";
  std::filesystem::remove(folder.Path() / "layer.bmp");
  EXPECT_THROW(refused.LoadFromSkinFile(ini), EFOpenError);
  EXPECT_EQ(Bytes(refused.CompressedStream()), (std::vector<uint8_t>{1, 2, 3})) << "kept";
}

// A form that holds a skin list, as the main window does.
class TSkinListForm : public TComponent {
 public:
  CLASS_INFO(TSkinListForm, TComponent)
  using TComponent::TComponent;
};

TEST(SkinLists, ItemsAreNamedByTheirIndexAtCreation) {
  TskCompressedSkinList list(nullptr);
  for (int i = 0; i < 3; ++i) list.Skins().Add();
  EXPECT_EQ(list.Skins().GetItem(0)->Name, "skSkin0");
  EXPECT_EQ(list.Skins().GetItem(1)->Name, "skSkin1");
  EXPECT_EQ(list.Skins().GetItem(2)->DisplayName(), "skSkin2");
  list.Skins().Delete(0);
  EXPECT_EQ(list.Skins().GetItem(0)->Name, "skSkin1");
  EXPECT_EQ(list.Skins().GetItem(1)->Name, "skSkin2");
}

TEST(SkinLists, FormDataCarriesEveryPackageByteForByte) {
  RegisterClasses<TSkinListForm>();
  skSkinDataInitialization();
  TTempFolder folder("skin-list");
  std::string ini = WriteSmallSkin(folder.Path());
  TSkinListForm form(nullptr);
  form.SetName("Form1");
  auto* list = new TskCompressedSkinList(&form);
  list->SetName("SkinList1");
  list->Skins().Add();
  auto* full = static_cast<TskSkinListItem*>(list->Skins().Add());
  full->Description = "Small";
  ASSERT_TRUE(full->StoredSkin().LoadFromSkinFile(ini));
  std::vector<uint8_t> package = Bytes(full->StoredSkin().CompressedStream());

  std::string text = TWriter::WriteRootComponent(&form);
  EXPECT_NE(text.find("<0300000000000000>"), std::string::npos) << "an empty stored skin is eight bytes";

  TSkinListForm again(nullptr);
  TReader::ReadRootComponent(&again, text);
  auto* read = dynamic_cast<TskCompressedSkinList*>(again.FindComponent("SkinList1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Skins().Count(), 2);
  EXPECT_TRUE(read->Skins().GetItem(0)->StoredSkin().IsEmpty());
  EXPECT_EQ(read->Skins().GetItem(1)->Name, "skSkin1");
  EXPECT_EQ(read->Skins().GetItem(1)->Description, "Small");
  EXPECT_EQ(Bytes(read->Skins().GetItem(1)->StoredSkin().CompressedStream()), package);
  EXPECT_EQ(TWriter::WriteRootComponent(&again), text);
}

}  // namespace
