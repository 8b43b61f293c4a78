#pragma once
// Helpers shared by the window layer's tests.

#include "platform/window/Window.h"

#include <chrono>
#include <string>

namespace qv::window::test {

// The code RunLoopWithin returns when the loop had to be stopped from outside.
constexpr int kLoopTimedOut = -999;

// Registers a class with the given procedure. When the name is registered already (tests run
// one after another in one process), the first registration stays: give each test its own name.
void RegisterTestClass(const char* className, WNDPROC procedure);

// A hidden window of that class; fails the test when it cannot be made.
HWND MakeWindow(const char* className, const char* title = nullptr);

// Runs the calling thread's message loop; ends it with kLoopTimedOut after limit.
int RunLoopWithin(std::chrono::milliseconds limit);

// The helper program that plays the other process.
std::string PeerProgram();

} // namespace qv::window::test
