// A failure that the run has no branch for: it ends the run with the four-line report on
// standard error and exit status 1. Thrown where it arises, reported by the driver.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace cavmap {

class FatalFailure : public std::runtime_error {
 public:
  // `cause` is the kind of a failure the system reported.
  FatalFailure(std::string word, std::string reason, int unit,
               platform::Failure cause = platform::Failure::other)
      : std::runtime_error(word + ": " + reason),
        word_(std::move(word)),
        reason_(std::move(reason)),
        unit_(unit),
        cause_(cause) {}

  const std::string& word() const { return word_; }      // the operation, e.g. "list in"
  const std::string& reason() const { return reason_; }  // e.g. "end of file"
  int unit() const { return unit_; }                     // the stream it arose on
  platform::Failure cause() const { return cause_; }     // e.g. a full disk

  // What the failure means and what to do, in plain words, when the place it arose knows
  // better than the report can tell (which question a bad reply answered). Empty when not.
  const std::string& advice() const { return advice_; }
  void set_advice(std::string advice) { advice_ = std::move(advice); }

 private:
  std::string word_;
  std::string reason_;
  int unit_;
  platform::Failure cause_;
  std::string advice_;
};

}  // namespace cavmap
