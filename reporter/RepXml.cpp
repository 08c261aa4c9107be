#include "reporter/RepXml.h"

TXMLItems::~TXMLItems() {
  while (!FItems.empty()) FItems.pop_back();
}

TXMLItem* TXMLItems::AddNew(const std::string& name) {
  FItems.push_back(std::make_unique<TXMLItem>(name));
  return FItems.back().get();
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool escaped = c < 32 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>' || c >= 127;
    if (!escaped) {
      out += static_cast<char>(c);
      continue;
    }
    out += "&#";
    out += static_cast<char>('0' + c / 100);
    out += static_cast<char>('0' + c / 10 % 10);
    out += static_cast<char>('0' + c % 10);
    out += ';';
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
