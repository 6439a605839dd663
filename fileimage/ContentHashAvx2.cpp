// Built with AVX2 enabled; called only on processors that have it.
#include "ContentHashKernels.h"

#define XXH_VECTOR XXH_AVX2
#define HASH_KERNEL_NAME Avx2
#include "ContentHashKernel.inc"
