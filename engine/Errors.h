// The engine's error family. Every failure that the engine raises derives from
// twinscope::Error; the front ends catch it at their top level and show what()
// to the user (an error box in the window, one line on stderr in the CLI).
#pragma once

#include <stdexcept>
#include <string>

namespace twinscope {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that should have been an integer was not (strict conversion).
class ConversionError : public Error {
public:
    using Error::Error;
};

// A file could not be read; the message names the file and the system's reason.
class LoadError : public Error {
public:
    using Error::Error;
};

// A file could not be written; the message names the file and the system's reason.
class WriteError : public Error {
public:
    using Error::Error;
};

// A list entry that does not exist was read.
class IndexError : public Error {
public:
    using Error::Error;
};

}  // namespace twinscope
