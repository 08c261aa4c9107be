// The report's screenshot: where it is read, its palette and its PNG file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/UserTypes.h"

// ---- Screenshot picture ----

// A picture as 0x00RRGGBB pixels, rows from the top.
struct TRgbImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
// At most 256 colours chosen by an octree of the picture's colours; count of them set, the rest black.
std::array<uint32_t, 256> QuantizedPalette(const TRgbImage& image, int32_t& count);
// The index of each pixel's nearest palette colour; the lowest index on ties.
std::vector<uint8_t> MapToPalette(const TRgbImage& image, const std::array<uint32_t, 256>& palette);
// The picture as an 8-bit palette PNG; its compressed data in IDAT chunks of chunkSize bytes,
// the last shorter. False for an empty picture.
bool WriteScreenshotPng(const TRgbImage& image, std::string& out, size_t chunkSize = 0x3FFFF);
// The union of the rectangles of this process's visible top-level windows; (-1, -1, -1, -1) and
// false when there is none.
bool ProcessWindowsRect(RECT& rect);
// Widens the rectangle to the whole monitors of its top-left and bottom-right pixels.
bool ScreenshotMonitorRect(RECT& rect);
// Where the report's picture is read: the window whose DC is read, the area in screen
// coordinates and the point of that DC where the area starts.
struct TScreenshotSource {
  HWND Window = nullptr;
  RECT Area{};
  POINT Origin{};
};
// With SendFlags bit 5 the foreground window alone (the whole screen when there is none);
// otherwise the screen over the monitors that this process's windows are on (the whole screen
// when it has none).
TScreenshotSource ScreenshotSource(uint16_t sendFlags);
// The source's area as its DC shows it (the desktop's shows other programs' windows where the
// window system lets the screen be read), the focused control framed in red two pixels wide and
// the cursor drawn in 32 x 32, its hot spot at cursorAt.
TRgbImage CaptureScreenshot(const TScreenshotSource& source, HWND focused, HCURSOR cursor, POINT cursorAt);
// Notes the focused control and the cursor when the error happens, for the picture.
void RememberScreenshotFocus(HWND focused, HCURSOR cursor);
// The picture of the report, taken before any dialog covers the windows.
void TakeScreenshot();
// Writes the picture as a new file of the user's alone; false (no file) on any failure.
bool SaveScreenshotFile(const std::string& fileName);
void ReleaseScreenshot();
// A folder of this process's own in the temporary folder for the report's files (0700, made
// where no other user could have made it first), with its trailing separator; empty when it
// cannot be made. Two programs reporting at once thus never share a file. Made when first asked
// for, and again after RemoveReportTempFolder.
std::string ReportTempFolder();
// Removes the report's folder when nothing is left in it (a file still used keeps it) and
// forgets it: called where a report's files are gone, and at the process's end.
void RemoveReportTempFolder();
// "Screenshot.png" there when the options attach a screenshot (SendFlags bit 4), else empty.
std::string ScreenshotFileName();
