/*
 * The host's byte-stream interface that plug-in state goes through; read and write can report the
 * bytes moved through an optional out pointer, and seek positions from the start, the current spot
 * or the end.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg {

class IBStream : public FUnknown
{
public:
    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur,
        kIBSeekEnd
    };

    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult tell(int64* pos) = 0;

    static constexpr InterfaceID iid = makeIID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

} // namespace Steinberg
