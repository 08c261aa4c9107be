/*
 * Computes rectangle sets and scaled integers from the arguments alone, with no state kept between
 * calls. A null rectangle pointer gives FALSE and nothing is written, except that IsRectEmpty
 * counts null as empty, just like a rectangle with no width or height or with swapped edges.
 * Intersection, union and subtraction all decide by that test, and subtraction starts from the
 * intersection. Their results are worked out before dst is written, so dst may be one of the
 * inputs.
 */
#include "platform/gdi/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  return SetRect(r, r->left + dx, r->top + dy, r->right + dx, r->bottom + dy);
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    *dst = RECT{};
    return FALSE;
  }
  if (IsRectEmpty(a)) {
    *dst = *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT common;
  // Cutting leaves a rectangle when the common part spans a's full width or height and touches an
  // edge. With a = (0, 0, 10, 10) and b = (0, 0, 10, 4), the common part is full width at the top,
  // so top becomes 4. A corner or a hole matches no branch and r stays a.
  if (IntersectRect(&common, a, b)) {
    const bool fullWidth = common.left == a->left && common.right == a->right;
    const bool fullHeight = common.top == a->top && common.bottom == a->bottom;
    if (fullWidth && fullHeight) {
      r = RECT{};
    } else if (fullWidth && common.top == a->top) {
      r.top = common.bottom;
    } else if (fullWidth && common.bottom == a->bottom) {
      r.bottom = common.top;
    } else if (fullHeight && common.left == a->left) {
      r.left = common.right;
    } else if (fullHeight && common.right == a->right) {
      r.right = common.left;
    }
  }
  *dst = r;
  return !IsRectEmpty(&r);
}

BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Rounding works on magnitudes and the sign returns afterwards: 5 * 1 / 2 gives (5 + 1) / 2 = 3,
  // and -5 gives -3. Both negations are done in 64 bits, since the lowest int has no positive int
  // counterpart.
  int64_t magnitude = (product < 0 ? -product : product);
  const int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
  magnitude = (magnitude + divisor / 2) / divisor;  // halves away from zero
  const int64_t result = ((product < 0) != (c < 0)) ? -magnitude : magnitude;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}
