#pragma once

namespace hostrune {

// Process-wide settings the program needs before anything else runs. A file-size limit must make a write fail
// (and be reported like any failed save) rather than end the program with nothing saved. The test programs call
// it too, so that they run as the program does.
void prepareProcess();

// Hands memory freed after a large piece of work (a load of Remote.db leaves its file and parse behind) back to
// the system, where the allocator keeps it otherwise.
void releaseFreedMemory();

} // namespace hostrune
