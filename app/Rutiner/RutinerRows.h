// The rows of a picture as the routines fill them, and the worker pool that fills bands of rows
// on the processor's cores; whether the routines may use the processor's vector maths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The rows of a picture: Row(y) is the first byte of row y, counted from the top.
struct TPixelRows {
  uint8_t* Top = nullptr;
  ptrdiff_t Stride = 0;  // bytes from one row to the next one down (negative for bottom-up DIBs)
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t* Row(int32_t y) const { return Top + Stride * y; }
};

// Runs body(first, last) over [first, last] split into contiguous blocks on the threads of one
// worker pool, started on first use and kept for every later picture.
void ParallelRows(int32_t first, int32_t last, const std::function<void(int32_t, int32_t)>& body);
// Starts the worker pool's threads ahead of the first picture (while a dialog waits for the
// user), so that the picture does not wait for them; harmless when they run already.
void StartRoutineWorkers();
// Ends the worker pool's threads at shut-down, so that nothing of theirs outlives the program's
// end (the leak report runs then); later pictures are drawn on the calling thread alone.
void StopRoutineWorkers();
// Whether the pictures may use the processor's vector maths (on by default where the processor
// has it); off, every value comes from the library's scalar functions. Tests compare both.
void SetVectorMaths(bool allowed);
