/*
 * Loads a plug-in's shared library and reads its factory description. load resolves the library
 * path with libraryPath, dlopens it, runs the first entry hook it finds, fetches the factory, then
 * copies the factory and per-class information into owned strings. The entered flag, set after a
 * successful hook, makes the destructor call the matching exit hook. The destructor releases the
 * factory before that exit hook and closes the library last. On any failure load returns null with
 * a message, and destroying the partly built module undoes whatever steps had succeeded.
 */
#include "tools/hostlib/PluginModule.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "vst3/IPluginFactory2.h"

namespace zarn::host {

using namespace Steinberg;

namespace {

// Copies up to the first NUL, or all N chars when the field has none, so a field filled to its end
// is not read past.
template <size_t N>
std::string fixedText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();
using InitDllProc = bool (*)();
using GetFactoryProc = IPluginFactory* (*)();

} // namespace

std::string PluginModule::libraryPath(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path p(path);
    std::error_code ec;
    // The error code absorbs failures, so a missing path is handed back unchanged like any plain
    // file path.
    if (!fs::is_directory(p, ec))
        return path;
    fs::path bundle = p;
    // "/x/Name.vst3/" has an empty filename, so its parent "/x/Name.vst3" is used and the result
    // becomes "/x/Name.vst3/Contents/x86_64-linux/Name.so".
    if (!bundle.has_filename())
        bundle = bundle.parent_path();
    return (bundle / "Contents" / "x86_64-linux" / bundle.stem()).string() + ".so";
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error)
{
    std::unique_ptr<PluginModule> module(new PluginModule);
    const std::string library = libraryPath(path);
    // RTLD_NOW resolves every symbol at load, so a missing import fails here rather than at first
    // call. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    module->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle)
    {
        const char* reason = dlerror();
        error = "cannot load " + library + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }

    // Linux hosts call ModuleEntry; a module offering only InitDll gets that.
    if (auto entry = reinterpret_cast<ModuleEntryProc>(module->symbol("ModuleEntry")))
    {
        // A false return ends the load with entered still false, so the destructor calls no exit
        // hook.
        if (!entry(module->handle))
        {
            error = "ModuleEntry failed";
            return nullptr;
        }
        module->entered = true;
    }
    else if (auto init = reinterpret_cast<InitDllProc>(module->symbol("InitDll")))
    {
        if (!init())
        {
            error = "InitDll failed";
            return nullptr;
        }
        module->entered = true;
    }

    // Also reached when the module exports neither hook; entered then stays false.
    auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
    if (!getFactory)
    {
        error = "the module exports no GetPluginFactory";
        return nullptr;
    }
    // The destructor calls release on this pointer once, and load takes no reference of its own.
    module->factoryPtr = getFactory();
    if (!module->factoryPtr)
    {
        error = "GetPluginFactory returned nothing";
        return nullptr;
    }

    PFactoryInfo fi{};
    // When getFactoryInfo fails, info keeps its empty defaults and the load goes on.
    if (module->factoryPtr->getFactoryInfo(&fi) == kResultOk)
        module->info = {fixedText(fi.vendor), fixedText(fi.url), fixedText(fi.email), fi.flags};

    // Null when the factory lacks the extended interface; every class is then read with
    // getClassInfo alone.
    IPtr<IPluginFactory2> factory2 = queryTo<IPluginFactory2>(module->factoryPtr);
    const int32 count = module->factoryPtr->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        ClassInfo c;
        PClassInfo2 ci2{};
        PClassInfo ci{};
        // The basic fallback leaves classFlags, subCategories, vendor, version and sdkVersion at
        // their defaults. A class for which both calls fail is skipped, so classList positions can
        // differ from factory indices.
        if (factory2 && factory2->getClassInfo2(i, &ci2) == kResultOk)
        {
            std::memcpy(c.cid.data(), ci2.cid, 16);
            c.cardinality = ci2.cardinality;
            c.category = fixedText(ci2.category);
            c.name = fixedText(ci2.name);
            c.classFlags = ci2.classFlags;
            c.subCategories = fixedText(ci2.subCategories);
            c.vendor = fixedText(ci2.vendor);
            c.version = fixedText(ci2.version);
            c.sdkVersion = fixedText(ci2.sdkVersion);
        }
        else if (module->factoryPtr->getClassInfo(i, &ci) == kResultOk)
        {
            std::memcpy(c.cid.data(), ci.cid, 16);
            c.cardinality = ci.cardinality;
            c.category = fixedText(ci.category);
            c.name = fixedText(ci.name);
        }
        else
        {
            continue;
        }
        module->classList.push_back(c);
    }
    return module;
}

PluginModule::~PluginModule()
{
    // The factory is released before the exit hook runs and while the library is still mapped.
    if (factoryPtr)
        factoryPtr->release();
    if (entered)
    {
        if (auto exit = reinterpret_cast<ModuleExitProc>(symbol("ModuleExit")))
            exit();
        else if (auto exitDll = reinterpret_cast<ModuleExitProc>(symbol("ExitDll")))
            exitDll();
    }
    if (handle)
        dlclose(handle);
}

const ClassInfo* PluginModule::audioProcessorClass() const
{
    // Exact category match; with several audio classes, the first in classList wins.
    for (const ClassInfo& c : classList)
        if (c.category == "Audio Module Class")
            return &c;
    return nullptr;
}

void* PluginModule::symbol(const char* name) const
{
    return handle ? dlsym(handle, name) : nullptr;
}

} // namespace zarn::host
