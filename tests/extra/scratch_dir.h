#pragma once
// The scratch directory lives in tests/support; this name stays for includes of the old place.
#include "support/scratch_dir.h"
