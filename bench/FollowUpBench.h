#pragma once

/** Connects a simulated amplifier that answers nothing to the main window and prints how long
    the window's connection follow-up (revision, serial number, firmware offer) holds the
    message thread, in answer waits. True when the follow-up ran and asked what it should. */
bool RunSilentFollowUpBench();
