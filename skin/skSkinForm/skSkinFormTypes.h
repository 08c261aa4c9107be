// What the skinned form offers its callers besides the component: the window commands of its
// frame, its window states and placements, the inactive-client effect and its events.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Forms.h"

// What covers the client area of an inactive form: its picture faded toward the background, or
// blurred.
enum TskClientInActiveEffect : uint8_t { skieSemiTransparent, skieBlur };

// Window commands the frame offers; form data names them "biSystemMenu" ... "biMinimizeToTray".
enum class TskBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biRollUp, biMinimizeToTray };
using TskBorderIcons = uint32_t;  // bit n = TskBorderIcon n
constexpr TskBorderIcons BorderIconBit(TskBorderIcon icon) { return 1u << static_cast<uint8_t>(icon); }
constexpr TskBorderIcons kDefaultSkinBorderIcons =
    BorderIconBit(TskBorderIcon::biSystemMenu) | BorderIconBit(TskBorderIcon::biMinimize) |
    BorderIconBit(TskBorderIcon::biMaximize) | BorderIconBit(TskBorderIcon::biRollUp);

enum TskSkinWindowState : uint8_t { swsNormal = 0, swsMinimized = 1, swsMaximized = 2 };
enum TskPositionInMonitor : uint8_t { skpDefault, skpScreenCenter, skpDesktopCenter };

using TskCaptionPaintEvent = TEvent<void(TCanvas* Cnvs, TRect R, bool AActive)>;
using TskMouseUpDownEvent =
    TEvent<void(const std::string& IDName, int32_t X, int32_t Y, TRect ObjectRect, TMouseButton Button)>;
using TskMouseMoveEvent = TEvent<void(const std::string& IDName, int32_t X, int32_t Y, TRect ObjectRect)>;
using TskMouseEnterLeaveEvent = TEvent<void(const std::string& IDName)>;
using TskPaintEvent = TEvent<void(const std::string& IDName, TCanvas* Canvas, TRect ObjectRect)>;
using TskActivateCustomObjectEvent = TEvent<void(const std::string& IDName, bool& ObjectVisible)>;
// An MDI child is about to get a tab on the main form's tab bar; Accept starts true.
using TskOnAcceptToMDITabsBar = TEvent<void(bool& Accept)>;
// A key message (WM_KEYDOWN or WM_SYSKEYDOWN) offered as a shortcut.
using TskShortCutEvent = TShortCutEvent;
