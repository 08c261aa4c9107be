#include "app/Sliders.h"

#include "platform/runtime/SysUtils.h"

int32_t TSliderForm::RoundToPhaseStep(double x) { return static_cast<int32_t>(Round(x / 15) * 15); }
