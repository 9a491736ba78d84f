#pragma once

/** Whether the framework found an X display to put windows on. The figures that open windows
    need one: without it the sync figure runs off screen and the start-up figure is skipped. */
bool HasDisplay();
