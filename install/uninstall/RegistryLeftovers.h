#pragma once
// What the installation leaves of the registry store once Quorvex's own keys are gone.

namespace qv::uninstall {

// Deletes the keys that the installation made on the way to its own (HKEY_LOCAL_MACHINE
// "Software\Zantor", the logon entry's "Software\Microsoft\Windows\CurrentVersion\Run" and the keys
// above them, HKEY_CLASSES_ROOT "CLSID") where they now hold no value and no subkey. When the
// store then holds nothing at all, its file and its two lock files are deleted, and the store's
// default folder (quorvex in the configuration folder) when nothing else is in it. A store that
// cannot be read is left as it is.
void RemoveEmptyRegistry();

} // namespace qv::uninstall
