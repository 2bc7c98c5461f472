// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/decore.h"

#include "video/decoder.h"

namespace xelk::video {

namespace {
// The one instance that every option acts on: what initialise sets up stays in place for the set,
// decode and release calls that follow.
Decoder decoder;
}

int32_t decore(uint32_t, uint32_t option, void* record1, void* record2) {
  switch (option) {
    case kDecoreInit: {
      const auto* init = static_cast<const DecoreInit*>(record1);
      // Tested before open, which would first close a decoder already open; a wrong form therefore
      // leaves the running stream untouched.
      if (init->outputForm != kPictureDescriptionForm) return kDecoreBadFormat;
      // A null record 2 counts as grey mode off; otherwise any nonzero word turns it on.
      bool grey = record2 != nullptr && *static_cast<const int32_t*>(record2) != 0;
      Decoder::Opened opened = decoder.open(init->width, init->height, grey);
      if (opened == Decoder::Opened::UnsupportedSize) return kDecoreBadSize;
      return opened == Decoder::Opened::Ready ? 0 : kDecoreNoMemory;
    }
    case kDecoreSetPostProcessing:
      return decoder.setLevel(*static_cast<const int32_t*>(record1)) ? 0 : kDecoreBadLevel;
    case kDecoreRelease:
      decoder.close();
      return 0;
    case kDecoreDecode: {
      const auto* frame = static_cast<const DecoreFrame*>(record1);
      switch (decoder.decode(frame->data, frame->length, frame->picture)) {
        case Decoder::Outcome::Decoded:
          return 0;
        case Decoder::Outcome::Delayed:
          return kDecoreDelayed;
        case Decoder::Outcome::Refused:
          return kDecoreNoPicture;
      }
      // Reached only for a value outside the three outcomes, which then counts as no picture.
      return kDecoreNoPicture;
    }
    default:
      return 0;
  }
}

}  // namespace xelk::video
