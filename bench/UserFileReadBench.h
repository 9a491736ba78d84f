#pragma once

/** Reads application files of growing size that hold text between many elements, and prints
    the time per kilobyte: it stays about the same as the files grow when reading is linear.
    True when every file was read. */
bool RunUserFileReadBench();
