// The module's class factory: registered classes with their descriptions and create functions.
// The factory counts its own references; the last release deletes it and clears gPluginFactory
// when that points at it.
// Threads: hosts call the factory from their main thread.
#pragma once

#include <atomic>
#include <vector>

#include "vst3/FUID.h"
#include "vst3/IPluginFactory3.h"

namespace Steinberg {

using CreateInstanceFunc = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory3
{
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;
    virtual ~CPluginFactory();

    // Registration copies the description; the unicode form is derived from the 8-bit one or back.
    bool registerClass(const PClassInfo* info, CreateInstanceFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateInstanceFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, CreateInstanceFunc createFunc, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses() { classes.clear(); }

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    // Creates the class `cid` and hands out its interface `_iid` (one reference for the caller).
    tresult createInstance(FIDString cid, FIDString _iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    // Keeps the host context (one reference) until the factory goes.
    tresult setHostContext(FUnknown* context) override;

    FUnknown* getHostContext() const { return hostContext; }

private:
    struct ClassEntry
    {
        PClassInfo2 info8;
        PClassInfoW info16;
        CreateInstanceFunc createFunc;
        void* context;
    };
    bool addEntry(const PClassInfo2& info8, const PClassInfoW& info16, CreateInstanceFunc createFunc,
                  void* context);
    const ClassEntry* entryAt(int32 index) const;

    std::atomic<uint32> refCount{1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;
};

// The module's one factory, null while none exists (set by the module's GetPluginFactory).
extern CPluginFactory* gPluginFactory;

} // namespace Steinberg
