// The clipboard, and the global memory blocks its text and packed pictures travel in.
#pragma once

#include <cstddef>

#include "platform/user/UserTypes.h"

// Global memory: a block stays where it is, so locking only hands out its address.
constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
size_t GlobalSize(HGLOBAL memory);
// Null when freed, the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL memory);

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes ownership of `data` (a global memory block, or an HBITMAP for CF_BITMAP).
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard keeps what it hands out; it stays valid until the clipboard is emptied or the
// same format is asked for again.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
