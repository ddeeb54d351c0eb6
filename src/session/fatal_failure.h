// A failure that the run has no branch for: it ends the run with the four-line report on
// standard error and exit status 1. Thrown where it arises, reported by the driver.
#pragma once

#include <stdexcept>
#include <string>

namespace cavmap {

class FatalFailure : public std::runtime_error {
 public:
  FatalFailure(std::string word, std::string reason, int unit)
      : std::runtime_error(word + ": " + reason),
        word_(std::move(word)),
        reason_(std::move(reason)),
        unit_(unit) {}

  const std::string& word() const { return word_; }      // the operation, e.g. "list in"
  const std::string& reason() const { return reason_; }  // e.g. "end of file"
  int unit() const { return unit_; }                     // the stream it arose on

 private:
  std::string word_;
  std::string reason_;
  int unit_;
};

}  // namespace cavmap
