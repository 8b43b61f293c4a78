#pragma once
// The class of the self-registration test component (libQvSelfRegTestComponent.so).

#include "platform/com/Com.h"

// {E0021C7C-F7E1-4166-B20F-A3BC7A59BDF8}
QV_DEFINE_GUID(CLSID_SelfRegTest, 0xe0021c7c, 0xf7e1, 0x4166, 0xb2, 0x0f, 0xa3, 0xbc, 0x7a, 0x59, 0xbd, 0xf8);
// {ADC03811-DFAC-4793-B2F9-D68A99844878}
QV_DEFINE_GUID(IID_SelfRegTest, 0xadc03811, 0xdfac, 0x4793, 0xb2, 0xf9, 0xd6, 0x8a, 0x99, 0x84, 0x48, 0x78);

inline constexpr const char* kSelfRegTestDescription = "Quorvex self-registration test component";
inline constexpr const char* kSelfRegTestViProgId = "QuorvexTest.SelfReg";
inline constexpr const char* kSelfRegTestProgId = "QuorvexTest.SelfReg.1";
