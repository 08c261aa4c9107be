#include "reporter/RepXml.h"

#include "platform/runtime/Unicode.h"

TXMLItems::~TXMLItems() {
  while (!FItems.empty()) FItems.pop_back();
}

TXMLItem* TXMLItems::AddNew(const std::string& name) {
  FItems.push_back(std::make_unique<TXMLItem>(name));
  return FItems.back().get();
}

// XML 1.0 allows no control character but tab, CR and LF, even as a reference: the others are
// dropped. Well-formed UTF-8 stays as it is; a byte that is no part of it (an overlong form, a
// surrogate, beyond U+10FFFF) is taken as a Latin-1 character, so the document stays readable.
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
      if (const TDecodedChar read = DecodeUtf8(std::string_view(text).substr(i), TUtf8Mode::Strict); read.Valid) {
        out.append(text, i, read.Length);
        i += read.Length - 1;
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
