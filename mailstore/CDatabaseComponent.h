#pragma once
// CDatabaseComponent: MailStore's one COM object. The host creates it first and shuts it down
// last; Startup starts the process-wide ODBC environment with the mail store's database
// settings, Shutdown ends it, so every connection of the host process (made by any component
// or plug-in) finds the environment ready.

#include "interfaces/IComponent.h"

#include <atomic>

class CDatabaseComponent final : public IDatabase {
public:
    static constexpr const char* kDescription = "Quorvex Database component";
    static constexpr const char* kProgID = "Quorvex.Database.1";
    static constexpr const char* kVersionIndependentProgID = "Quorvex.Database";

    // Reference count 1.
    CDatabaseComponent() = default;

    // IUnknown, IComponent and IDatabase; anything else E_NOINTERFACE with *object null.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    // Deletes the object at 0.
    ULONG Release() override;

    // Keeps host (module-wide, never called), logs "Initializing the database engine" and
    // starts the environment with the database settings: S_OK, or E_FAIL when no environment
    // can be had. A second Startup of a started object changes nothing.
    long Startup(IUtility* host) override;
    // Clears the kept host and ends the start this object made (if it made one); S_OK.
    HRESULT Shutdown() override;
    // E_NOTIMPL: there is nothing to cancel, suspend or resume.
    HRESULT CancelOperation() override;
    HRESULT Suspend() override;
    HRESULT Resume() override;
    // S_OK; nothing to do.
    HRESULT Run() override;

private:
    ~CDatabaseComponent() = default;

    std::atomic<ULONG> m_refs{1};
    bool m_started = false; // this object's start of the environment is not yet ended
};
