#pragma once

/** When the arguments ask for it, this process is one launch of the start-up benchmark: it
    opens one window (the program's, or a bare one), paints it once, prints the time since
    its parent launched it and sets the exit code; otherwise it does nothing and says false. */
bool RunStartupChildIfAsked (int argc, char* argv[], int& exitCode);

/** Launches the program's main window and a bare DocumentWindow, each in fresh processes of
    this program taking turns, and prints the median time from launch to first paint and the
    ratio of the two. Needs an X display; true when every launch painted. */
bool RunStartupBench();
