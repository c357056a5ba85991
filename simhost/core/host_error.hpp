#pragma once

#include <stdexcept>
#include <string>

namespace simhost {

// A failure of the stand-in host itself or of what it was asked to do (an unreadable plug-in file, a
// script action that cannot be performed). Its message is a sentence fit to show the user as it is.
class HostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file the user gave that cannot be used as it is (a document that is no SVG, broken path data, a file
// too large): the user's input is at fault, not the host, and the command line says so with exit code 2.
class InputError : public HostError {
  public:
    using HostError::HostError;
};

}  // namespace simhost
