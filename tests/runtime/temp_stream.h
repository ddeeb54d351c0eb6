// A stream over a temporary file that holds the bytes a test gives it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/stream.h"

namespace cavmap {

class TempFileStream {
 public:
  // A tiny buffer makes every character a refill, which is where a reader that looks
  // ahead too far or forgets a character shows it.
  explicit TempFileStream(std::string_view bytes, std::size_t buffer_size = 1 << 16,
                          int unit = unit::field)
      : stream_(unit, buffer_size) {
    char pattern[] = "/tmp/cavmap-read-XXXXXX";
    const int fd = mkstemp(pattern);
    EXPECT_GE(fd, 0);
    path_ = pattern;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    EXPECT_TRUE(stream_.open_existing(path_));
  }
  ~TempFileStream() {
    stream_.close();
    ::unlink(path_.c_str());
  }
  TempFileStream(const TempFileStream&) = delete;
  TempFileStream& operator=(const TempFileStream&) = delete;

  Stream& stream() { return stream_; }

 private:
  std::string path_;
  Stream stream_;
};

}  // namespace cavmap
