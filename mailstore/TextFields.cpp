#include "mailstore/TextFields_private.h"

namespace qv::db {

const CharString* SharedEmpty()
{
    // Made once and never freed: accessors hand it out for the life of the process.
    static const CharString* empty = new CharString("");
    return empty;
}

} // namespace qv::db
