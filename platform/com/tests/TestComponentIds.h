#pragma once
// The classes of the test component library (libQvComTestComponent.so).

#include "interfaces/Guids.h"

// A database-like component (IDatabase).
// {6B0E9E51-2C4D-4F0B-9D8A-1E3C5A7B9D01}
QV_DEFINE_GUID(CLSID_TestDatabase, 0x6b0e9e51, 0x2c4d, 0x4f0b, 0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x01);
// A fetch plug-in (IPullEngine, answered as IID_IPopFetcher).
// {6B0E9E51-2C4D-4F0B-9D8A-1E3C5A7B9D02}
QV_DEFINE_GUID(CLSID_TestFetcher, 0x6b0e9e51, 0x2c4d, 0x4f0b, 0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x02);

// The database's versioned ProgID holds its CLSID; the version-independent one only points at
// it through CurVer. The fetcher has one ProgID with its CLSID.
inline constexpr const char* kTestDatabaseProgId = "QuorvexTest.Database.1";
inline constexpr const char* kTestDatabaseViProgId = "QuorvexTest.Database";
inline constexpr const char* kTestFetcherProgId = "QuorvexTest.Fetcher";

// The fetcher's one valid password; any other is refused at log-on.
inline constexpr const char* kTestFetcherPassword = "secret";
