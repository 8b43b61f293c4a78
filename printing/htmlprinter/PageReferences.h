#pragma once
// The files of its own folder that a stored page names, read from the page's own words, and the
// page with those references pointed at copies in another folder.
//
// A word is a run of the page between blanks, quotes, "<", ">", "(", ")", "=", ",", ";", "&" and
// "`", so that attribute values, CSS url(...) values and srcset entries are words of their own.
// A word names a file of the folder when, without what follows a "?" or "#" and with its %XX
// escapes decoded, it is
//   - the folder's path and a name ("/q/Body/~DBa1.png", also as "file:/q/..." or
//     "file:///q/...", as link rewriting writes the stored parts): an absolute reference;
//   - a name alone or after "./" ("pic.png"), without a scheme ("cid:", "http:"): a relative one.
// Names hold no "/" (the page's folder holds the message files side by side). Finding them costs
// one pass over the page and one look-up per word: no file name is searched for in the page.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qv::htmlprinter {

struct FolderReference {
    std::size_t offset = 0; // where the reference begins in the page (its word)
    std::size_t length = 0; // its bytes, "file:" included, up to any "?" or "#"
    std::string name;       // the file's name in the folder, decoded
    bool absolute = false;  // it names the folder too
};

// Calls found for each word of the page that names a file of folder (a canonical path without a
// trailing "/"), in the order of the page.
void ForEachFolderReference(std::string_view page, std::string_view folder,
                            const std::function<void(const FolderReference&)>& found);

// The page with each absolute reference to a file in moved pointed at the file of that name in
// newFolder (a "file://" address); everything else is copied byte for byte. Relative references
// need no change when the page lies in newFolder too.
std::string PointReferencesAt(std::string_view page, std::string_view folder,
                              const std::unordered_set<std::string>& moved, const std::string& newFolder);

} // namespace qv::htmlprinter
