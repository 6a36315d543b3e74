// The toolkit in one include: views, controls, drawing and bitmaps.
#pragma once

#include "vstgui/CBaseObject.h"
#include "vstgui/CBitmap.h"
#include "vstgui/CButtons.h"
#include "vstgui/CControl.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"
#include "vstgui/CKnob.h"
#include "vstgui/COptionMenu.h"
#include "vstgui/CParamDisplay.h"
#include "vstgui/CSlider.h"
#include "vstgui/CView.h"
#include "vstgui/CVuMeter.h"
#include "vstgui/CXYPad.h"
#include "vstgui/IController.h"
