#pragma once
// Files in the "Body" folder of the "Messages" folder of the installation: the decoded parts and
// the message/partial fragments.

#include <string>

class CharString;
class CContentInfo;

// Creates a new empty file in the Body folder (and the folders when they are missing) named "~DB",
// six random characters and extension (".txt"; "" for none; an extension that is not a dot and
// a plain extension, see MimeTypesTable.h, is left out), and returns its path; the null string
// (logged) when none can be made. The name is taken by creating the file exclusively (mode 0600),
// so no other writer can have or get the same file; the caller reopens it to write.
CharString MakeBodyFileName(const char* extension);

// A new body file for a part, named with the part's extension (ExtensionForType); its path.
// Throws MachineFailure (ParserFailure.h) when none can be made.
std::string MakePartBodyFile(const CContentInfo* info);
