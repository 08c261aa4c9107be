#include "reporter/RepXml.h"

TXMLItems::~TXMLItems() {
  while (!FItems.empty()) FItems.pop_back();
}

TXMLItem* TXMLItems::AddNew(const std::string& name) {
  FItems.push_back(std::make_unique<TXMLItem>(name));
  return FItems.back().get();
}

namespace {

// The length of the well-formed UTF-8 sequence at i, 0 when there is none.
size_t Utf8SequenceAt(const std::string& text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

// XML 1.0 allows no control character but tab, CR and LF, even as a reference: the others are
// dropped. UTF-8 stays as it is; a byte that is no part of UTF-8 is taken as a Latin-1 character.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto reference = [&](unsigned c) {
    out += "&#";
    out += static_cast<char>('0' + c / 100);
    out += static_cast<char>('0' + c / 10 % 10);
    out += static_cast<char>('0' + c % 10);
    out += ';';
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (const size_t length = Utf8SequenceAt(text, i)) {
        out.append(text, i, length);
        i += length - 1;
      } else {
        reference(c);
      }
      continue;
    }
    if (c < 32 && c != 9 && c != 10 && c != 13) continue;
    const bool escaped = c < 32 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>' || c == 127;
    if (escaped)
      reference(c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

void TXMLItem::AddAttribute(const std::string& name, const std::string& value) {
  FAttributes += " " + name + "=\"" + XmlEscape(value) + "\"";
}

TXMLItem* TXMLItem::AddChild(const std::string& name) {
  TXMLItem* child = FChildren.AddNew(name);
  child->FParent = this;
  return child;
}

void TXMLItem::AsText(std::string& text) {
  text.clear();
  FIndent.clear();
  Serialize(text);
}

void TXMLItem::Serialize(std::string& text) {
  text += FIndent + "<" + FName + FAttributes;
  if (Content.empty() && FChildren.Count() == 0) {
    text += "/>\r\n";
    return;
  }
  text += ">" + Content;
  if (FChildren.Count() > 0) {
    text += "\r\n";
    for (int i = 0; i < FChildren.Count(); ++i) {
      TXMLItem* child = FChildren.ItemAt(i);
      child->FIndent = FIndent + "  ";
      child->Serialize(text);
    }
    text += FIndent;
  }
  text += "</" + FName + ">\r\n";
}
