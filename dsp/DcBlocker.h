#pragma once
// One-pole DC blocker: y = x - x1 + R y1, R = 0.995.

class CDcBlocker
{
public:
    // ---- audio thread: no allocation, no lock, no I/O ----
    double process(double x)
    {
        double y = pole * lastOutput + (x - lastInput);
        lastInput = x;
        lastOutput = y;
        return y;
    }

    void reset()
    {
        lastOutput = 0.0;
        lastInput = 0.0;
    }

    double lastOutput = 0.0;
    double lastInput = 0.0;
    double pole = 0.995;
};
