#pragma once
// The plug-in interface as the control defines it: the NPAPI records and
// tables, the private exports' signatures and the callbacks. The plug-in
// includes them through this one header only.

#include "control/host/NPAPI.h"
#include "control/host/PluginContract.h"
