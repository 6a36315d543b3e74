/* The VST 3 ABI as Debian's dpf-source pure-C headers state it, read by a C translation unit
 * (TravestyLayout.c) so that nothing of our own C++ layer takes part in it. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One method: its slot in the interface's table of function pointers. */
struct TravestySlot
{
    const char* interfaceName;
    const char* method;
    int slot;
};

/* One interface: its 16-byte ID and how many slots its table has, inherited ones included. */
struct TravestyInterface
{
    const char* interfaceName;
    const uint8_t* iid;
    int slotCount;
};

/* One record: its size (field "") or one field's offset and size. */
struct TravestyField
{
    const char* record;
    const char* field;
    size_t offset;
    size_t size;
};

extern const struct TravestySlot travestySlots[];
extern const size_t travestySlotCount;
extern const struct TravestyInterface travestyInterfaces[];
extern const size_t travestyInterfaceCount;
extern const struct TravestyField travestyFields[];
extern const size_t travestyFieldCount;

#ifdef __cplusplus
}
#endif
