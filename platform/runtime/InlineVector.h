// A vector that keeps its first N elements inside itself and goes to the heap only beyond them.
// For the many short sequences made and dropped on hot paths (a region's bands and spans, a few
// list items), where a block of their own would cost more than the elements: in the program
// every block passes the leak tracker. Elements stay in order and contiguous, iterators are
// pointers, and any change of capacity, copy or move invalidates them, as with std::vector. A
// copy keeps its elements inside when they fit, whatever the original's capacity; a move takes
// the original's heap block when it has one and leaves the original empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename T, size_t N>
class TInlineVector {
  static_assert(N > 0 && N < UINT32_MAX, "room for at least one element inside");
  // Growing moves the elements over; a move that could throw would leave them half moved.
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  TInlineVector() noexcept {}
  TInlineVector(std::initializer_list<T> items) { Append(items.begin(), items.end()); }
  TInlineVector(const TInlineVector& other) { Append(other.begin(), other.end()); }
  TInlineVector(TInlineVector&& other) noexcept { Take(other); }
  TInlineVector& operator=(const TInlineVector& other) {
    if (this != &other) {
      clear();
      Append(other.begin(), other.end());
    }
    return *this;
  }
  TInlineVector& operator=(TInlineVector&& other) noexcept {
    if (this != &other) {
      clear();
      Release();
      Take(other);
    }
    return *this;
  }
  ~TInlineVector() {
    clear();
    Release();
  }

  T* data() { return OnHeap() ? FHeap : reinterpret_cast<T*>(FInline); }
  const T* data() const { return OnHeap() ? FHeap : reinterpret_cast<const T*>(FInline); }
  iterator begin() { return data(); }
  iterator end() { return data() + FSize; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + FSize; }
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  size_t capacity() const { return FCapacity; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[FSize - 1]; }
  const T& back() const { return data()[FSize - 1]; }

  void reserve(size_t count) {
    if (count > FCapacity) Grow(count);
  }
  // Keeps the capacity, as std::vector does: a list refilled after clearing asks for no block.
  void clear() {
    std::destroy(begin(), end());
    FSize = 0;
  }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (FSize == FCapacity) {
      T value(std::forward<Args>(args)...);  // args may name an element that growing moves
      Grow(NextCapacity());
      new (end()) T(std::move(value));
    } else {
      new (end()) T(std::forward<Args>(args)...);
    }
    ++FSize;
    return back();
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  void pop_back() {
    --FSize;
    std::destroy_at(end());
  }

  template <typename... Args>
  iterator emplace(const_iterator at, Args&&... args) {
    const size_t index = static_cast<size_t>(at - begin());
    T value(std::forward<Args>(args)...);
    if (FSize == FCapacity) Grow(NextCapacity());
    T* d = data();
    if (index == FSize) {
      new (d + FSize) T(std::move(value));
    } else {
      new (d + FSize) T(std::move(d[FSize - 1]));
      std::move_backward(d + index, d + FSize - 1, d + FSize);
      d[index] = std::move(value);
    }
    ++FSize;
    return d + index;
  }
  iterator insert(const_iterator at, const T& value) { return emplace(at, value); }
  iterator insert(const_iterator at, T&& value) { return emplace(at, std::move(value)); }

  iterator erase(const_iterator first, const_iterator last) {
    T* from = begin() + (first - begin());
    if (first != last) {
      T* kept = std::move(begin() + (last - begin()), end(), from);
      std::destroy(kept, end());
      FSize = static_cast<uint32_t>(kept - begin());
    }
    return from;
  }
  iterator erase(const_iterator at) { return erase(at, at + 1); }

  friend bool operator==(const TInlineVector& a, const TInlineVector& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  bool OnHeap() const { return FCapacity > N; }
  size_t NextCapacity() const { return std::max<size_t>(FSize + 1, size_t{2} * FCapacity); }

  // Moves the elements to a heap block of `capacity`.
  void Grow(size_t capacity) {
    T* block = std::allocator<T>().allocate(capacity);
    std::uninitialized_move(begin(), end(), block);
    std::destroy(begin(), end());
    Release();
    FHeap = block;
    FCapacity = static_cast<uint32_t>(capacity);
  }
  // Gives the heap block back (its elements are gone already) and turns to the inside room.
  void Release() {
    if (OnHeap()) std::allocator<T>().deallocate(FHeap, FCapacity);
    FCapacity = N;
  }
  // From an empty vector with no heap block: the other's block, or its elements moved inside.
  void Take(TInlineVector& other) noexcept {
    if (other.OnHeap()) {
      FHeap = other.FHeap;
      FCapacity = other.FCapacity;
      FSize = other.FSize;
      other.FCapacity = N;
      other.FSize = 0;
      return;
    }
    std::uninitialized_move(other.begin(), other.end(), reinterpret_cast<T*>(FInline));
    FSize = other.FSize;
    other.clear();
  }
  template <typename It>
  void Append(It first, It last) {
    const size_t count = static_cast<size_t>(std::distance(first, last));
    reserve(FSize + count);
    std::uninitialized_copy(first, last, end());
    FSize += static_cast<uint32_t>(count);
  }

  // The elements inside while the capacity is N; beyond it the heap block holds them.
  union {
    T* FHeap = nullptr;
    alignas(T) unsigned char FInline[N * sizeof(T)];
  };
  uint32_t FSize = 0;
  uint32_t FCapacity = N;
};
