/*
 * Tests the module's exported C entry points directly, without the host library. GetPluginFactory
 * hands out a reference-counted factory that describes one instrument class and creates instances
 * of it, while createPlugInInstance builds the synthesizer as a CPlugIn with its editor side.
 * InitDll and ExitDll bracket the module's life. The last test relies on that order: tables built
 * for an instance survive the instance and are freed only by ExitDll.
 */
#include "framework/PlugIn.h"
#include "framework/Processor.h"
#include "synth/VelmorSynthi.h"
#include "synthui/SynthEditor.h"
#include "wavetables/TableSet.h"

#include "vst3/IPluginFactory2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Steinberg;

// C linkage so these names match the module's exported symbols.
extern "C" IPluginFactory* GetPluginFactory();
extern "C" bool InitDll();
extern "C" bool ExitDll();

TEST(ModuleEntry, FactoryDescribesTheOneInstrumentClass)
{
    IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    // A second call while a reference is held returns the same pointer with one more reference;
    // the release below drops that extra reference again.
    EXPECT_EQ(GetPluginFactory(), factory); // shared, one more reference
    factory->release();

    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "KestrunDSP");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    // 16 is the flag FactoryTest names PFactoryInfo::kUnicode.
    EXPECT_EQ(info.flags, 16);
    ASSERT_EQ(factory->countClasses(), 1);

    void* obj = nullptr;
    // getClassInfo2 is only on IPluginFactory2, reached through queryInterface, which adds a
    // reference that is released after the checks.
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, &obj), kResultOk);
    auto* factory2 = static_cast<IPluginFactory2*>(obj);
    PClassInfo2 classInfo{};
    ASSERT_EQ(factory2->getClassInfo2(0, &classInfo), kResultOk);
    // The class id must be the processor's cid, compared as 16 raw bytes.
    EXPECT_EQ(std::memcmp(classInfo.cid, Vst::Mesk2VST3::Processor::cid.toTUID(), 16), 0);
    EXPECT_EQ(classInfo.cardinality, 2147483647);
    EXPECT_STREQ(classInfo.category, "Audio Module Class");
    EXPECT_STREQ(classInfo.name, "Zarn_0_9_1");
    EXPECT_EQ(classInfo.classFlags, 0u);
    EXPECT_STREQ(classInfo.subCategories, "Instrument|Synth");
    EXPECT_STREQ(classInfo.vendor, "");
    EXPECT_STREQ(classInfo.version, "1.0.0.0");
    EXPECT_STREQ(classInfo.sdkVersion, "VST 3.6.5");
    factory2->release();

    void* first = nullptr;
    void* second = nullptr;
    // Two requests for different interfaces must give two distinct objects, and each is released
    // through the interface it was requested as.
    ASSERT_EQ(factory->createInstance(classInfo.cid, Vst::IComponent::iid, &first), kResultOk);
    ASSERT_EQ(factory->createInstance(classInfo.cid, Vst::IAudioProcessor::iid, &second), kResultOk);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    static_cast<Vst::IComponent*>(first)->release();
    static_cast<Vst::IAudioProcessor*>(second)->release();

    factory->release(); // the last reference: a new factory comes next time
    IPluginFactory* again = GetPluginFactory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->countClasses(), 1);
    again->release();

    EXPECT_TRUE(InitDll());
    EXPECT_TRUE(ExitDll());
}

TEST(ModuleEntry, TheFactoryRegistersTheSynthesizerAsThePlugIn)
{
    // The factory is obtained and released first, so the entry point has run before
    // createPlugInInstance is called directly.
    GetPluginFactory()->release();
    std::unique_ptr<CPlugIn> plugIn(createPlugInInstance());
    ASSERT_NE(plugIn, nullptr);
    auto* synth = dynamic_cast<CVelmorSynthi*>(plugIn.get());
    ASSERT_NE(synth, nullptr);
    // The editor side must be a CSynthEditor with a file chooser maker set, not just any editor.
    auto* editor = dynamic_cast<zarn::CSynthEditor*>(synth->editorSide.get());
    ASSERT_NE(editor, nullptr);                               // the engine's views and dialogs
    EXPECT_TRUE(static_cast<bool>(editor->fileChooserMaker)); // the desktop's dialogs
    EXPECT_TRUE(plugIn->isInstrument);
    EXPECT_TRUE(plugIn->passAllMidi);
    EXPECT_TRUE(plugIn->hasEditor);
    EXPECT_FALSE(plugIn->wantsBufferCalls);
    EXPECT_EQ(plugIn->knobMode, 2);
    EXPECT_STREQ(plugIn->presetNames[0], "Factory Preset");
}

// A host that creates, destroys and creates again keeps its built tables until the module's
// last exit frees them.
TEST(ModuleEntry, TablesOutliveTheirLastInstanceUntilTheModuleExits)
{
    using zarn::wavetables::liveTableSetCount;
    // InitDll before and ExitDll after bracket the instance, so the table count can be read both
    // while the module is live and after its exit.
    ASSERT_TRUE(InitDll());
    GetPluginFactory()->release();
    // Deleting the only instance created here must still leave at least one table set alive.
    delete createPlugInInstance();
    // Earlier instances of this process may hold sets of their own: all go at the exit.
    EXPECT_GE(liveTableSetCount(), 1) << "the last instance took its tables with it";
    EXPECT_TRUE(ExitDll());
    // After ExitDll no table set remains, including any left by earlier tests.
    EXPECT_EQ(liveTableSetCount(), 0);
}
