// Everything a host-facing file needs before it names an interface: scalar types, result codes,
// interface IDs and the structs exchanged across the ABI.
#pragma once

#include "vst3/BaseTypes.h"
#include "vst3/Structs.h"
