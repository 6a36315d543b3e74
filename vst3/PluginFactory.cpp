/*
 * Keeps the module's registered classes, each stored in both an 8-bit and a UTF-16 description, so
 * that the three class-info queries answer from stored data. The registerClass overloads fill in
 * whichever form is missing and pass both to addEntry. addEntry appends to a vector in
 * registration order, and that order gives the indexes the queries use. createInstance searches
 * the same vector by class id and calls the stored create function with its context. The reference
 * count starts at one, and the destructor releases the host context and clears gPluginFactory when
 * it still names this factory.
 */
#include "vst3/PluginFactory.h"

#include "vst3/UString.h"

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

namespace {

// Copies 8-bit text into a fixed field, cut and terminated.
template <size_t N>
void copyField(char8 (&dst)[N], const char8* src)
{
    // Copying stops at the first terminator, at N - 1 characters, or at once for a null source, so
    // the last slot is always left for the terminator: with N = 4 and "abcdef" the field holds
    // "abc".
    size_t n = 0;
    for (; src && src[n] && n < N - 1; ++n)
        dst[n] = src[n];
    dst[n] = 0;
}

// Id, cardinality and flags are copied as they are, category and subCategories stay 8-bit in both
// forms, and each text field goes through utf8ToUtf16 bounded by that field's size constant.
PClassInfoW widen(const PClassInfo2& in)
{
    PClassInfoW out{};
    std::memcpy(out.cid, in.cid, sizeof(TUID));
    out.cardinality = in.cardinality;
    copyField(out.category, in.category);
    utf8ToUtf16(out.name, PClassInfo::kNameSize, in.name);
    out.classFlags = in.classFlags;
    copyField(out.subCategories, in.subCategories);
    utf8ToUtf16(out.vendor, PClassInfo2::kVendorSize, in.vendor);
    utf8ToUtf16(out.version, PClassInfo2::kVersionSize, in.version);
    utf8ToUtf16(out.sdkVersion, PClassInfo2::kVersionSize, in.sdkVersion);
    return out;
}

// The inverse of widen, used when a class is registered with the unicode form.
PClassInfo2 narrow(const PClassInfoW& in)
{
    PClassInfo2 out{};
    std::memcpy(out.cid, in.cid, sizeof(TUID));
    out.cardinality = in.cardinality;
    copyField(out.category, in.category);
    utf16ToUtf8(out.name, PClassInfo::kNameSize, in.name);
    out.classFlags = in.classFlags;
    copyField(out.subCategories, in.subCategories);
    utf16ToUtf8(out.vendor, PClassInfo2::kVendorSize, in.vendor);
    utf16ToUtf8(out.version, PClassInfo2::kVersionSize, in.version);
    utf16ToUtf8(out.sdkVersion, PClassInfo2::kVersionSize, in.sdkVersion);
    return out;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
    if (hostContext)
        hostContext->release();
}

// The oldest description carries only id, cardinality, category and name, so the value-initialized
// PClassInfo2 keeps flags, subcategories, vendor and versions zeroed in both stored forms.
bool CPluginFactory::registerClass(const PClassInfo* info, CreateInstanceFunc createFunc, void* context)
{
    if (!info)
        return false;
    PClassInfo2 info8{};
    std::memcpy(info8.cid, info->cid, sizeof(TUID));
    info8.cardinality = info->cardinality;
    copyField(info8.category, info->category);
    copyField(info8.name, info->name);
    return addEntry(info8, widen(info8), createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateInstanceFunc createFunc, void* context)
{
    return info && addEntry(*info, widen(*info), createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateInstanceFunc createFunc, void* context)
{
    return info && addEntry(narrow(*info), *info, createFunc, context);
}

bool CPluginFactory::addEntry(const PClassInfo2& info8, const PClassInfoW& info16,
                              CreateInstanceFunc createFunc, void* context)
{
    // A class without a create function is refused before anything is stored. Ids are not compared
    // here, so a second registration with the same id adds a second entry, and createInstance only
    // ever reaches the first.
    if (!createFunc)
        return false;
    classes.push_back({info8, info16, createFunc, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& entry : classes)
        if (iidEqual(entry.info8.cid, cid.toTUID()))
            return true;
    return false;
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const
{
    // Negative or past-the-end indexes give null, which each getClassInfo variant turns into
    // kInvalidArgument.
    if (index < 0 || index >= static_cast<int32>(classes.size()))
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Tried from the newest factory interface down, so a request for any of the four is answered
    // with this object; when none matches, the out pointer is cleared.
    if (queryInterfaceAs<IPluginFactory3>(this, _iid, obj) ||
        queryInterfaceAs<IPluginFactory2>(this, _iid, obj) ||
        queryInterfaceAs<IPluginFactory>(this, _iid, obj) || queryInterfaceAs<FUnknown>(this, _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef()
{
    return ++refCount;
}

uint32 CPluginFactory::release()
{
    // The decrement and the zero test use the one atomic result, so only one caller can see zero;
    // after the delete only the local copy is read.
    const uint32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    // The entry is looked up before the output pointer is checked, and either one missing gives
    // kInvalidArgument. Only the four fields the oldest struct holds are copied, taken from the
    // 8-bit form.
    const ClassEntry* entry = entryAt(index);
    if (!info)
        return kInvalidArgument;
    if (!entry)
        return kInvalidArgument;
    std::memcpy(info->cid, entry->info8.cid, sizeof(TUID));
    info->cardinality = entry->info8.cardinality;
    copyField(info->category, entry->info8.category);
    copyField(info->name, entry->info8.name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = entry->info8;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = entry->info16;
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return kInvalidArgument;
    for (const ClassEntry& entry : classes)
    {
        // Ids are compared against the 8-bit form's cid, and the first matching entry decides the
        // result without later entries being looked at.
        if (!iidEqual(entry.info8.cid, cid))
            continue;
        FUnknown* instance = entry.createFunc(entry.context);
        // A null from the create function is reported as kOutOfMemory.
        if (!instance)
            return kOutOfMemory;
        // The instance starts with the creator's reference; queryInterface adds the caller's.
        const tresult result = instance->queryInterface(_iid, obj);
        instance->release();
        // Any failure code from the instance's queryInterface is reported as kNoInterface, with
        // the out pointer cleared again.
        if (result != kResultOk)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    // No registered class has this id.
    return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
    // The new context gains its reference before the old one loses its own, so calling again with
    // the same context cannot drop it to zero in between; a null context only releases the old
    // one.
    if (context)
        context->addRef();
    if (hostContext)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}

} // namespace Steinberg
