/*
 * Tests CPluginFactory as a host uses it: describing the factory and its class, creating
 * instances, refusing unknown classes and interfaces, and counting references. SetUp builds a
 * factory with one class whose create function makes Instance objects. TearDown releases the
 * factory and checks that instancesAlive is back to 0, so every test must release whatever it
 * creates or takes. Class info is filled by makeClassInfo and read back through the plain,
 * extended and UTF-16 query forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "vst3/FObject.h"
#include "vst3/IAudioProcessor.h"
#include "vst3/PluginFactory.h"

using namespace Steinberg;

namespace {

// Counts live Instance objects, so TearDown can catch leaked instances.
int instancesAlive = 0;

class Instance : public FObject
{
public:
    Instance() { ++instancesAlive; }
    ~Instance() override { --instancesAlive; }
};

FUnknown* createInstance(void*)
{
    return static_cast<FUnknown*>(new Instance);
}

FUnknown* createNothing(void*)
{
    return nullptr;
}

// This is the class registered in SetUp; FUID(1, 2, 3, 4) serves as an ID that is never
// registered.
const FUID kClassId(0x5A61726E, 0x00000001, 0x00000002, 0x00000003);

PFactoryInfo makeFactoryInfo()
{
    PFactoryInfo info{};
    std::strcpy(info.vendor, "KestrunDSP");
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

// Fields not set here, such as vendor, stay zero-filled, so getClassInfo2 reports an empty vendor.
PClassInfo2 makeClassInfo(const FUID& cid)
{
    PClassInfo2 info{};
    cid.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, "Audio Module Class");
    std::strcpy(info.name, "Zarn_0_9_1");
    std::strcpy(info.subCategories, "Instrument|Synth");
    std::strcpy(info.version, "1.0.0.0");
    std::strcpy(info.sdkVersion, "VST 3.6.5");
    return info;
}

class PluginFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = new CPluginFactory(makeFactoryInfo());
        const PClassInfo2 info = makeClassInfo(kClassId);
        ASSERT_TRUE(factory->registerClass(&info, createInstance));
    }
    void TearDown() override
    {
        if (factory)
            factory->release();
        EXPECT_EQ(instancesAlive, 0);
    }
    CPluginFactory* factory = nullptr;
};

TEST_F(PluginFactoryTest, DescribesItselfAndItsClass)
{
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "KestrunDSP");
    // 16 is the kUnicode flag set in makeFactoryInfo.
    EXPECT_EQ(info.flags, 16);

    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfo plain{};
    ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
    EXPECT_EQ(FUID(plain.cid), kClassId);
    EXPECT_STREQ(plain.name, "Zarn_0_9_1");
    // kManyInstances, as set in makeClassInfo, reads back as 0x7FFFFFFF.
    EXPECT_EQ(plain.cardinality, 0x7FFFFFFF);

    PClassInfo2 info2{};
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_STREQ(info2.subCategories, "Instrument|Synth");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.5");
    EXPECT_STREQ(info2.vendor, "");

    PClassInfoW wide{};
    // The Unicode form widens name and version to UTF-16 but keeps category as chars.
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(std::u16string(wide.name), u"Zarn_0_9_1");
    EXPECT_EQ(std::u16string(wide.version), u"1.0.0.0");
    EXPECT_STREQ(wide.category, "Audio Module Class");

    // Index 1 is past the single class and -1 is negative, so both give kInvalidArgument.
    EXPECT_EQ(factory->getClassInfo(1, &plain), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(-1, &info2), kInvalidArgument);
    EXPECT_TRUE(factory->isClassRegistered(kClassId));
    EXPECT_FALSE(factory->isClassRegistered(FUID(1, 2, 3, 4)));
}

TEST_F(PluginFactoryTest, CreatesIndependentInstancesWithOneReferenceEach)
{
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(factory->createInstance(kClassId, FUnknown::iid, &first), kResultOk);
    ASSERT_EQ(factory->createInstance(kClassId, FUnknown::iid, &second), kResultOk);
    EXPECT_NE(first, second);
    EXPECT_EQ(instancesAlive, 2);
    // Each created object carries exactly one reference, so a single release frees it.
    EXPECT_EQ(static_cast<FUnknown*>(first)->release(), 0u);
    EXPECT_EQ(static_cast<FUnknown*>(second)->release(), 0u);
}

TEST_F(PluginFactoryTest, RefusesUnknownClassesAndInterfaces)
{
    // obj starts non-null to show that a refusal clears it.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(FUID(1, 2, 3, 4), FUnknown::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(1);
    // A registered class asked for an interface it does not offer also gives kNoInterface and a
    // cleared out pointer.
    EXPECT_EQ(factory->createInstance(kClassId, Vst::IAudioProcessor::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(instancesAlive, 0); // the unwanted instance was released again
    EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid, &obj), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(kClassId, FUnknown::iid, nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryTest, FailedCreationIsReported)
{
    const PClassInfo2 info = makeClassInfo(FUID(9, 9, 9, 9));
    ASSERT_TRUE(factory->registerClass(&info, createNothing));
    // A second registration of the same class with a null create function is refused.
    EXPECT_FALSE(factory->registerClass(&info, nullptr));
    void* obj = nullptr;
    // A create function that returns nullptr is reported as kOutOfMemory.
    EXPECT_EQ(factory->createInstance(FUID(9, 9, 9, 9), FUnknown::iid, &obj), kOutOfMemory);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(PluginFactoryTest, AnswersEveryFactoryInterface)
{
    for (const InterfaceID& iid :
         {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid})
    {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(iid, &obj), kResultOk);
        // Each successful query adds a reference to the factory, released here so that TearDown's
        // release is the last one.
        static_cast<FUnknown*>(obj)->release();
    }
    void* obj = nullptr;
    EXPECT_EQ(factory->queryInterface(Vst::IAudioProcessor::iid, &obj), kNoInterface);
}

TEST_F(PluginFactoryTest, LastReleaseClearsTheModulePointer)
{
    // With gPluginFactory pointing at it, the factory clears that pointer when its count reaches
    // 0. factory is then set to nullptr so TearDown does not release it again.
    gPluginFactory = factory;
    factory->addRef();
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(gPluginFactory, factory);
    EXPECT_EQ(factory->release(), 0u);
    factory = nullptr;
    EXPECT_EQ(gPluginFactory, nullptr);
}

TEST_F(PluginFactoryTest, KeepsTheHostContextUntilReplaced)
{
    Instance* host = new Instance;
    // The factory takes its own reference to the host context, raising the count from 1 to 2, and
    // drops it when the context is replaced by nullptr.
    EXPECT_EQ(factory->setHostContext(host), kResultOk);
    EXPECT_EQ(host->getRefCount(), 2u);
    EXPECT_EQ(factory->setHostContext(nullptr), kResultOk);
    EXPECT_EQ(host->getRefCount(), 1u);
    // This last release destroys host, keeping instancesAlive at 0 for TearDown.
    host->release();
}

} // namespace
