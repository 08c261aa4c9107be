// The reporter's web toolbox: a small HTTP client for one host with the URL, form and error-text
// tools it works with (RepHttpClient.h), and the bug trackers' senders built on it
// (RepWebTrackers.h). Uploads and trackers build on it.
#pragma once

#include "reporter/RepWebTools/RepHttpClient.h"
#include "reporter/RepWebTools/RepWebTrackers.h"
