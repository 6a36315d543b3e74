/*
 * Implements the plug-in base and connection point: initialize stores the host context once,
 * connect keeps a single peer, and terminate disconnects from that peer before dropping both.
 * notify takes the text of a "TextMessage" message, converts it to UTF-8 and hands it to
 * receiveText.
 */
#include "vst3/ComponentBase.h"

#include <cstring>

#include "vst3/UString.h"

namespace Steinberg::Vst {

bool ComponentBase::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
}

tresult ComponentBase::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (queryInterfaceAs<IPluginBase>(this, _iid, obj) || queryInterfaceAs<IConnectionPoint>(this, _iid, obj))
        return kResultOk;
    return FObject::queryInterface(_iid, obj);
}

tresult ComponentBase::initialize(FUnknown* context)
{
    // A stored context means initialize was called again without terminate.
    if (hostContext)
        return kResultFalse;
    hostContext = context;
    return kResultOk;
}

tresult ComponentBase::terminate()
{
    if (peerConnection)
    {
        peerConnection->disconnect(this);
        peerConnection = nullptr;
    }
    hostContext = nullptr;
    return kResultOk;
}

tresult ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    if (peerConnection)
        return kResultFalse;
    peerConnection = other;
    return kResultOk;
}

tresult ComponentBase::disconnect(IConnectionPoint* other)
{
    // Only the current peer can be disconnected; any other pointer gets kInvalidArgument.
    if (!peerConnection || other != peerConnection.get())
        return kInvalidArgument;
    peerConnection = nullptr;
    return kResultOk;
}

tresult ComponentBase::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const char* id = message->getMessageID();
    IAttributeList* attributes = message->getAttributes();
    // Any other message ID, or a message without attributes, is declined with kResultFalse.
    if (!id || std::strcmp(id, "TextMessage") != 0 || !attributes)
        return kResultFalse;
    TChar text[256] = {};
    if (attributes->getString("Text", text, sizeof(text)) != kResultOk)
        return kResultFalse;
    // Forces a terminator even when the list filled all 256 units without one.
    text[255] = 0;
    char8 utf8[1024];
    utf16ToUtf8(utf8, sizeof(utf8), text);
    return receiveText(utf8);
}

tresult ComponentBase::receiveText(const char8*)
{
    return kResultOk;
}

} // namespace Steinberg::Vst
