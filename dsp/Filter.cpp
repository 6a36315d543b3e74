#include "dsp/Filter.h"
