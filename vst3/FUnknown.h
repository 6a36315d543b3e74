// The root interface: every object crossing the module boundary starts its vtable with these three.
#pragma once

#include "vst3/Types.h"

namespace Steinberg {

class FUnknown
{
public:
    virtual tresult queryInterface(const TUID _iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr InterfaceID iid = makeIID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// Hands out `self` as interface I when the requested ID is I's; adds the reference the caller owns.
template <class I, class Self>
bool queryInterfaceAs(Self* self, const TUID _iid, void** obj)
{
    if (!iidEqual(_iid, I::iid))
        return false;
    self->addRef();
    *obj = static_cast<I*>(self);
    return true;
}

// queryInterface of an object that implements the one interface I (and FUnknown through it).
template <class I, class Self>
tresult answerSingleInterface(Self* self, const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (queryInterfaceAs<I>(self, _iid, obj) || queryInterfaceAs<FUnknown>(static_cast<I*>(self), _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

// Owning smart pointer for reference-counted interfaces (release on destruction).
template <class I>
class IPtr
{
public:
    IPtr() = default;
    IPtr(I* p, bool addRef = true) : ptr(p)
    {
        if (ptr && addRef)
            ptr->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.ptr) {}
    IPtr& operator=(const IPtr& other)
    {
        reset(other.ptr);
        return *this;
    }
    IPtr& operator=(I* p)
    {
        reset(p);
        return *this;
    }
    ~IPtr() { reset(nullptr); }

    void reset(I* p)
    {
        if (p)
            p->addRef();
        if (ptr)
            ptr->release();
        ptr = p;
    }
    I* get() const { return ptr; }
    I* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    operator I*() const { return ptr; }

private:
    I* ptr = nullptr;
};

// Asks `unknown` for interface I; the result owns the reference queryInterface added.
template <class I>
IPtr<I> queryTo(FUnknown* unknown)
{
    void* obj = nullptr;
    if (unknown && unknown->queryInterface(I::iid, &obj) == kResultOk && obj)
        return IPtr<I>(static_cast<I*>(obj), false);
    return {};
}

} // namespace Steinberg
