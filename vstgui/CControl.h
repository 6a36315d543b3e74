// Controls: views with a float value in [min, max], a tag and a listener told of user edits.
// setValue only stores (clamped) and tells the dependents of a change; the listener hears only
// what the user does (valueChanged) and the edit gesture (first begin, last end).
// Threads: UI thread only.
#pragma once

#include "vstgui/CView.h"

#include <vector>

namespace VSTGUI {

class CControl;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual int32_t controlModifierClicked(CControl* control, CButtonState buttons)
    {
        (void)control;
        (void)buttons;
        return 0;
    }
    virtual void controlBeginEdit(CControl* control) { (void)control; }
    virtual void controlEndEdit(CControl* control) { (void)control; }
    virtual void controlTagWillChange(CControl* control) { (void)control; }
    virtual void controlTagDidChange(CControl* control) { (void)control; }
};

// Controls drawn from a vertical strip of equally tall images.
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(int32_t count) { subPixmaps = count; }
    virtual int32_t getNumSubPixmaps() const { return subPixmaps; }
    // Sets the image height from the background's height and the number of images.
    virtual void autoComputeHeightOfOneImage() = 0;

protected:
    CCoord heightOfOneImage = 0.;
    int32_t subPixmaps = 0;
};

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = -1,
             CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    // Messages to dependents (compare by identity).
    static IdStringPtr kMessageValueChanged;
    static IdStringPtr kMessageBeginEdit;
    static IdStringPtr kMessageEndEdit;
    static IdStringPtr kMessageDestroyed;

    // Clamps into [min, max]; only a change is stored and sent to the dependents. NaN is refused.
    virtual void setValue(float value);
    virtual float getValue() const { return value; }
    virtual void setValueNormalized(float normalized);
    virtual float getValueNormalized() const;
    virtual void setMin(float value) { vmin = value; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float value) { vmax = value; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return vmax - vmin; }
    virtual void setOldValue(float value) { oldValue = value; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float value) { defaultValue = value; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setWheelInc(float value) { wheelInc = value; }
    virtual float getWheelInc() const { return wheelInc; }
    // Clamps the stored value into [min, max]; false when it had to change it.
    virtual bool bounceValue();

    // Tells the listener before and after the change.
    virtual void setTag(int32_t value);
    int32_t getTag() const { return tag; }
    virtual void setListener(CControlListener* value) { listener = value; }
    CControlListener* getListener() const { return listener; }

    // Only the begin that opens the gesture and the end that closes it reach the listener.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }
    // A gesture cut short: back to the value it started from, then the edit ends.
    void cancelEdit(float entryValue);
    int32_t getEditCount() const { return editing; }

    // Tells the listener the current value, then the dependents.
    virtual void valueChanged();

    // Dirty when the value differs from the old value or the view was marked.
    bool isDirty() const override;
    // Marking dirty makes the old value differ; clearing makes the value the old value.
    void setDirty(bool state = true) override;

    // Dependents are told value changes and gestures through notify(); not owned.
    void addDependency(CBaseObject* object);
    void removeDependency(CBaseObject* object);
    void changed(IdStringPtr message);

    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CControl") || CView::isTypeOf(name);
    }

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.f;
    float oldValue = 1.f;
    float defaultValue = 0.5f;
    float vmin = 0.f;
    float vmax = 1.f;
    float wheelInc = 0.1f;
    int32_t editing = 0;
    std::vector<CBaseObject*> dependencies;
};

} // namespace VSTGUI
