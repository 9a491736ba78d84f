#pragma once

/** Keeps a simulated amplifier synchronised through the main window while a panel is edited
    every few hundred milliseconds, and prints the longest gap between the ticks of a timer
    on the message thread: how long the window stops responding while synchronising. True
    when every edit reached the amplifier. */
bool RunSyncStallBench();
