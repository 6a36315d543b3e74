// The plug-in side of IPlugView: keeps the view rectangle, the host's parent window and the
// host's IPlugFrame. Only X11 embedding is offered; the size is fixed (no host resizing).
// Threads: UI thread only.
#pragma once

#include "vst3/FObject.h"
#include "vst3/IPlugFrame.h"
#include "vst3/IPlugView.h"
#include "vst3/Structs.h"

namespace Steinberg {

class CPluginView : public FObject, public IPlugView
{
public:
    explicit CPluginView(const ViewRect* rect = nullptr);
    ~CPluginView() override;

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    static FClassID getFClassID() { return "CPluginView"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    // IPlugView
    tresult isPlatformTypeSupported(FIDString type) override;
    // Records the parent for a supported type and calls attachedToParent; kResultFalse otherwise.
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect* size) override;
    // The view keeps its size: the host is told the fixed rectangle back.
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool) override { return kResultFalse; }
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect* rect) override;

    const ViewRect& getRect() const { return rect; }
    void setRect(const ViewRect& r) { rect = r; }
    void* getSystemWindow() const { return systemWindow; }
    IPlugFrame* getFrame() const { return plugFrame.get(); }
    bool isAttached() const { return systemWindow != nullptr; }

protected:
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

    ViewRect rect;
    void* systemWindow = nullptr;
    IPtr<IPlugFrame> plugFrame;
};

} // namespace Steinberg
