#pragma once
// The plug-in interface shared with the control: the NPAPI records and
// tables, the private exports' signatures and the callbacks. The plug-in
// includes them through this one header only.

#include "plugin/contract/NPAPI.h"
#include "plugin/contract/PluginContract.h"
