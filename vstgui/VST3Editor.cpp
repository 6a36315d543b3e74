/*
 * Builds the editor's views from a parsed UI description and ties controls to the edit
 * controller's parameters. The constructor parses the description and takes the template's "size"
 * as the view rect. open creates the frame, registers the editor as its view added/removed
 * observer and builds the template's views. verifyView binds each control to one
 * ParameterChangeListener per tag, kept in bindings, and the control callbacks route edits through
 * the listener for the control's tag. A rebuild requested by exchangeView waits for the next timer
 * tick in notify, which then runs the frame's idle work; close undoes open and releases every
 * binding.
 */
#include "vstgui/VST3Editor.h"

#include "vst3/EditController.h"
#include "vst3/Parameter.h"
#include "vst3/UString.h"
#include "vstgui/CParamDisplay.h"
#include "vstgui/Log.h"

#include <cmath>

namespace VSTGUI {

// notify compares the message pointer to this one, not its text, so only this exact string counts
// as the timer message.
IdStringPtr CVSTGUITimer::kMsgTimer = "timer";

VST3Editor::VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
                       UTF8StringPtr xmlFile)
    : VSTGUIEditor(controller)
    , delegate(dynamic_cast<VST3EditorDelegate*>(controller))
    , description(std::make_unique<UIDescription>(CResourceDescription(xmlFile)))
    , templateName(templateName != nullptr ? templateName : "")
{
    setIdleRate(300);
    // An unparsed description keeps the default rect, and open later refuses because isParsed is
    // false.
    if (!description->parse())
        return;
    if (const UIAttributes* attributes = description->getViewAttributes(this->templateName.c_str()))
    {
        CPoint size;
        // A size is taken only when both coordinates lie in 0 to 16384, the bounds
        // validateAttributes also applies to "size"; otherwise the rect stays as it was.
        if (attributes->getPointAttribute("size", size) && size.x >= 0 && size.y >= 0 && size.x <= 16384 &&
            size.y <= 16384)
        {
            // The rect starts at 0,0, so right and bottom are the width and height: size 400,300
            // gives a 400 by 300 view.
            Steinberg::ViewRect viewRect{};
            viewRect.right = static_cast<Steinberg::int32>(size.x);
            viewRect.bottom = static_cast<Steinberg::int32>(size.y);
            setRect(viewRect);
        }
    }
    else
        zarn::toolkit::logRefusal("no template named " + this->templateName + " for the editor");
}

VST3Editor::~VST3Editor()
{
    closeWindow();
    // When no window was ever made, closeWindow does nothing and this call does the teardown; once
    // frame is null it returns at once.
    close();
}

bool VST3Editor::open(zarn::platform::IWindow& window)
{
    // A second open, or one without a parsed description, fails without touching anything.
    if (frame != nullptr || description == nullptr || !description->isParsed())
        return false;
    const Steinberg::ViewRect& r = getRect();
    frame = new CFrame(CRect(0, 0, r.right - r.left, r.bottom - r.top), this);
    // Registered before the views are built so controls removed later reach onViewRemoved and
    // leave their bindings.
    frame->registerViewAddedRemovedObserver(this);
    if (!rebuildViews())
    {
        // On failure the steps are undone in reverse, and bindings made by controls verified
        // before the failure are released too.
        frame->unregisterViewAddedRemovedObserver(this);
        frame->close();
        frame = nullptr;
        releaseBindings();
        return false;
    }
    frame->open(&window);
    setWindowListener(frame);
    if (delegate != nullptr)
        delegate->didOpen(this);
    return true;
}

bool VST3Editor::rebuildViews()
{
    // The old views go first so two templates never coexist; if the new template cannot be made,
    // the frame stays empty.
    frame->removeAll(true);
    CView* view = description->createView(templateName.c_str(), this);
    if (view == nullptr)
        return false;
    // The template fills the frame from its top left.
    CRect size = view->getViewSize();
    // A template with origin 10,20 and size 400,300 becomes 0,0 to 400,300, and the mouseable area
    // follows so clicks land where it draws.
    size.moveTo(0, 0);
    view->setViewSize(size, false);
    view->setMouseableArea(size);
    frame->addView(view);
    frame->invalid();
    return true;
}

void VST3Editor::close()
{
    if (frame == nullptr)
        return;
    if (delegate != nullptr)
        delegate->willClose(this);
    setWindowListener(nullptr);
    frame->unregisterViewAddedRemovedObserver(this);
    CFrame* closing = frame;
    // frame is cleared before the frame closes, so anything reached during that teardown finds the
    // editor closed: getFrame returns null and notify skips idle work.
    frame = nullptr;
    closing->close();
    // Bindings go after the frame, so controls removed during its close still find their listeners
    // to leave.
    releaseBindings();
    // A rebuild requested while open does not carry over into the next open.
    recreateViewPending = false;
}

void VST3Editor::onIdleTimer()
{
    notify(&timer, CVSTGUITimer::kMsgTimer);
}

CMessageResult VST3Editor::notify(CBaseObject* sender, IdStringPtr message)
{
    (void)sender;
    if (message != CVSTGUITimer::kMsgTimer)
        return kMessageUnknown;
    if (frame == nullptr)
        return kMessageNotified;
    // The rebuild runs here, on the tick, so a control that asked for it from its own event is not
    // destroyed inside that event.
    if (recreateViewPending)
    {
        // Cleared before rebuilding so a failed rebuild is logged once instead of retried on every
        // tick.
        recreateViewPending = false;
        if (!rebuildViews())
            zarn::toolkit::logRefusal("the editor's views could not be rebuilt from " + templateName);
    }
    // Idle work follows the rebuild, so new views get it in the same tick.
    frame->idle();
    return kMessageNotified;
}

