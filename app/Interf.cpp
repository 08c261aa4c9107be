#include "app/Interf.h"

#include "platform/runtime/SysUtils.h"

uint8_t Displacement = 0;
uint8_t OneSide = 0;
uint8_t FullSize = 0;
double Wavelength = 0;
double Separation = 0;
double Phase1 = 0;
double Phase2 = 0;
uint8_t DialogCancelled = 0;

void FixDecimalSeparator(std::string& text) {
  // The locale's separator as the number formatting writes it.
  const char localSeparator = Format("%.1f", {1.2})[1];
  const char otherSeparator = localSeparator == ',' ? '.' : ',';
  text = Trim(text);
  if (size_t at = text.find(otherSeparator); at != std::string::npos) text[at] = localSeparator;
}

bool StrToFloatInRange(const std::string& text, double& value, double max, double min) {
  double number;
  if (!TryStrToFloat(text, number)) return false;
  value = number;
  return min <= value && value <= max;
}
