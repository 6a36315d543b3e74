/*
 * Implements control values, clamping, normalised access, edit gesture counting, dirty tracking
 * and dependent notification. setValue stores a clamped change and tells only the dependents,
 * while valueChanged tells the listener first and then the dependents. beginEdit and endEdit keep
 * a nesting count, so only the outermost pair reaches the listener and the dependents. Dependents
 * are raw, unowned pointers, always notified from a snapshot of the list.
 */
#include "vstgui/CControl.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

IdStringPtr CControl::kMessageValueChanged = "kMessageValueChanged";
IdStringPtr CControl::kMessageBeginEdit = "kMessageBeginEdit";
IdStringPtr CControl::kMessageEndEdit = "kMessageEndEdit";
IdStringPtr CControl::kMessageDestroyed = "kMessageDestroyed";

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size)
    , listener(listener)
    , tag(tag)
{
    if (background != nullptr)
        setBackground(background);
    // Clears only the view flag; value 0 against old value 1 still makes isDirty() true, so a new
    // control gets its first draw.
    CView::setDirty(false);
}

// The edit count and dependents are not copied, so a copy starts outside any gesture with no
// dependents.
CControl::CControl(const CControl& other)
    : CView(other)
    , listener(other.listener)
    , tag(other.tag)
    , value(other.value)
    , oldValue(other.oldValue)
    , defaultValue(other.defaultValue)
    , vmin(other.vmin)
    , vmax(other.vmax)
    , wheelInc(other.wheelInc)
{}

CControl::~CControl()
{
    // Dependents may hold the control's address: tell them it goes.
    std::vector<CBaseObject*> snapshot = dependencies;
    // Clearing first means a dependent calling removeDependency while told works on an empty list.
    dependencies.clear();
    for (CBaseObject* dependent : snapshot)
        dependent->notify(this, kMessageDestroyed);
}

void CControl::setValue(float newValue)
{
    // A value that is not a number cannot be clamped: it is refused and nothing changes.
    if (std::isnan(newValue))
        return;
    // Example in [0, 1]: 1.7 becomes 1, and if the value is already 1 nothing is sent.
    if (newValue < vmin)
        newValue = vmin;
    if (newValue > vmax)
        newValue = vmax;
    if (newValue == value)
        return;
    value = newValue;
    changed(kMessageValueChanged);
}

void CControl::setValueNormalized(float normalized)
{
    // A NaN fails both tests and reaches setValue, which refuses it.
    if (normalized > 1.f)
        normalized = 1.f;
    else if (normalized < 0.f)
        normalized = 0.f;
    // Example in [20, 120]: 0.25 gives 100 × 0.25 + 20 = 45.
    setValue(getRange() * normalized + vmin);
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    // A zero range gives 0 instead of dividing by zero; a value outside the range can give a
    // result outside [0, 1].
    if (range == 0.f)
        return 0.f;
    return (value - vmin) / range;
}

bool CControl::bounceValue()
{
    // Only the stored value is corrected; neither the listener nor the dependents are told.
    if (value > vmax)
    {
        value = vmax;
        return false;
    }
    if (value < vmin)
    {
        value = vmin;
        return false;
    }
    return true;
}

void CControl::setTag(int32_t newTag)
{
    if (listener != nullptr)
        listener->controlTagWillChange(this);
    tag = newTag;
    if (listener != nullptr)
        listener->controlTagDidChange(this);
}

void CControl::beginEdit()
{
    // Nested begins only count up.
    if (++editing == 1)
    {
        if (listener != nullptr)
            listener->controlBeginEdit(this);
        changed(kMessageBeginEdit);
    }
}

void CControl::endEdit()
{
    // An end without a matching begin is ignored, so the count never goes below zero.
    if (editing <= 0)
        return;
    if (--editing == 0)
    {
        if (listener != nullptr)
            listener->controlEndEdit(this);
        changed(kMessageEndEdit);
    }
}

void CControl::cancelEdit(float entryValue)
{
    // The entry value is reported only when it differs; one edit level is closed either way.
    if (value != entryValue)
    {
        value = entryValue;
        valueChanged();
        if (isDirty())
            invalid();
    }
    endEdit();
}

void CControl::valueChanged()
{
    if (listener != nullptr)
        listener->valueChanged(this);
    changed(kMessageValueChanged);
}

bool CControl::isDirty() const
{
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // Any value other than -1 gets old value -1, and -1 gets 0, so the two always differ.
    if (state)
        oldValue = value != -1.f ? -1.f : 0.f;
    else
        oldValue = value;
}

void CControl::addDependency(CBaseObject* object)
{
    // Null and duplicates are skipped, so each dependent hears each message once.
    if (object != nullptr &&
        std::find(dependencies.begin(), dependencies.end(), object) == dependencies.end())
        dependencies.push_back(object);
}

void CControl::removeDependency(CBaseObject* object)
{
    dependencies.erase(std::remove(dependencies.begin(), dependencies.end(), object), dependencies.end());
}

void CControl::changed(IdStringPtr message)
{
    // A dependent may remove itself while told; walk a copy and skip the removed ones.
    std::vector<CBaseObject*> snapshot = dependencies;
    for (CBaseObject* dependent : snapshot)
        if (std::find(dependencies.begin(), dependencies.end(), dependent) != dependencies.end())
            dependent->notify(this, message);
}

bool CControl::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    (void)where;
    (void)distance;
    (void)buttons;
    // The wheel is reported as not handled.
    return false;
}

} // namespace VSTGUI