int32_t VST3Editor::getKnobMode() const
{
    switch (Steinberg::Vst::EditController::getHostKnobMode())
    {
    case Steinberg::Vst::kRelativCircularMode:
        return kRelativCircularMode;
    case Steinberg::Vst::kLinearMode:
        return kLinearMode;
    default:
        return kCircularMode;
    }
}

bool VST3Editor::exchangeView(UTF8StringPtr newTemplateName)
{
    // Only a template the description knows is accepted; false leaves the current template and any
    // pending state untouched.
    if (newTemplateName == nullptr || description == nullptr ||
        description->getViewAttributes(newTemplateName) == nullptr)
        return false;
    templateName = newTemplateName;
    requestRecreateView();
    return true;
}

ParameterChangeListener* VST3Editor::getParameterChangeListener(int32_t tag) const
{
    // -1 is the tag of a control bound to nothing; the view creators build every control with it.
    if (tag == -1)
        return nullptr;
    auto it = bindings.find(tag);
    return it != bindings.end() ? it->second : nullptr;
}

void VST3Editor::bindControl(CControl* control)
{
    const int32_t tag = control->getTag();
    // Controls listened to by something else, untagged controls, and any control when there is no
    // edit controller are left unbound.
    if (control->getListener() != this || tag == -1 || controller == nullptr)
        return;
    // Controls sharing a tag share one listener; only the first one creates it from the parameter.
    if (ParameterChangeListener* listener = getParameterChangeListener(tag))
    {
        listener->addControl(control);
        return;
    }
    Steinberg::Vst::Parameter* parameter =
        controller->getParameterObject(static_cast<Steinberg::Vst::ParamID>(tag));
    // A tag with no parameter gets no binding, so valueChanged finds no listener and the control's
    // edits go nowhere.
    if (parameter == nullptr)
        return;
    // The map keeps the listener's reference until releaseBindings releases it.
    bindings.emplace(tag, new ParameterChangeListener(controller, parameter, control));
}

void VST3Editor::unbindControl(CControl* control)
{
    // Every binding is asked, not only the one for the control's tag, so the control is dropped
    // from whichever listener holds it.
    for (auto& entry : bindings)
        entry.second->removeControl(control);
}

void VST3Editor::releaseBindings()
{
    for (auto& entry : bindings)
        entry.second->release();
    bindings.clear();
}

void VST3Editor::valueChanged(CControl* control)
{
    ParameterChangeListener* listener = getParameterChangeListener(control->getTag());
    if (listener == nullptr)
        return;
    // Starts from the control's value mapped to normalized; for a text edit the parameter's own
    // parse of the text replaces it.
    Steinberg::Vst::ParamValue value = listener->normalizedFromControl(control);
    if (auto* textEdit = dynamic_cast<CTextEdit*>(control);
        textEdit != nullptr && listener->getParameter() != nullptr)
    {
        Steinberg::String128 text{};
        // The text is converted into a fixed buffer of 128 UTF-16 units.
        Steinberg::utf8ToUtf16(text, 128, textEdit->getText());
        Steinberg::Vst::ParamValue parsed = 0;
        if (controller == nullptr || controller->getParamValueByString(listener->getParameterID(), text,
                                                                       parsed) != Steinberg::kResultOk)
        {
            // Unreadable text: show the parameter's value again and tell nobody.
            listener->updateControlValue(listener->getParameter()->getNormalized());
            return;
        }
        value = parsed;
    }
    listener->performEdit(value);
}

void VST3Editor::controlBeginEdit(CControl* control)
{
    if (ParameterChangeListener* listener = getParameterChangeListener(control->getTag()))
        listener->beginEdit();
}

void VST3Editor::controlEndEdit(CControl* control)
{
    if (ParameterChangeListener* listener = getParameterChangeListener(control->getTag()))
        listener->endEdit();
}

void VST3Editor::controlTagWillChange(CControl* control)
{
    // Only controls the editor listens to were bound; this unbinds under the old tag, and
    // controlTagDidChange binds under the new one.
    if (control->getListener() == this)
        unbindControl(control);
}

void VST3Editor::controlTagDidChange(CControl* control)
{
    // bindControl checks the listener and the tag itself.
    bindControl(control);
}

CView* VST3Editor::createView(const UIAttributes& attributes, const IUIDescription* uiDescription)
{
    const std::string* name = attributes.getAttributeValue("custom-view-name");
    // Null lets the description build the node's own class.
    if (name == nullptr || delegate == nullptr)
        return nullptr;
    return delegate->createCustomView(name->c_str(), attributes, uiDescription, this);
}

CView* VST3Editor::verifyView(CView* view, const UIAttributes& attributes,
                              const IUIDescription* uiDescription)
{
    (void)attributes;
    (void)uiDescription;
    // Views other than controls pass through unchanged.
    if (auto* control = dynamic_cast<CControl*>(view))
        bindControl(control);
    return view;
}

IController* VST3Editor::createSubController(UTF8StringPtr name, const IUIDescription* uiDescription)
{
    return delegate != nullptr ? delegate->createSubController(name, uiDescription, this) : nullptr;
}

void VST3Editor::onViewAdded(CFrame* addedTo, CView* view)
{
    (void)addedTo;
    (void)view;
}

void VST3Editor::onViewRemoved(CFrame* removedFrom, CView* view)
{
    (void)removedFrom;
    // Mirrors verifyView: controls leave their binding when they leave the frame.
    if (auto* control = dynamic_cast<CControl*>(view))
        unbindControl(control);
}

} // namespace VSTGUI
