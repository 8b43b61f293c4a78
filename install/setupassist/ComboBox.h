#pragma once
// The combo-box messages that the installer's list fillers send.

#include "platform/wintypes.h"

// lParam: const char* text. Result: the new item's index, or CB_ERR / CB_ERRSPACE.
constexpr UINT CB_ADDSTRING = 0x0143;
// wParam: the index after which to search (-1: from the start), lParam: const char* text. Selects
// the first item that begins with text (without regard to case); its index, or CB_ERR.
constexpr UINT CB_SELECTSTRING = 0x014D;

constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;
