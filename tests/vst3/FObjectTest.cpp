/*
 * Tests FObject's counted lifetime, queryInterface, class identity and dependent notification. The
 * counted-lifetime checks cover how it starts at one reference and how queryInterface counts on
 * success and on failure. Class identity is checked through the hierarchy with isA, isTypeOf and
 * FCast, and notification through addDependent, changed and removeDependent. Tracked reports its
 * own deletion through a flag the test owns. Listener records the last update it was sent and how
 * many it has had.
 */
#include <gtest/gtest.h>

#include "vst3/FObject.h"
#include "vst3/IPluginBase.h"
#include "vst3/Unit.h"

using namespace Steinberg;

namespace {

class Tracked : public FObject
{
public:
    explicit Tracked(bool* destroyed) : destroyed(destroyed) {}
    // The flag must outlive the object, since the destructor writes through the pointer.
    ~Tracked() override { *destroyed = true; }

private:
    bool* destroyed;
};

class Listener : public FObject
{
public:
    void update(FUnknown* changed, int32 message) override
    {
        lastChanged = changed;
        lastMessage = message;
        ++calls;
    }
    FUnknown* lastChanged = nullptr;
    int32 lastMessage = -1;
    int calls = 0;
};

TEST(FObject, StartsWithOneReferenceAndDeletesOnLastRelease)
{
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->getRefCount(), 1u);
    EXPECT_EQ(object->addRef(), 2u);
    EXPECT_EQ(object->release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(FObject, QueryInterfaceAddsAReferenceOnlyOnSuccess)
{
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    void* obj = nullptr;
    // Two successful queries add one reference each, so the count goes from 1 to 3.
    ASSERT_EQ(object->queryInterface(FUnknown::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<FUnknown*>(object));
    ASSERT_EQ(object->queryInterface(IDependent::iid, &obj), kResultOk);
    EXPECT_EQ(object->getRefCount(), 3u);

    // The out pointer is preset to a non-null value, to show that a failed query writes null into
    // it.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->queryInterface(IPluginBase::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(object->getRefCount(), 3u);
    EXPECT_EQ(object->queryInterface(FUnknown::iid, nullptr), kInvalidArgument);

    // One release for each of the three references, the last of which deletes the object.
    object->release();
    object->release();
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(FObject, ClassIdentityFollowsTheHierarchy)
{
    IPtr<Vst::Unit> unit(new Vst::Unit(u"U", 1), false);
    EXPECT_STREQ(unit->isA(), "Unit");
    // With false, only the exact class matches; with true, base classes match too.
    EXPECT_TRUE(unit->isTypeOf("Unit", false));
    EXPECT_FALSE(unit->isTypeOf("FObject", false));
    EXPECT_TRUE(unit->isTypeOf("FObject", true));
    EXPECT_FALSE(unit->isTypeOf("Parameter", true));
    EXPECT_FALSE(unit->isTypeOf(nullptr, true));
}

TEST(FObject, FCastFindsTheClassThroughAnyInterface)
{
    IPtr<Vst::Unit> unit(new Vst::Unit(u"U", 1), false);
    const uint32 before = unit->getRefCount();
    EXPECT_EQ(FCast<Vst::Unit>(static_cast<FUnknown*>(unit.get())), unit.get());
    EXPECT_EQ(FCast<FObject>(static_cast<FUnknown*>(unit.get())), unit.get());
    EXPECT_EQ(unit->getRefCount(), before); // the cast keeps no reference
    // A Listener is an FObject but not a Unit, so the cast gives null rather than a wrong pointer.
    Listener other;
    EXPECT_EQ(FCast<Vst::Unit>(static_cast<FUnknown*>(&other)), nullptr);
    EXPECT_EQ(FCast<Vst::Unit>(nullptr), nullptr);
}

TEST(FObject, ChangedTellsEachDependentOnceUntilRemoved)
{
    FObject subject;
    Listener a, b;
    subject.addDependent(&a);
    subject.addDependent(&a); // a second registration is not a second listener
    subject.addDependent(&b);
    subject.changed();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(a.lastChanged, static_cast<FUnknown*>(&subject));
    EXPECT_EQ(a.lastMessage, IDependent::kChanged);

    subject.removeDependent(&a);
    subject.changed(IDependent::kWillDestroy);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(b.lastMessage, IDependent::kWillDestroy);
}

} // namespace
