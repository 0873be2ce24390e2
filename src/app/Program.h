#pragma once
// The program's start-up and lifetime, apart from main() so tests can run it in-process.

// Brings up the application object, creates the main window, runs the message loop until
// Close (or the last window closing), and returns 0. A failure while the window is built is
// shown in the error box, after one line on standard error, and ends the program without a
// window with platform::kStartupFailed. With no window system to reach, the process ends inside
// this call with that code and the line, and without a box.
int runProgram(int argc, char** argv);
