#include "nettools/NetTools.h"
