// What the skin package fuzzers share: the offscreen platform started once, and a payload
// deflated into a stored skin and loaded as the program loads a package. A refused package
// (an Exception) is no finding; any crash, hang, leak or sanitizer report is.
#pragma once

#include <cstdlib>

#include "skin/skSkinData.h"

namespace skin_payload {

inline void StartOffscreen() {
  static bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
  }();
  (void)started;
}

inline void Load(TMemoryStream& payload) {
  TskCompressedStoredSkin stored(nullptr);
  TskSkinData skin(nullptr);
  try {
    CompressStream(payload, stored.CompressedStream());
    skin.LoadCompressedSkin(stored);
  } catch (const Exception&) {
  }
}

}  // namespace skin_payload
