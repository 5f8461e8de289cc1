// Standard output with its failures kept: a full disk or an I/O error is named in one line
// on standard error and makes the exit status 1; a reader that closed the pipe early
// (`velimport --list | head`) makes it 1 without a word. SIGPIPE must be ignored (the exit
// guard does so), so that such a write fails instead of killing the program.
#pragma once

#include <streambuf>
#include <string_view>

// Writes all bytes to standard output (file descriptor 1, unbuffered). After the first
// failure nothing more is written; false from then on.
bool write_standard_output(std::string_view bytes);

// The exit status after the program's output: `status`, or 1 when an output failed (and 0
// was to be returned); the failure named on standard error unless it was a closed pipe.
int finish_standard_output(const char* program_name, int status);

// A stream buffer over write_standard_output, for std::cout (std::cout.rdbuf(&buffer)).
class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer();
  ~StandardOutputBuffer() override;

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  char buffer_[8192];
};
