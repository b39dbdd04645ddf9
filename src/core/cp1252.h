#pragma once
// The converter lives in the platform layer, which needs it for file names.
#include "platform/cp1252.h"
