// Compiled by ctest, never linked. As it stands, a voice changes under an open settings
// write and the file compiles; each macro picks a change that must not compile: one
// without a write, and one that makes the render's pass outside the engine.
#include "synth/VelmorSynthi.h"

void changeKey(CVelmorSynthi& synth)
{
#if defined(WITHOUT_A_WRITE)
    synth.voices[0].key = 1.0;
#elif defined(WITH_A_MADE_PASS)
    synth.voices.render(zarn::CRenderPass())[0].key = 1.0;
#else
    synth.voices.write(synth.writeSettings())[0].key = 1.0;
#endif
}
