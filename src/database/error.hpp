#pragma once

#include <stdexcept>

namespace velmora::database {

/// A database could not be opened, read or written. The message can be shown to the person.
class Error : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// Another program has the file open.
class InUse : public Error {
public:
    using Error::Error;
};

}  // namespace velmora::database
