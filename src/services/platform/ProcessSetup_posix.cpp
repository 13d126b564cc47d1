#include "services/ProcessSetup.h"

#include <csignal>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hostrune {

void prepareProcess() {
    // Past a size limit the kernel sends SIGXFSZ, whose default action ends the process; ignored, the write
    // fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    // glibc keeps the small blocks of a parse in its heap after they were freed, often hundreds of megabytes.
    ::malloc_trim(0);
#endif
}

} // namespace hostrune
