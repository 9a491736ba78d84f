#pragma once

/** Programs the largest factory device into the simulated amplifier with the protocol's own
    waits, reads it back, and prints the times against what the frame pacing allows. True
    when the device came back equal. */
bool RunDeviceProgramBench();
