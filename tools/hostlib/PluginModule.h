#pragma once
// Loads a plug-in module the way a host does: dlopen the library, run its entry
// hook, fetch its factory and read the factory and class information.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vst3/IPluginFactory.h"

namespace zarn::host {

struct FactoryInfo
{
    std::string vendor;
    std::string url;
    std::string email;
    Steinberg::int32 flags = 0;
};

struct ClassInfo
{
    std::array<char, 16> cid{};
    Steinberg::int32 cardinality = 0;
    std::string category;
    std::string name;
    Steinberg::uint32 classFlags = 0;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
};

class PluginModule
{
public:
    // `path` is a bundle folder (Name.vst3) or the shared library itself.
    static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);
    // Contents/x86_64-linux/<Name>.so for a bundle folder; other paths unchanged.
    static std::string libraryPath(const std::string& path);

    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    Steinberg::IPluginFactory* factory() const { return factoryPtr; }
    const FactoryInfo& factoryInfo() const { return info; }
    const std::vector<ClassInfo>& classes() const { return classList; }
    // The first class of the audio-module category, or null.
    const ClassInfo* audioProcessorClass() const;
    void* symbol(const char* name) const;

private:
    PluginModule() = default;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factoryPtr = nullptr;
    FactoryInfo info;
    std::vector<ClassInfo> classList;
};

} // namespace zarn::host
