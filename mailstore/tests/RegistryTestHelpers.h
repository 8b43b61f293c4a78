#pragma once
// Reading back and preparing registry contents in the tests of the mail store's registry code.

#include "platform/registry/Registry.h"

#include <optional>
#include <string>

namespace regtest {

// A REG_SZ value of root\key ("" names the unnamed value); nothing when the key or the value
// is missing or the value is no text.
std::optional<std::string> ReadText(HKEY root, const std::string& key, const char* valueName = "");
bool KeyExists(HKEY root, const std::string& key);
// The whole store as REGEDIT4 text.
std::string StoreText();
// Creates root\key with a text value, to show that neighbours of what is deleted stay.
void WriteText(HKEY root, const std::string& key, const char* valueName, const std::string& text);
// Keys of others beside and above the ones registration writes (another class, another
// ProgID, a product-key value), so a comparison of the whole store shows what changed.
void WriteNeighbours();

} // namespace regtest
