// The plug-in-base and connection-point half shared by components and controllers: keeps the
// host context and the connection peer, and turns "TextMessage" notifications into receiveText.
// Threads: every call on the UI thread.
#pragma once

#include "vst3/FObject.h"
#include "vst3/IConnectionPoint.h"
#include "vst3/IPluginBase.h"

namespace Steinberg::Vst {

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint
{
public:
    static FClassID getFClassID() { return "ComponentBase"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // IPluginBase: a second initialize without terminate answers kResultFalse.
    tresult initialize(FUnknown* context) override;
    // Disconnects from the peer and drops the host context.
    tresult terminate() override;

    // IConnectionPoint
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    // A text sent by the peer or the editor; accepted and ignored by default.
    virtual tresult receiveText(const char8* text);

    FUnknown* getHostContext() const { return hostContext.get(); }
    IConnectionPoint* getPeer() const { return peerConnection.get(); }

protected:
    IPtr<FUnknown> hostContext;
    IPtr<IConnectionPoint> peerConnection;
};

} // namespace Steinberg::Vst
