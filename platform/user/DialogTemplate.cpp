/*
 * Turns the bytes of an extended dialog template into a TDialogTemplate and back.
 * ReadDialogTemplate pulls the fields through a TReader, whose position moves forward over bytes
 * it borrows and whose reads check the remaining length first; WriteDialogTemplate appends the
 * fields to the buffer of a TWriter. Both go through the fields in the same order and the same
 * widths, so a change to one needs the same change in the other. Alignment counts from the start
 * of the template, not from the memory address.
 */
#include "platform/user/DialogTemplate.h"

#include <cstring>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Unicode.h"

namespace {

class TReader {
 public:
  // Null bytes count as size 0, so the first read raises EReadError before the pointer is used.
  TReader(const void* bytes, size_t size) : FBytes(static_cast<const uint8_t*>(bytes)), FSize(bytes ? size : 0) {}
  void Need(size_t n) const {
    // FPos stays at or below FSize, so the subtraction cannot wrap, while a sum of FPos and a
    // large n could.
    if (n > FSize - FPos) throw EReadError("The dialog template is cut short");
  }
  template <typename T>
  T Get() {
    Need(sizeof(T));
    T v;
    // Fields may lie at odd addresses for their type, so they are copied out rather than read
    // through a cast pointer.
    std::memcpy(&v, FBytes + FPos, sizeof v);
    FPos += sizeof v;
    return v;
  }
  std::string String() {
    std::u16string s;
    for (char16_t c; (c = Get<char16_t>()) != 0;) s.push_back(c);
    return Utf16ToUtf8(s);
  }
  TDialogName Name() {
    TDialogName n;
    Need(2);
    uint16_t first;
    // Peeks without moving: unless the word is 0xFFFF it is the first character of the text, or
    // the terminator of an empty name, and String must read it again.
    std::memcpy(&first, FBytes + FPos, 2);
    if (first == 0xFFFF) {
      FPos += 2;
      n.Ordinal = Get<uint16_t>();
      // TDialogName uses ordinal 0 to mean text, so this value could not be told from an empty
      // name.
      if (n.Ordinal == 0) throw EReadError("The dialog template names ordinal 0");
    } else {
      n.Text = String();
    }
    return n;
  }
  void Align4() {
    // At position 30 the remainder is 2 and the padding 2; at 32 the outer remainder turns 4 into
    // 0.
    size_t pad = (4 - FPos % 4) % 4;
    Need(pad);
    FPos += pad;
  }
  std::vector<uint8_t> Bytes(size_t n) {
    Need(n);
    std::vector<uint8_t> out(FBytes + FPos, FBytes + FPos + n);
    FPos += n;
    return out;
  }

 private:
  const uint8_t* FBytes;
  size_t FSize;
  size_t FPos = 0;
};

class TWriter {
 public:
  template <typename T>
  void Put(T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    Out.insert(Out.end(), p, p + sizeof v);
  }
  void String(const std::string& s) {
    for (char16_t c : Utf8ToUtf16(s)) Put<char16_t>(c);
    Put<char16_t>(0);
  }
  void Name(const TDialogName& n) {
    if (n.IsOrdinal()) {
      Put<uint16_t>(0xFFFF);
      Put<uint16_t>(n.Ordinal);
    } else {
      String(n.Text);
    }
  }
  void Align4() {
    while (Out.size() % 4) Out.push_back(0);
  }
  std::vector<uint8_t> Out;
};

}  // namespace

TDialogTemplate ReadDialogTemplate(const void* bytes, size_t size) {
  TReader r(bytes, size);
  TDialogTemplate d;
  // The operands run left to right, so the version word is read before the signature.
  if (r.Get<uint16_t>() != 1 || r.Get<uint16_t>() != 0xFFFF) throw EReadError("Not an extended dialog template");
  d.HelpId = r.Get<uint32_t>();
  d.ExStyle = r.Get<uint32_t>();
  d.Style = r.Get<uint32_t>();
  const uint16_t count = r.Get<uint16_t>();
  d.X = r.Get<int16_t>();
  d.Y = r.Get<int16_t>();
  d.Cx = r.Get<int16_t>();
  d.Cy = r.Get<int16_t>();
  d.Menu = r.Name();
  d.ClassName = r.Name();
  // A title is plain text: unlike menu and class it has no ordinal form.
  d.Title = r.String();
  if (d.Style & DS_SETFONT) {
    d.PointSize = r.Get<uint16_t>();
    d.Weight = r.Get<uint16_t>();
    d.Italic = r.Get<uint8_t>();
    d.CharSet = r.Get<uint8_t>();
    d.FaceName = r.String();
  }
  for (uint16_t i = 0; i < count; ++i) {
    r.Align4();
    TDialogItem item;
    item.HelpId = r.Get<uint32_t>();
    item.ExStyle = r.Get<uint32_t>();
    item.Style = r.Get<uint32_t>();
    item.X = r.Get<int16_t>();
    item.Y = r.Get<int16_t>();
    item.Cx = r.Get<int16_t>();
    item.Cy = r.Get<int16_t>();
    item.Id = r.Get<uint32_t>();
    item.ClassName = r.Name();
    item.Text = r.Name();
    item.Extra = r.Bytes(r.Get<uint16_t>());
    d.Items.push_back(std::move(item));
  }
  return d;
}

std::vector<uint8_t> WriteDialogTemplate(const TDialogTemplate& d) {
  TWriter w;
  w.Put<uint16_t>(1);
  w.Put<uint16_t>(0xFFFF);
  w.Put(d.HelpId);
  w.Put(d.ExStyle);
  w.Put(d.Style);
  w.Put(static_cast<uint16_t>(d.Items.size()));
  w.Put(d.X);
  w.Put(d.Y);
  w.Put(d.Cx);
  w.Put(d.Cy);
  w.Name(d.Menu);
  w.Name(d.ClassName);
  w.String(d.Title);
  if (d.Style & DS_SETFONT) {
    w.Put(d.PointSize);
    w.Put(d.Weight);
    w.Put(d.Italic);
    w.Put(d.CharSet);
    w.String(d.FaceName);
  }
  for (const TDialogItem& item : d.Items) {
    w.Align4();
    w.Put(item.HelpId);
    w.Put(item.ExStyle);
    w.Put(item.Style);
    w.Put(item.X);
    w.Put(item.Y);
    w.Put(item.Cx);
    w.Put(item.Cy);
    w.Put(item.Id);
    w.Name(item.ClassName);
    w.Name(item.Text);
    w.Put(static_cast<uint16_t>(item.Extra.size()));
    w.Out.insert(w.Out.end(), item.Extra.begin(), item.Extra.end());
  }
  return w.Out;
}

std::string DialogClassOfOrdinal(uint16_t ordinal) {
  switch (ordinal) {
    case 0x80:
      return "BUTTON";
    case 0x81:
      return "EDIT";
    case 0x82:
      return "STATIC";
    case 0x83:
      return "LISTBOX";
    case 0x84:
      return "SCROLLBAR";
    case 0x85:
      return "COMBOBOX";
    default:
      return "";
  }
}
