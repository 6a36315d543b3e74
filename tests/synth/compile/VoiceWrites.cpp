// Compiled by ctest, never linked. As it stands, each of the things the render keys its
// skipped steps on changes under an open settings write, and the file compiles; each macro
// picks a change that must not compile: one through the read-only view, without a write, and
// one that makes the render's pass outside the engine.
#include "synth/VelmorSynthi.h"

void changeSettings(CVelmorSynthi& synth)
{
#if defined(WITHOUT_A_WRITE)
    synth.voices[0].key = 1.0;
#elif defined(MATRIX_WITHOUT_A_WRITE)
    synth.modMatrix->enableRoute(0);
#elif defined(ROUTE_WITHOUT_A_WRITE)
    synth.modMatrix->routes[0].amount = 1.0;
#elif defined(WIRING_WITHOUT_A_WRITE)
    synth.wiring->fil1ToAmp = true;
#elif defined(EFFECT_SWITCH_WITHOUT_A_WRITE)
    synth.wiring->delayOn = true;
#elif defined(SLOT_TYPE_WITHOUT_A_WRITE)
    synth.wiring->osc1SlotType = zarn::kOscNoise;
#elif defined(ROUTE_STEP_WITHOUT_A_WRITE)
    (*synth.routeSteps)[0] = CVelmorSynthi::RouteStep::kOsc1;
#elif defined(WITH_A_MADE_PASS)
    synth.voices.render(zarn::CRenderPass())[0].key = 1.0;
#else
    const zarn::CSettingsWrite write = synth.writeSettings();
    synth.voices.write(write)[0].key = 1.0;
    synth.modMatrix.write(write).enableRoute(0);
    synth.modMatrix.write(write).routes[0].amount = 1.0;
    synth.wiring.write(write).fil1ToAmp = true;
    synth.wiring.write(write).delayOn = true;
    synth.wiring.write(write).osc1SlotType = zarn::kOscNoise;
    synth.routeSteps.write(write)[0] = CVelmorSynthi::RouteStep::kOsc1;
#endif
}
