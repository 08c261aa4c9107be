// A small tree of XML elements written out as indented text, for the log's XML export.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Object.h"

class TXMLItem;

// The children of one element in insertion order; freeing the list frees them, last first.
class TXMLItems {
 public:
  TXMLItems() = default;
  TXMLItems(const TXMLItems&) = delete;
  TXMLItems& operator=(const TXMLItems&) = delete;
  ~TXMLItems();
  TXMLItem* AddNew(const std::string& name);
  TXMLItem* ItemAt(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<std::unique_ptr<TXMLItem>> FItems;
};

class TXMLItem : public TObject {
 public:
  CLASS_INFO(TXMLItem, TObject)
  explicit TXMLItem(std::string name) : FName(std::move(name)) {}

  void AddAttribute(const std::string& name, const std::string& value);
  TXMLItem* AddChild(const std::string& name);
  void AsText(std::string& text);
  void Serialize(std::string& text);

  // Written raw between the tags.
  std::string Content;
  const std::string& Name() const { return FName; }
  TXMLItem* Parent() const { return FParent; }
  TXMLItems& Children() { return FChildren; }

 private:
  std::string FName;
  std::string FAttributes;
  std::string FIndent;
  TXMLItems FChildren;
  TXMLItem* FParent = nullptr;
};

std::string XmlEscape(const std::string& text);
