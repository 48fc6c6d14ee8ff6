#pragma once

// A control array as the window's design has them: members numbered from 1,
// no member 0, reached by name and index. The members are child widgets owned
// by the window; the array only holds their addresses in index order.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

template <typename T>
class ControlArray {
 public:
  using const_iterator = typename std::vector<T*>::const_iterator;

  explicit ControlArray(const char* name = "") : name_(name) {}

  // Member k, 1 <= k <= size(). Anything else is a programming error, which
  // stops the program on the spot in every build: an exception must not
  // unwind through a Qt slot, and an index past the end must not read on.
  T* operator()(int k) const {
    if (k < 1 || k > size()) [[unlikely]] {
      std::fprintf(stderr, "%s(%d) does not exist (members 1 to %d)\n", name_.c_str(), k, size());
      std::abort();
    }
    return members_[static_cast<size_t>(k - 1)];
  }

  int size() const { return static_cast<int>(members_.size()); }

  const_iterator begin() const { return members_.begin(); }
  const_iterator end() const { return members_.end(); }

  // Used while the window is being built: the next member gets number size() + 1.
  void reserve(int n) { members_.reserve(static_cast<size_t>(n)); }
  void append(T* member) { members_.push_back(member); }

 private:
  std::string name_;
  std::vector<T*> members_;
};
