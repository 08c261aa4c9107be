// The program's texts: numbers in the string table, and the routines that give each form its
// texts when it is created.
#pragma once

class THovedForm;

enum : int {
  sIntensityProfileHint = 65072,
  sNeedAdministrator = 65075,
  sLatestRelease = 65076,
  sSkinRegistryKey = 65078,
  sPleaseWait = 65079,
  sAboutCaption = 65097,
  sVersionPrefix = 65098,
  sManualCaption = 65099,
  sManualFile = 65100,
  sClickHint = 65101,
  sPathsHint = 65102,
  sDisplacementProfileHint = 65103,
  sPhase1Label = 65156,
  sPhase2Label = 65157,
  sSeparationLabel = 65158,
  sSimulationsFolder = 65153,
  sAnimationsFolder = 65154,
  sActivitiesFolder = 65155,
  sErrorLoading = 65173,
  sTooFewColors = 65174,
  sNoDefaultPrinter = 65182,
  sAnimationTooLarge = 65181,
  sUpdateCheckFailed = 65183,
};

// Captions and hints of the main window's actions, its menu captions and its file dialogs.
void ApplyMainWindowTexts(THovedForm* form);
