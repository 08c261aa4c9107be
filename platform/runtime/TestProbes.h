// The probes: counters of work that only tests read, so that a test sees what a piece of work
// cost (the steps it took, the entries it wrote), not only what it gave. Code counts with
// TV_PROBE(Name, n); a test reads TProbes::Name. Only a build with TARVOLIN_PROBES (the test
// build) has them: elsewhere TV_PROBE compiles to nothing, its count is never evaluated and
// TProbes does not exist, so the program neither holds nor reads a probe.
#pragma once

#include <atomic>
#include <cstdint>

#ifdef TARVOLIN_PROBES
struct TProbes {
  // The document model's steps where a page's size could make its work grow faster than the
  // page (html/HtmlSections/HtmlSteps.h says which), on the calling thread.
  static inline thread_local uint64_t ModelSteps = 0;
  // The entries of sibling windows written into or taken out of the cells of a place index; one
  // count for the whole process, unguarded like the window lists it counts.
  static inline uint64_t IndexWrites = 0;
  // The entries put in the parser's order indexes, on the calling thread.
  static inline thread_local uint64_t OrderIndexEntries = 0;
  // The device contexts looked up in the table of drawing objects, on the calling thread.
  static inline thread_local uint64_t DcTableLookups = 0;
  // The fonts made for the document's style sets, each measured on the screen, on the calling
  // thread.
  static inline thread_local uint64_t FontsMade = 0;
  // The stretches of a paragraph's text handed to the text layer to be measured, on the calling
  // thread.
  static inline thread_local uint64_t TextMeasures = 0;
  // The conversions of a block's box values to pixels worked out, not taken from the last one,
  // on the calling thread.
  static inline thread_local uint64_t BoxConversions = 0;
  // The tests of one pointer, the one a test watches, for a sound object (TV_PROBE_OBJECT_CHECK);
  // one count for the whole process, since a report passes from thread to thread.
  static inline std::atomic<const void*> WatchedObject{nullptr};
  static inline std::atomic<uint64_t> WatchedObjectChecks{0};
};
#define TV_PROBE(name, count) static_cast<void>(::TProbes::name += (count))
#define TV_PROBE_OBJECT_CHECK(object) \
  static_cast<void>((object) == ::TProbes::WatchedObject.load() && ++::TProbes::WatchedObjectChecks)
#else
// The count is type-checked but never evaluated.
#define TV_PROBE(name, count) static_cast<void>(sizeof(count))
#define TV_PROBE_OBJECT_CHECK(object) static_cast<void>(sizeof(object))
#endif
