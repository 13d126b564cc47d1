#include "services/ProcessSetup.h"

namespace hostrune {

// Windows has no file-size signal: a write past a quota simply fails.
void prepareProcess() {}

// The Windows heap gives back freed pages by itself.
void releaseFreedMemory() {}

} // namespace hostrune
