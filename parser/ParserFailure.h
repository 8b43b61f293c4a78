#pragma once
// What the parser throws when the machine fails it rather than the message: a file that it needs
// cannot be made or written (a full disk, a folder that cannot be made). Such a message is not
// at fault; it stays new and is parsed again in a later transaction. Everything that a message
// itself makes impossible is thrown as a text.

#include <stdexcept>

class MachineFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
