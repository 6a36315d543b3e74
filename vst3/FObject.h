// FObject: the reference-counted base of the SDK-like classes, with class-name identity and a
// synchronous dependents list.
// Threads: addRef/release from any thread (atomic count); dependents and `changed` on the UI thread.
#pragma once

#include <atomic>
#include <cstring>
#include <vector>

#include "vst3/IDependent.h"

namespace Steinberg {

using FClassID = const char*;

inline bool classIDsEqual(FClassID a, FClassID b)
{
    return a && b && std::strcmp(a, b) == 0;
}

class FObject : public IDependent
{
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;
    virtual ~FObject() = default;

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IDependent: a change of an object this one depends on; nothing by default.
    void update(FUnknown* changedUnknown, int32 message) override;

    static FClassID getFClassID() { return "FObject"; }
    virtual FClassID isA() const { return getFClassID(); }
    virtual bool isTypeOf(FClassID name, bool askBaseClass = true) const;

    uint32 getRefCount() const { return refCount.load(); }

    void addDependent(IDependent* dependent);
    void removeDependent(IDependent* dependent);
    // Tells every dependent now, on the caller's thread.
    void changed(int32 message = kChanged);

    // Internal ID under which queryInterface hands out the FObject itself (used by FCast).
    static constexpr InterfaceID iid = makeIID(0xDC8E8DAB, 0x3F0847C8, 0x9F1C6F4E, 0x2D2A9E8B);

private:
    std::atomic<uint32> refCount{1};
    std::vector<IDependent*> dependents;
};

// Casts any object of ours reached through an interface to class T, by class name.
template <class T>
T* FCast(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* obj = nullptr;
    if (unknown->queryInterface(FObject::iid, &obj) != kResultOk || !obj)
        return nullptr;
    auto* object = static_cast<FObject*>(obj);
    object->release();
    return object->isTypeOf(T::getFClassID()) ? dynamic_cast<T*>(object) : nullptr;
}

} // namespace Steinberg
