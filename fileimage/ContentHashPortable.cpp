/*
 * Builds the shared kernel source as Portable, without selecting a vector variant.
 */
#include "ContentHashKernels.h"

#define HASH_KERNEL_NAME Portable
#include "ContentHashKernel.inc"
