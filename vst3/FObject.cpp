/*
 * Implements the base object's reference count, interface lookup and dependents list.
 * queryInterface answers its internal ID with the object itself and then tries IDependent and
 * FUnknown, and changed calls update on each dependent in list order.
 */
#include "vst3/FObject.h"

#include <algorithm>

namespace Steinberg {

tresult FObject::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iidEqual(_iid, FObject::iid))
    {
        addRef();
        *obj = this;
        return kResultOk;
    }
    if (queryInterfaceAs<IDependent>(this, _iid, obj) || queryInterfaceAs<FUnknown>(this, _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef()
{
    return ++refCount;
}

uint32 FObject::release()
{
    // Uses the value returned by the atomic decrement rather than a separate load, so exactly one
    // caller sees zero and deletes.
    const uint32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

void FObject::update(FUnknown*, int32) {}

bool FObject::isTypeOf(FClassID name, bool) const
{
    return classIDsEqual(name, getFClassID());
}

void FObject::addDependent(IDependent* dependent)
{
    if (dependent && std::find(dependents.begin(), dependents.end(), dependent) == dependents.end())
        dependents.push_back(dependent);
}

void FObject::removeDependent(IDependent* dependent)
{
    dependents.erase(std::remove(dependents.begin(), dependents.end(), dependent), dependents.end());
}

void FObject::changed(int32 message)
{
    // By index: a dependent may remove itself while it is told.
    for (size_t i = 0; i < dependents.size(); ++i)
        dependents[i]->update(this, message);
}

} // namespace Steinberg
