// Client-side image maps: one region per area with its link, target and title.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Lists.h"
#include "platform/runtime/Object.h"

class TAttributeList;
class TUrlTarget;

// A client-side image map: one GDI region per area with its link, target and title.
class TMapItem : public TObject {
 public:
  CLASS_INFO(TMapItem, TObject)
  TMapItem();
  ~TMapItem() override;
  TMapItem(const TMapItem&) = delete;
  TMapItem& operator=(const TMapItem&) = delete;
  void AddArea(const TAttributeList& attributes);
  // The link of the first area with a link that holds the point; the caller owns the target.
  bool GetURL(int32_t x, int32_t y, TUrlTarget*& target, std::string& title) const;
  int32_t AreaCount() const { return Areas->Count(); }

  std::string MapName;
  TStringList* Areas;
  TStringList* AreaTargets;
  TStringList* AreaTitles;
};
