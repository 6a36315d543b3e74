/*
 * Declares the attribute-list interface, which sets and reads typed values (integer, float, UTF-16
 * string and binary) under an attribute id.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IAttributeList : public FUnknown
{
public:
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size is in bytes, not code units; ComponentBase::notify passes 512 for a buffer of 256
    // units.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    static constexpr InterfaceID iid = makeIID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

} // namespace Steinberg::Vst
