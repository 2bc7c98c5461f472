// What became of a call message: the word the server (or the kernel) leaves beside the eleven
// words of an answered message, as its status attribute (PPCMSGATTR_STATUS).
#pragma once

#include <cstdint>

#include "xelk/ppc.h"

namespace xelk {

enum CallStatus : uintptr_t {
  kCallUnanswered = 0,  // not sent, or its answer has not come yet
  kCallServed = 1,      // the function ran (or quit was taken): word 10 holds the result
  kCallNotProvided = 2, // no function at that index (word 10 = 0), or not a command (untouched)
  kCallNotStarted = 3,  // an asynchronous call that got no task to run in; word 10 = 0
  kCallRefused = 4,     // shorter than a call message: nothing read or written
  kCallServerGone = PPCMSGSTATUS_UNDELIVERED,  // the server had quit: nothing ran
};

}  // namespace xelk
