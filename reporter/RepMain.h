// The reporter's main unit: the capture of every exception the program is to report, up to the
// central handler and its report pipeline.
//
// The runtime's hook points (RuntimeHooks.h) bring each throw, the end of each catch, an
// uncaught exception, a fault signal, thread creation and the class library's caught
// exceptions here. A throw keeps the thrower's registers and a copy of its stack; the C++
// runtime decides whether a frame catches it, and one that nothing catches reaches
// HandleReportedException from the terminate handler while its frames still exist. Caught
// exceptions come through ExceptionManager (the application's handler, kind 1; a thread
// procedure, kind 0) or, when the options ask, at the end of their catch block. Faults and a
// frozen main thread are reported from the reporter's own threads. HandleReportedException
// hands each report to the exception thread, made at start-up, and waits; the pipeline picks
// the module's options, applies the filters, collects and resolves the call stacks, computes
// the bug id and runs the events. One report runs at a time, under the general lock.
//
// The unit also holds the module registry with the embedded data block, the address lookup
// that turns a code address into module, unit, class, procedure and line (through the module's
// debug data, another debug source or its exported symbols), the object and class-name tests,
// the exception filters, the thread registry, the freeze watchdog, the start-up and shut-down
// of the reporter and small text services of the report.
//
// Each part has a header of its own in reporter/RepMain/; this header gathers them for the
// program and its tests.
#pragma once

#include "reporter/RepMain/RepAppKind.h"
#include "reporter/RepMain/RepAssemblerSection.h"
#include "reporter/RepMain/RepAttachments.h"
#include "reporter/RepMain/RepCallStack.h"
#include "reporter/RepMain/RepDelivery.h"
#include "reporter/RepMain/RepDetailedDialog.h"
#include "reporter/RepMain/RepDetailedPages.h"
#include "reporter/RepMain/RepDetailedRtf.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepExceptionThread.h"
#include "reporter/RepMain/RepFreeze.h"
#include "reporter/RepMain/RepHelper.h"
#include "reporter/RepMain/RepHooks.h"
#include "reporter/RepMain/RepInternalErrors.h"
#include "reporter/RepMain/RepLeakReport.h"
#include "reporter/RepMain/RepListViewItems.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepMail.h"
#include "reporter/RepMain/RepModuleExports.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepScreenshot.h"
#include "reporter/RepMain/RepSendProgress.h"
#include "reporter/RepMain/RepSharedOptions.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepThreads.h"
#include "reporter/RepMain/RepUtilities.h"
#include "reporter/RepMain/RepWebUpload.h"
