// A command line for functions that take (argc, argv), made of words; the
// words live as long as the object.
#pragma once

#include <string>
#include <vector>

namespace zk::test {

class ArgumentVector {
public:
  // words[0] is the program name.
  explicit ArgumentVector(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

} // namespace zk::test
