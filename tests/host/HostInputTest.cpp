#include "HostSupport.h"
